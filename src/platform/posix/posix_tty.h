#pragma once
// The controlling terminal (/dev/tty): the display and the keyboard, kept
// apart from standard input and output as under DOS. Process-wide, because
// signal handlers must reach it to put the terminal back.

#include <cstddef>

namespace kestrin::posix {

class PosixTty {
public:
    /// Opens /dev/tty and remembers its modes; false when the process has no
    /// terminal (ENXIO under setsid or in CI): the display is then the shadow
    /// buffer alone and no key ever comes.
    static bool open();
    /// The terminal's descriptor, -1 when there is none.
    static int fd();
    /// Raw mode: no echo, no line editing, no signals from keys (set with
    /// TCSANOW, so that keys typed ahead survive).
    static void enterRaw();
    /// The modes found at open.
    static void leaveRaw();
    /// The bytes restore() writes to give the screen back (cursor shown, the
    /// user's cursor shape, keyboard modes off); set by the display.
    static void setRestoreSequence(const char* bytes, std::size_t count);
    /// Async-signal-safe: writes the restore sequence and puts the modes back.
    /// Runs on every way out: the normal end, atexit, fatal signals.
    static void restore();
};

}  // namespace kestrin::posix
