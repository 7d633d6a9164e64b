#pragma once
// The POSIX platform: the terminal as display and keyboard, real files, the
// process. Wired once as a Platform for the native program.

#include "platform/platform.h"
#include "platform/posix/posix_display.h"
#include "platform/posix/posix_files.h"
#include "platform/posix/posix_keyboard.h"
#include "platform/posix/posix_process.h"
#include "platform/posix/posix_stdio.h"

namespace kestrin::posix {

class PosixPc {
public:
    PosixPc(int argc, char** argv) : stdio(display, keyboard), process(argc, argv) {}
    Platform platform() { return Platform{files, stdio, display, keyboard, process}; }

    PosixDisplay display;
    PosixKeyboard keyboard;
    PosixStdio stdio;
    PosixFiles files;
    PosixProcess process;
};

}  // namespace kestrin::posix
