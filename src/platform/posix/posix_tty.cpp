#include "platform/posix/posix_tty.h"

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <csignal>
#include <cstring>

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
constinit bool modesSaved = false;
constinit termios savedModes{};
constinit termios rawModes{};
constinit volatile std::sig_atomic_t rawWanted = 0;
constinit char restoreBytes[64]{};
constinit std::size_t restoreCount = 0;
// Two buffers, so that a signal arriving while the display sets one finds
// the other whole.
constinit char leaveBytes[2][64]{};
constinit std::size_t leaveCount[2]{};
constinit volatile std::sig_atomic_t leaveCurrent = 0;

// Runs step with SIGTTOU blocked and only in the foreground, so that neither
// a write nor a change of modes can stop the process; errno is kept.
template <class Step>
void inForegroundOnly(Step step) {
    if (inFd < 0) return;
    const int savedErrno = errno;
    sigset_t ttou, old;
    sigemptyset(&ttou);
    sigaddset(&ttou, SIGTTOU);
    sigprocmask(SIG_BLOCK, &ttou, &old);
    if (PosixTty::inForeground()) step();
    sigprocmask(SIG_SETMASK, &old, nullptr);
    errno = savedErrno;
}

void putModesBack() {
    if (modesSaved) ::tcsetattr(inFd, TCSANOW, &savedModes);
}

}  // namespace

bool PosixTty::standardHandleIsTerminal(int handle) {
    static constinit int known[2] = {-1, -1};
    if (handle != 0 && handle != 1) return ::isatty(handle) == 1;
    if (known[handle] < 0) known[handle] = ::isatty(handle) == 1;
    return known[handle] == 1;
}

bool PosixTty::open() {
    if (inFd >= 0) return true;
    if (openTried) return false;
    openTried = true;
    const int fd = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (fd >= 0) {
        inFd = outFd = fd;
    } else if (standardHandleIsTerminal(0) && standardHandleIsTerminal(1)) {
        // No controlling terminal (setsid), but the caller gave the program one.
        inFd = 0;
        outFd = 1;
    } else {
        return false;
    }
    PosixProcess::installTerminalSignalHandlers();
    modesSaved = ::tcgetattr(inFd, &savedModes) == 0;
    ownGroup = ::getpgrp();
    return true;
}

int PosixTty::inputFd() {
    return inFd;
}
int PosixTty::outputFd() {
    return outFd;
}

bool PosixTty::inForeground() {
    if (inFd < 0) return false;
    const int savedErrno = errno;
    const pid_t owner = ::tcgetpgrp(inFd);
    const bool foreground = owner < 0 ? errno == ENOTTY : owner == ownGroup;
    errno = savedErrno;
    return foreground;
}

bool PosixTty::awaitForeground() {
    if (inFd < 0 || inForeground()) return true;
    ::kill(0, SIGTTOU);  // the stop the kernel gives a background job that writes
    return inForeground();
}

void PosixTty::enterRaw() {
    if (inFd < 0 || !modesSaved) return;
    termios raw = savedModes;
    raw.c_lflag &= ~tcflag_t(ICANON | ECHO | ECHONL | IEXTEN);
    raw.c_lflag |= ISIG;  // for the suspend key alone
    raw.c_iflag &= ~tcflag_t(IXON | ICRNL | INLCR | IGNCR | BRKINT | ISTRIP | INPCK | PARMRK);
    raw.c_cc[VINTR] = _POSIX_VDISABLE;
    raw.c_cc[VQUIT] = _POSIX_VDISABLE;
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    rawModes = raw;
    rawWanted = 1;
    // In the background this stops the process until it is brought back.
    ::tcsetattr(inFd, TCSANOW, &raw);  // TCSANOW: keys typed ahead survive
}

void PosixTty::setRestoreSequence(const char* bytes, std::size_t count) {
    if (count > sizeof restoreBytes) count = sizeof restoreBytes;
    std::memcpy(restoreBytes, bytes, count);
    restoreCount = count;
}

void PosixTty::setLeaveSequence(const char* bytes, std::size_t count) {
    const int next = 1 - leaveCurrent;
    if (count > sizeof leaveBytes[0]) count = sizeof leaveBytes[0];
    std::memcpy(leaveBytes[next], bytes, count);
    leaveCount[next] = count;
    leaveCurrent = next;
}

void PosixTty::restore() {
    inForegroundOnly([] {
        writeAll(outFd, restoreBytes, restoreCount);
        putModesBack();
    });
}

// From a signal handler too: writeAll makes a write that another signal
// interrupted again, which cannot spin (each retry takes one more signal, and
// a failing terminal ends it), and keeps the restore whole.
void PosixTty::release() {
    inForegroundOnly([] {
        const int current = leaveCurrent;
        writeAll(outFd, leaveBytes[current], leaveCount[current]);
        writeAll(outFd, restoreBytes, restoreCount);
        putModesBack();
    });
}

void PosixTty::resume() {
    inForegroundOnly([] {
        if (rawWanted) ::tcsetattr(inFd, TCSANOW, &rawModes);
    });
}

}  // namespace kestrin::posix
