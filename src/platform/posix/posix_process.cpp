#include "platform/posix/posix_process.h"

#include <errno.h>
#include <signal.h>
#include <time.h>
#include <unistd.h>

#include <cstring>

#include "platform/posix/posix_signals.h"
#include "platform/posix/posix_stdio.h"
#include "platform/posix/posix_tty.h"

extern char** environ;

namespace kestrin::posix {

volatile std::sig_atomic_t breakRequested = 0;
volatile std::sig_atomic_t redrawRequested = 0;
volatile std::sig_atomic_t setupLost = 0;

namespace {

// Signals whose default action ends the process; with a terminal in use,
// each of them first puts the terminal back. SIGINT (the break) apart.
constexpr int endingSignals[] = {
    SIGTERM,   SIGHUP, SIGQUIT, SIGALRM, SIGUSR1, SIGUSR2, SIGVTALRM, SIGPROF, SIGXCPU, SIGPOLL,
#ifdef SIGPWR
    SIGPWR,
#endif
#ifdef SIGSTKFLT
    SIGSTKFLT,
#endif
};
// The faults: the kernel delivers a real one even while it is blocked (with
// its default action, past any handler), so with a terminal in use they are
// never blocked; their handler holds back only one sent from outside.
constexpr int faultSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGABRT, SIGFPE, SIGTRAP, SIGSYS};
// Signals that never end the process: they stop it, are ignored by default,
// or are ignored here (SIGPIPE, SIGXFSZ). All others are held while the drop
// file is written; KILL and STOP cannot be.
constexpr int harmlessSignals[] = {SIGKILL, SIGSTOP,  SIGTSTP, SIGTTIN, SIGTTOU, SIGCONT,
                                   SIGCHLD, SIGWINCH, SIGURG,  SIGPIPE, SIGXFSZ};

// Process-wide for the fault handler: the drop file is being written, and a
// fault signal from outside that came meanwhile.
constinit volatile std::sig_atomic_t holding = 0;
constinit volatile std::sig_atomic_t heldFault = 0;
// The signal mask before the hold began: the one the release puts back.
constinit sigset_t maskBeforeHold{};
constinit bool faultHandlersInstalled = false;

// A crash from a stack overflow has no stack left to run its handler on.
alignas(16) constinit char alternateStack[64 * 1024];

// Everything below runs inside signal handlers: async-signal-safe calls only.

// Lets the signal take its default action, as if no handler had caught it.
void raiseWithDefaultAction(int sig) {
    struct sigaction dfl {};
    dfl.sa_handler = SIG_DFL;
    sigemptyset(&dfl.sa_mask);
    sigaction(sig, &dfl, nullptr);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, sig);
    sigprocmask(SIG_UNBLOCK, &only, nullptr);
    raise(sig);
}

// A process on its way out is never stopped for touching the terminal from
// the background: what it still writes to standard output goes out.
void holdTerminalStops() {
    sigset_t ttou;
    sigemptyset(&ttou);
    sigaddset(&ttou, SIGTTOU);
    sigprocmask(SIG_BLOCK, &ttou, nullptr);
}

// Puts the terminal back, the cursor on a fresh line below the text, then
// lets the signal take its default action, so that the exit status is the
// signal's.
void endBySignal(int sig) {
    holdTerminalStops();
    PosixStdout::flush();
    PosixTty::release();
    raiseWithDefaultAction(sig);
    _exit(128 + sig);  // not reached: the default action of each of these ends the process
}

// A fault signal that another process sent (kill, sigqueue) waits, like
// every other ending signal, while the drop file is written; one that the
// program itself caused or raised ends it now.
void onFault(int sig, siginfo_t* info, void*) {
    if (holding && info != nullptr && info->si_code <= 0 && info->si_pid != getpid()) {
        heldFault = sig;
        return;
    }
    endBySignal(sig);
}

void onBreak(int) {
    breakRequested = 1;
}
void onResize(int) {
    redrawRequested = 1;
}

// The terminal as the program needs it again, and the screen drawn anew:
// after a continue, and after a stop that the kernel discarded (a process
// group with no parent in the session to continue it).
void takeTerminalBack() {
    PosixTty::resume();
    setupLost = 1;
    redrawRequested = 1;
}

// Stopping hands the terminal to the shell as the user had it.
void onStop(int) {
    const int savedErrno = errno;
    PosixTty::release();
    raiseWithDefaultAction(SIGTSTP);  // stops here until SIGCONT, unless the stop is discarded
    struct sigaction again {};
    again.sa_handler = onStop;
    sigemptyset(&again.sa_mask);
    again.sa_flags = SA_RESTART;
    sigaction(SIGTSTP, &again, nullptr);
    takeTerminalBack();
    errno = savedErrno;
}

void onContinue(int) {
    const int savedErrno = errno;
    takeTerminalBack();
    errno = savedErrno;
}

void install(int sig, void (*handler)(int), int flags) {
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = flags;
    sigaction(sig, &action, nullptr);
}

// A request to end the process that the caller chose to ignore (nohup's
// hangup, the interrupt of a job started in the background without job
// control) stays ignored: the old action comes back from the same call.
void installUnlessIgnored(int sig, void (*handler)(int)) {
    struct sigaction old {};
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    if (sigaction(sig, &action, &old) == 0 && old.sa_handler == SIG_IGN)
        sigaction(sig, &old, nullptr);
}

sigset_t heldSignals() {
    sigset_t set;
    sigfillset(&set);
    for (int sig : harmlessSignals) sigdelset(&set, sig);
    if (faultHandlersInstalled)
        for (int sig : faultSignals) sigdelset(&set, sig);
    return set;
}

}  // namespace

void PosixProcess::installSignalHandlers() {
    install(SIGPIPE, SIG_IGN, 0);
    install(SIGXFSZ, SIG_IGN, 0);
    // Not restarted: a wait for the terminal or for standard input returns,
    // and the keyboard or the input sees the break.
    installUnlessIgnored(SIGINT, onBreak);
}

// Before the terminal's modes are first changed, so that a stop, a continue
// or an ending signal finds them handled. Without a terminal the default
// actions do the same, with nothing to put back.
void PosixProcess::installTerminalSignalHandlers() {
    install(SIGWINCH, onResize, SA_RESTART);
    install(SIGTSTP, onStop, SA_RESTART);
    install(SIGCONT, onContinue, SA_RESTART);
    for (int sig : endingSignals) installUnlessIgnored(sig, endBySignal);

    stack_t stack{};
    stack.ss_sp = alternateStack;
    stack.ss_size = sizeof alternateStack;
    sigaltstack(&stack, nullptr);
    struct sigaction fault {};
    fault.sa_sigaction = onFault;
    sigemptyset(&fault.sa_mask);
    fault.sa_flags = SA_SIGINFO | SA_ONSTACK;
    for (int sig : faultSignals) sigaction(sig, &fault, nullptr);
    faultHandlersInstalled = true;
}

PosixProcess::PosixProcess(const CommandTail& tail) {
    if (tail.fits) std::memcpy(tail_, tail.bytes, sizeof tail_);
}

PosixProcess::PosixProcess(int argc, char** argv) {
    PosixNames names;
    const CommandTail tail(argc, argv, names);
    if (tail.fits) std::memcpy(tail_, tail.bytes, sizeof tail_);
}

void PosixProcess::commandTail(uint8_t (&tail)[127]) {
    std::memcpy(tail, tail_, sizeof tail);
}

bool PosixProcess::environmentString(uint16_t index, Text& out) {
    for (uint16_t i = 0; environ && environ[i]; ++i) {
        if (i != index) continue;
        out.clear();
        for (const char* p = environ[i]; *p; ++p) out.append(static_cast<uint8_t>(*p));
        return true;
    }
    return false;
}

void PosixProcess::keyPromptPause() {
    struct timespec left {
        0, keyPromptPauseMilliseconds * 1000000L
    };
    while (nanosleep(&left, &left) != 0 && errno == EINTR) {
    }
}

void PosixProcess::holdInterruptions(bool hold) {
    if (hold == held_) return;
    held_ = hold;
    if (hold) {
        const sigset_t held = heldSignals();
        holding = 1;
        sigprocmask(SIG_BLOCK, &held, &maskBeforeHold);
        return;
    }
    // A signal held meanwhile may end the process as soon as it is let
    // through, with no handler to write out what standard output collected.
    PosixStdout::flush();
    sigprocmask(SIG_SETMASK, &maskBeforeHold, nullptr);
    holding = 0;
    if (const int fault = heldFault) {
        heldFault = 0;
        raise(fault);
    }
}

void PosixProcess::letHeldSignalsThrough(bool through) {
    if (!holding) return;
    const sigset_t held = heldSignals();
    if (through)
        sigprocmask(SIG_SETMASK, &maskBeforeHold, nullptr);
    else
        sigprocmask(SIG_BLOCK, &held, nullptr);
}

void PosixProcess::exit(uint8_t status) {
    // Only a terminal can stop a process that writes from the background.
    if (PosixTty::inputFd() >= 0 || PosixTty::handleOnTerminal(1)) holdTerminalStops();
    PosixStdout::flush();
    PosixTty::restore();  // in the foreground only
    ::_exit(status);
}

void PosixProcess::exitDos1() {
    exit(0);
}

}  // namespace kestrin::posix
