#pragma once
// The DOS platform: one instance of each service group, wired as a Platform.

#include "platform/dos/dos_files.h"
#include "platform/dos/dos_keyboard.h"
#include "platform/dos/dos_process.h"
#include "platform/dos/dos_stdio.h"
#include "platform/dos/dos_video.h"
#include "platform/platform.h"

namespace kestrin::dos {

struct DosPc {
    DosFiles files;
    DosStdio stdio;
    DosVideo video;
    DosKeyboard keyboard;
    DosProcess process;
};

}  // namespace kestrin::dos
