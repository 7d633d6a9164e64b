#pragma once
// The terminal the program draws on and reads keys from: the controlling
// terminal (/dev/tty), kept apart from standard input and output as under
// DOS; with no controlling terminal but handles 0 and 1 both on a terminal,
// those two. Process-wide, because signal handlers must reach it to put the
// terminal back.
//
// Job control: the program changes the terminal's modes and draws on it only
// while its process group is the terminal's foreground group. In ordinary
// code a process in the background is stopped (SIGTTOU) until the shell
// brings it back; the signal handlers, which must never stop, skip the
// terminal instead, with SIGTTOU blocked while they look.

#include <cstddef>

namespace kestrin::posix {

class PosixTty {
public:
    /// Opens the terminal, remembers its modes and sets raw mode; false when
    /// there is none (under setsid or in CI with standard input or output
    /// elsewhere), or when standard input and output are both redirected (a
    /// file, a pipe, a device that is no terminal): the display is then the
    /// shadow buffer alone and no key ever comes. A terminal whose modes cannot be read or set, and
    /// one whose TERM is "dumb", count as none, and the standard handles on them as redirected: the
    /// run goes on with lines in the terminal's own mode.
    static bool open();
    /// Before anything is opened: what handles 0 and 1 are, a closed one
    /// told apart while nothing can have taken its place.
    static void noteStandardHandles();
    /// Whether standard input (0) or output (1) is a terminal that the
    /// program may use as one, or is closed while a terminal is in use (the
    /// console's handle, as under DOS): asked once, as the program never
    /// changes what they are.
    static bool standardHandleIsTerminal(int handle);
    /// Standard input is a regular file (asked once, as above).
    static bool standardInputIsFile();
    /// Whether a handle is on a terminal at all, used as one or not.
    static bool handleOnTerminal(int handle);
    /// TERM names a terminal that cannot place a cursor.
    static bool dumbTerminal(const char* term);
    /// The terminal's output processing, as found at open (raw mode keeps
    /// it), changes a carriage return or drops one at column 0.
    static bool outputChangesCarriageReturn();
    /// The descriptor keys are read from, -1 when there is no terminal.
    static int inputFd();
    /// The descriptor the display writes to, -1 when there is no terminal.
    static int outputFd();
    /// Async-signal-safe: the process group owns the terminal, the terminal
    /// is not the controlling one (no job control applies), or the owner
    /// cannot be read.
    static bool inForeground();
    /// Ordinary code only: the run ends by a break that came as SIGINT while
    /// it waited for standard input. The shell may take the terminal back
    /// at any moment now (bash does once the pipe's writer has died of the
    /// same interrupt): what is left to draw and the restore go out without
    /// the process ever stopping for the terminal.
    static void finishWithoutStops();
    /// Ordinary code only: in the background, stops the process (SIGTTOU)
    /// as the kernel does; true once the process is in the foreground, false
    /// when the stop was discarded (an orphaned process group).
    static bool awaitForeground();
    /// Raw mode: no echo, no line editing; Ctrl-C and Ctrl-\ arrive as
    /// bytes 3 and 28, the suspend key still stops the program; with standard
    /// input elsewhere the interrupt key stays on. Set with TCSANOW, so that
    /// keys typed ahead survive. open() sets it; after a stop, resume().
    static void enterRaw();
    /// The bytes that give the screen back (cursor shown, the user's cursor
    /// shape, keyboard modes off); set once by the display.
    static void setRestoreSequence(const char* bytes, std::size_t count);
    /// Where a stop or an ending signal leaves the screen: the bytes that
    /// blank the function-key row and put the cursor at the start of a fresh
    /// line below the text. Set by the display after each drawing.
    static void setLeaveSequence(const char* bytes, std::size_t count);
    /// Async-signal-safe: writes the restore sequence and puts the modes back.
    /// Runs on the normal end and at exit.
    static void restore();
    /// Async-signal-safe: restore() after the leave sequence. Runs when the
    /// program stops or a signal ends it.
    static void release();
    /// Async-signal-safe: raw mode again after a stop, if the program had it.
    static void resume();

private:
    static bool take(int in, int out);
    static bool setRaw();
};

}  // namespace kestrin::posix
