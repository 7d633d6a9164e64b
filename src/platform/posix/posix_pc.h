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
    // The names are shared with the command tail, whose DOS forms they made.
    PosixPc(const CommandTail& tail, PosixNames& names)
        : keyboard(display.replies()), stdio(display, keyboard), files(names), process(tail) {}
    Platform platform() { return Platform{files, stdio, display, keyboard, process}; }

    PosixDisplay display;
    PosixKeyboard keyboard;
    PosixStdio stdio;
    PosixFiles files;
    PosixProcess process;
};

}  // namespace kestrin::posix
