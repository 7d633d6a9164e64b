#include "platform/posix/posix_tty.h"

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <cstdlib>
#include <cstring>

#include "platform/posix/posix_names.h"
#include "platform/posix/posix_process.h"
#include "platform/posix/posix_write.h"

namespace kestrin::posix {

namespace {

// Process-wide, plain data only: signal handlers read these.
constinit int inFd = -1;
constinit int outFd = -1;
// The process group, read once: the program never changes it, and setpgid
// refuses to change it for a child that has run a new program.
constinit pid_t ownGroup = -1;
constinit bool openTried = false;
// A terminal was there but is not used (dumb, or its modes failed): the
// standard handles on it count as redirected.
constinit bool refused = false;
// The run is ending and must not stop for the terminal: finishWithoutStops.
constinit volatile std::sig_atomic_t finishing = 0;
constinit bool modesSaved = false;
constinit termios savedModes{};
constinit termios rawModes{};
constinit volatile std::sig_atomic_t rawWanted = 0;
// The restore and the leave strings are each set again during the run (the
// restore once the terminal's answers are in): two buffers each, so that a
// signal arriving while one is set finds the other whole.
struct SignalSafeBytes {
    char bytes[2][64]{};
    std::size_t count[2]{};
    volatile std::sig_atomic_t current = 0;

    void set(const char* from, std::size_t n) {
        const int next = 1 - current;
        if (n > sizeof bytes[0]) n = sizeof bytes[0];
        std::memcpy(bytes[next], from, n);
        count[next] = n;
        std::atomic_signal_fence(std::memory_order_release);  // whole before it is current
        current = next;
    }
    void send(int fd) const {
        const int now = current;
        writeAll(fd, bytes[now], count[now]);
    }
};
constinit SignalSafeBytes restoreBytes;
constinit SignalSafeBytes leaveBytes;

// Runs step with SIGTTOU blocked and only in the foreground, so that neither
// a write nor a change of modes can stop the process; errno is kept. Only
// SIGTTOU is unblocked after: the C library's whole-mask call would also
// unblock the signals it keeps for itself, which the drop file's hold
// blocks.
template <class Step>
void inForegroundOnly(Step step) {
    if (inFd < 0) return;
    const int savedErrno = errno;
    sigset_t ttou, old;
    sigemptyset(&ttou);
    sigaddset(&ttou, SIGTTOU);
    sigprocmask(SIG_BLOCK, &ttou, &old);
    if (PosixTty::inForeground()) step();
    if (!sigismember(&old, SIGTTOU)) sigprocmask(SIG_UNBLOCK, &ttou, nullptr);
    errno = savedErrno;
}

// A terminal left raw is the user's shell broken: a restore that a signal
// interrupted, or that the terminal asks to try again, is made again; one
// that still fails is said on standard error, once, and the run keeps its
// status. Bounded, since a terminal may say "again" for ever.
void putModesBack() {
    if (!modesSaved) return;
    constexpr int attempts = 8;
    for (int i = 0; i < attempts; ++i) {
        if (::tcsetattr(inFd, TCSANOW, &savedModes) == 0) return;
        if (errno != EINTR && errno != EAGAIN) break;
    }
    static constinit volatile std::sig_atomic_t said = 0;
    if (said) return;
    said = 1;
    static constexpr char lead[] = "kestrin: cannot restore the terminal: ";
    const char* reason = ::strerrordesc_np(errno);
    if (reason == nullptr) reason = "unknown error";
    char line[128];
    std::size_t n = sizeof lead - 1;
    std::memcpy(line, lead, n);
    for (const char* p = reason; *p && n < sizeof line - 1; ++p) line[n++] = *p;
    line[n++] = '\n';
    writeAll(2, line, n);
}

// What handles 0 and 1 are, asked once, as the program never changes them:
// a terminal, something else, or closed (EBADF). Only a character device
// can be a terminal; asked first what the handle is, standard input read
// from a file needs no second question when it is read.
enum class Handle : signed char { unknown, terminal, other, closed };
constinit Handle standardHandles[2] = {Handle::unknown, Handle::unknown};
constinit bool standardFiles[2] = {false, false};

Handle standardHandle(int handle) {
    Handle& known = standardHandles[handle];
    if (known == Handle::unknown) {
        const int savedErrno = errno;
        struct stat st {};
        if (statOf(handle, st) != 0)
            known = errno == EBADF ? Handle::closed : Handle::other;
        else if (!S_ISCHR(st.st_mode))
            known = Handle::other;
        else
            known = ::isatty(handle) == 1 ? Handle::terminal : Handle::other;
        standardFiles[handle] = known == Handle::other && S_ISREG(st.st_mode);
        errno = savedErrno;
    }
    return known;
}

bool isTerminal(int handle) {
    if (handle != 0 && handle != 1) return ::isatty(handle) == 1;
    return standardHandle(handle) == Handle::terminal;
}

// A closed standard handle is the console's, as DOS's handles are when
// nothing redirected them: with a terminal in use, it counts as on it.
bool countsAsTerminal(int handle) {
    if (isTerminal(handle)) return true;
    return (handle == 0 || handle == 1) && standardHandle(handle) == Handle::closed && inFd >= 0;
}

}  // namespace

void PosixTty::noteStandardHandles() {
    standardHandle(0);
    standardHandle(1);
}

bool PosixTty::standardInputIsFile() {
    standardHandle(0);
    return standardFiles[0];
}

bool PosixTty::handleOnTerminal(int handle) {
    return isTerminal(handle);
}

bool PosixTty::standardHandleIsTerminal(int handle) {
    return countsAsTerminal(handle) && !refused;
}

bool PosixTty::dumbTerminal(const char* term) {
    return term != nullptr && std::strcmp(term, "dumb") == 0;
}

// The terminal on in and out, if its modes can be read and raw mode set:
// one whose modes fail would leave the prompt in cooked mode, where Enter is
// a line feed that the name input ignores.
bool PosixTty::take(int in, int out) {
    if (::tcgetattr(in, &savedModes) != 0) return false;
    inFd = in;
    outFd = out;
    ownGroup = ::getpgrp();
    // Before the modes are first changed, so that a stop, a continue or an
    // ending signal finds them handled.
    PosixProcess::installTerminalSignalHandlers();
    modesSaved = true;
    if (setRaw()) return true;
    modesSaved = false;
    inFd = outFd = -1;
    return false;
}

bool PosixTty::open() {
    if (inFd >= 0) return true;
    if (openTried) return false;
    openTried = true;
    // A terminal that cannot place a cursor is used as redirected input and
    // output are: lines in its own cooked mode.
    if (dumbTerminal(std::getenv("TERM"))) {
        refused = true;
        return false;
    }
    // With both standard handles redirected the display would show nothing
    // of the dialogue but its clear: the terminal is left alone, and a run in
    // the background never stops for it.
    if (standardHandle(0) == Handle::other && standardHandle(1) == Handle::other) return false;
    const int fd = aboveStandardHandles(::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC));
    if (fd >= 0) {
        if (take(fd, fd)) return true;
        ::close(fd);
    }
    // No controlling terminal (setsid), or one that failed, but the caller
    // gave the program one.
    const bool in = isTerminal(0), out = isTerminal(1);
    if (in && out && take(0, 1)) return true;
    refused = fd >= 0 || in || out;
    return false;
}

int PosixTty::inputFd() {
    return inFd;
}
int PosixTty::outputFd() {
    return outFd;
}

bool PosixTty::inForeground() {
    if (inFd < 0) return false;
    if (finishing) return true;  // SIGTTOU is blocked: nothing can stop the process
    const int savedErrno = errno;
    const pid_t owner = ::tcgetpgrp(inFd);
    // Not the controlling terminal (ENOTTY): no job control applies. Any
    // other failure tells nothing: putting the terminal back is still tried.
    const bool foreground = owner < 0 || owner == ownGroup;
    errno = savedErrno;
    return foreground;
}

void PosixTty::finishWithoutStops() {
    sigset_t ttou;
    sigemptyset(&ttou);
    sigaddset(&ttou, SIGTTOU);
    sigprocmask(SIG_BLOCK, &ttou, nullptr);
    finishing = 1;
}

bool PosixTty::awaitForeground() {
    if (inFd < 0 || inForeground()) return true;
    ::kill(0, SIGTTOU);  // the stop the kernel gives a background job that writes
    return inForeground();
}

bool PosixTty::setRaw() {
    termios raw = savedModes;
    raw.c_lflag &= ~tcflag_t(ICANON | ECHO | ECHONL | IEXTEN);
    raw.c_lflag |= ISIG;  // for the suspend key, and the interrupt key below
    raw.c_iflag &= ~tcflag_t(IXON | ICRNL | INLCR | IGNCR | BRKINT | ISTRIP | INPCK | PARMRK);
    // With standard input elsewhere (a stalled pipe) no key is read: the
    // interrupt key stays, and ends the run as a break.
    if (countsAsTerminal(0)) raw.c_cc[VINTR] = _POSIX_VDISABLE;
    raw.c_cc[VQUIT] = _POSIX_VDISABLE;
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    rawModes = raw;
    // In the background this stops the process until it is brought back.
    if (::tcsetattr(inFd, TCSANOW, &raw) != 0) return false;  // TCSANOW: keys typed ahead survive
    rawWanted = 1;
    return true;
}

bool PosixTty::outputChangesCarriageReturn() {
    return modesSaved && (savedModes.c_oflag & OPOST) && (savedModes.c_oflag & (OCRNL | ONOCR));
}

void PosixTty::enterRaw() {
    if (inFd < 0 || !modesSaved || rawWanted) return;
    setRaw();
}

void PosixTty::setRestoreSequence(const char* bytes, std::size_t count) {
    restoreBytes.set(bytes, count);
}

void PosixTty::setLeaveSequence(const char* bytes, std::size_t count) {
    leaveBytes.set(bytes, count);
}

void PosixTty::restore() {
    inForegroundOnly([] {
        restoreBytes.send(outFd);
        putModesBack();
    });
}

// From a signal handler too: writeAll makes a write that another signal
// interrupted again, which cannot spin (each retry takes one more signal, and
// a failing terminal ends it), and keeps the restore whole.
void PosixTty::release() {
    inForegroundOnly([] {
        leaveBytes.send(outFd);
        restoreBytes.send(outFd);
        putModesBack();
    });
}

void PosixTty::resume() {
    inForegroundOnly([] {
        if (rawWanted) ::tcsetattr(inFd, TCSANOW, &rawModes);
    });
}

}  // namespace kestrin::posix
