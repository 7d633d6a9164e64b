#include "platform/posix/posix_process.h"

#include <errno.h>
#include <signal.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <cstring>
#include <iterator>

#include "platform/posix/posix_signals.h"
#include "platform/posix/posix_stdio.h"
#include "platform/posix/posix_tty.h"

extern char** environ;

namespace kestrin::posix {

volatile std::sig_atomic_t breakRequested = 0;
volatile std::sig_atomic_t redrawRequested = 0;
volatile std::sig_atomic_t setupLost = 0;

namespace {

// Signals that never end the process: they stop it, are ignored by default,
// or are ignored here (SIGPIPE, SIGXFSZ). Every other signal of the kernel's
// set, 1 to SIGRTMAX, ends it: with a terminal in use each first puts the
// terminal back, and each is held while the drop file is written. KILL and
// STOP cannot be.
constexpr int harmlessSignals[] = {SIGKILL, SIGSTOP,  SIGTSTP, SIGTTIN, SIGTTOU, SIGCONT,
                                   SIGCHLD, SIGWINCH, SIGURG,  SIGPIPE, SIGXFSZ};
// The faults: the kernel delivers a real one even while it is blocked (with
// its default action, past any handler), so with a terminal in use they are
// never blocked; their handler holds back only one sent from outside.
constexpr int faultSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGABRT, SIGFPE, SIGTRAP, SIGSYS};

template <std::size_t n>
bool among(int sig, const int (&list)[n]) {
    for (int s : list)
        if (s == sig) return true;
    return false;
}

// The C library refuses to block, catch or raise the two signals it keeps
// for threads (32 and 33 on Linux), although they end a process by default.
// The program has one thread: the mask and those two signals' actions go to
// the kernel by the system calls themselves, with the kernel's set (bit n-1
// for signal n).
struct KernelSet {
    unsigned long bits[(NSIG - 1 + 8 * sizeof(unsigned long) - 1) / (8 * sizeof(unsigned long))];
    void add(int sig) {
        bits[(sig - 1) / (8 * sizeof(unsigned long))] |=
            1UL << ((sig - 1) % (8 * sizeof(unsigned long)));
    }
};
static_assert(sizeof(KernelSet) * 8 >= NSIG - 1);

int setKernelMask(int how, const KernelSet* set, KernelSet* old) {
    return static_cast<int>(::syscall(SYS_rt_sigprocmask, how, set, old, sizeof(KernelSet)));
}

// The kernel's record of a signal's action, taken whole: its layout differs
// between machines, and the program only copies one that the C library made,
// or gives one of zeros (the default action, on every layout). The handler
// leads it on Linux's common layouts.
struct KernelAction {
    alignas(16) unsigned char bytes[64];
};
int kernelAction(int sig, const KernelAction* action, KernelAction* old) {
    return static_cast<int>(::syscall(SYS_rt_sigaction, sig, action, old, sizeof(KernelSet)));
}

// Process-wide for the fault handler: the drop file is being written, and a
// fault signal from outside that came meanwhile.
constinit volatile std::sig_atomic_t holding = 0;
constinit volatile std::sig_atomic_t heldFault = 0;
// The signal mask before the hold began: the one the release puts back.
constinit KernelSet maskBeforeHold{};
constinit bool faultHandlersInstalled = false;

// A crash from a stack overflow has no stack left to run its handler on.
// The handlers only write() and tcsetattr(): a few KB beside the kernel's
// signal frame, whose size the processor's registers set (the kernel says
// it: 2 KB to about 11 KB on x86).
constexpr std::size_t handlerStackNeeds = 4 * 1024;
alignas(16) constinit char alternateStack[16 * 1024];

// Everything below runs inside signal handlers: async-signal-safe calls only.

// Lets the signal take its default action, as if no handler had caught it.
void raiseWithDefaultAction(int sig) {
    const KernelAction dfl{};
    kernelAction(sig, &dfl, nullptr);
    KernelSet only{};
    only.add(sig);
    setKernelMask(SIG_UNBLOCK, &only, nullptr);
    ::kill(::getpid(), sig);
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
enum class Installed { handler, leftIgnored, refused };
Installed installUnlessIgnored(int sig, void (*handler)(int)) {
    struct sigaction old {};
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    if (sigaction(sig, &action, &old) != 0) return Installed::refused;
    if (old.sa_handler != SIG_IGN) return Installed::handler;
    sigaction(sig, &old, nullptr);
    return Installed::leftIgnored;
}

// Every signal that ends the process, as the kernel counts them.
template <class Each>
void forEachEndingSignal(Each each) {
    for (int sig = 1; sig <= SIGRTMAX; ++sig)
        if (!among(sig, harmlessSignals)) each(sig);
}

KernelSet heldSignals() {
    KernelSet set{};
    forEachEndingSignal([&set](int sig) {
        if (!(faultHandlersInstalled && among(sig, faultSignals))) set.add(sig);
    });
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

    const long frame = ::sysconf(_SC_MINSIGSTKSZ);
    if (frame > 0 && static_cast<std::size_t>(frame) + handlerStackNeeds <= sizeof alternateStack) {
        stack_t stack{};
        stack.ss_sp = alternateStack;
        stack.ss_size = sizeof alternateStack;
        sigaltstack(&stack, nullptr);
    }
    struct sigaction fault {};
    fault.sa_sigaction = onFault;
    sigemptyset(&fault.sa_mask);
    fault.sa_flags = SA_SIGINFO | SA_ONSTACK;
    for (int sig : faultSignals) sigaction(sig, &fault, nullptr);
    faultHandlersInstalled = true;

    // The signals the C library refuses get the very action it built for
    // another ending signal, copied as the kernel holds it.
    int model = 0;
    int refused[8]{};
    std::size_t refusedCount = 0;
    forEachEndingSignal([&](int sig) {
        if (among(sig, faultSignals) || sig == SIGINT) return;
        switch (installUnlessIgnored(sig, endBySignal)) {
            case Installed::handler:
                if (model == 0) model = sig;
                break;
            case Installed::leftIgnored: break;
            case Installed::refused:
                if (refusedCount < std::size(refused)) refused[refusedCount++] = sig;
                break;
        }
    });
    KernelAction action{};
    if (model == 0 || kernelAction(model, nullptr, &action) != 0) return;
    // Set, the old action coming back from the same call, and one that was
    // ignored put back, as installUnlessIgnored does.
    for (std::size_t i = 0; i < refusedCount; ++i) {
        KernelAction old{};
        if (kernelAction(refused[i], &action, &old) != 0) continue;
        void (*oldHandler)(int) = nullptr;
        std::memcpy(&oldHandler, old.bytes, sizeof oldHandler);
        if (oldHandler == SIG_IGN) kernelAction(refused[i], &old, nullptr);
    }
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

// Asked for each index in turn at start: the string is reached without a
// pass over all before it, and only what a Text holds of it is read.
bool PosixProcess::environmentString(uint16_t index, Text& out) {
    if (environ == nullptr) return false;
    for (uint16_t i = 0; i < index; ++i)
        if (environ[i] == nullptr) return false;
    const char* entry = environ[index];
    if (entry == nullptr) return false;
    out = Text(entry, ::strnlen(entry, Text::capacity));
    return true;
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
        const KernelSet held = heldSignals();
        holding = 1;
        setKernelMask(SIG_BLOCK, &held, &maskBeforeHold);
        return;
    }
    // A signal held meanwhile may end the process as soon as it is let
    // through, with no handler to write out what standard output collected.
    PosixStdout::flush();
    setKernelMask(SIG_SETMASK, &maskBeforeHold, nullptr);
    holding = 0;
    if (const int fault = heldFault) {
        heldFault = 0;
        raise(fault);
    }
}

void PosixProcess::letHeldSignalsThrough(bool through) {
    if (!holding) return;
    const KernelSet held = heldSignals();
    if (through)
        setKernelMask(SIG_SETMASK, &maskBeforeHold, nullptr);
    else
        setKernelMask(SIG_BLOCK, &held, nullptr);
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
