#pragma once
// The binding of the DOS build: it has one platform, so the services call the
// DOS classes by the interfaces' names, directly, with no vtable and no call
// through a pointer. Each DOS class provides every operation of its abstract
// interface (platform/*.h) under the same signature, which the DOS build
// checks (cmake/dos_conformance.pl).
//
// The interface headers include this one after their own types, and each DOS
// header includes its interface header: the names are declared first, so
// that whichever header comes first, every class is complete at the end.

namespace kestrin {

namespace dos {
class DosFiles;
class DosKeyboard;
class DosProcess;
class DosStdio;
class DosVideo;
}  // namespace dos

using FileSystem = dos::DosFiles;
using Keyboard = dos::DosKeyboard;
using Process = dos::DosProcess;
using StandardIo = dos::DosStdio;
using Video = dos::DosVideo;

}  // namespace kestrin

#include "platform/dos/dos_files.h"
#include "platform/dos/dos_keyboard.h"
#include "platform/dos/dos_process.h"
#include "platform/dos/dos_stdio.h"
#include "platform/dos/dos_video.h"
