#pragma once
// The process on POSIX: arguments as a DOS command tail, the environment,
// signals, the key prompt's pause, and the exit.
//
// Signals: SIGPIPE is ignored (a write to a closed standard output is one
// whose result nobody looks at), and so is SIGXFSZ (a file-size limit gives
// a short write, "Disk full", never a killed run); SIGINT becomes the
// Ctrl-Break key. Once a terminal is in use: SIGWINCH asks for a redraw;
// SIGTSTP (the suspend key) gives the terminal back before stopping, and
// SIGCONT, or a stop that the kernel discards, takes it again and redraws;
// every other signal of the kernel's set (1 to SIGRTMAX) that ends a process
// by default, TERM, HUP, QUIT, the faults, the real-time signals and the two
// that the C library keeps for its threads included, puts the terminal back,
// the cursor at the start of a fresh line below the text, and then ends the
// process by the signal. Without a terminal their default actions end it.
// A signal that the caller ignores (nohup's SIGHUP) stays ignored.
// A process in the background leaves the terminal alone on all these ways,
// so that it is never stopped on its way out. No signal is turned into a
// failure of the run.
//
// While the drop file is written, every signal that would end the process
// (all but KILL and STOP, which nothing can hold) waits until it is closed,
// and then ends the process as it would have: blocked by the system call
// itself, since the C library will not block 32 and 33.

#include <signal.h>

#include <cstdint>

#include "platform/posix/posix_tail.h"
#include "platform/process.h"

namespace kestrin::posix {

class PosixProcess final : public Process {
public:
    explicit PosixProcess(const CommandTail& tail);
    // With names of its own; a command line that does not fit gives an empty
    // tail here (the program refuses it before it starts: posix_main.cpp).
    PosixProcess(int argc, char** argv);

    // Installs the signal handlers above; once, before the program starts.
    // Those that only serve a terminal (resize, suspend, continue, the
    // restore on the way out) wait for one: installTerminalSignalHandlers,
    // when the terminal is opened.
    static void installSignalHandlers();
    static void installTerminalSignalHandlers();
    // A wait that comes before the drop file is cut (for another run's lock)
    // lets the held signals through, since ending there loses nothing; then
    // holds them again.
    static void letHeldSignalsThrough(bool through);

    // The key prompt's pause: long enough to drop a key struck by accident
    // as the prompt appears, short enough not to be noticed as a wait.
    static constexpr long keyPromptPauseMilliseconds = 250;

    DosVersion dosVersion() override { return DosVersion{5, 0}; }
    void commandTail(uint8_t (&tail)[127]) override;
    bool environmentString(uint16_t index, Text& out) override;
    void shrinkMemory() override {}
    // No DOS Ctrl-Break checking and no vectors here: Ctrl-C arrives as a
    // byte from the raw terminal, SIGINT as the Ctrl-Break key.
    bool ctrlBreakChecking() override { return false; }
    void setCtrlBreakChecking(bool) override {}
    uint32_t getVector(uint8_t) override { return 0; }
    void setVector(uint8_t, uint32_t) override {}
    uint32_t handlerAddress(Handler) override { return 0; }
    bool coprocessorFitted() override { return true; }
    Location callLocation(uint8_t site, const void*) override { return Location{0, site}; }
    void keyPromptPause() override;
    void holdInterruptions(bool hold) override;
    [[noreturn]] void exit(uint8_t status) override;
    [[noreturn]] void exitDos1() override;

private:
    bool held_ = false;  // the ending signals are held
    uint8_t tail_[127] = {13};
};

}  // namespace kestrin::posix
