#include "platform/posix/posix_tty.h"

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <cstring>

namespace kestrin::posix {

namespace {

// Process-wide, plain data only: signal handlers read these.
constinit int ttyFd = -1;
constinit bool openTried = false;
constinit bool modesSaved = false;
constinit termios savedModes{};
constinit char restoreBytes[64]{};
constinit std::size_t restoreCount = 0;

}  // namespace

bool PosixTty::open() {
    if (ttyFd >= 0) return true;
    if (openTried) return false;
    openTried = true;
    const int fd = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return false;
    ttyFd = fd;
    modesSaved = ::tcgetattr(fd, &savedModes) == 0;
    return true;
}

int PosixTty::fd() { return ttyFd; }

void PosixTty::enterRaw() {
    if (ttyFd < 0 || !modesSaved) return;
    termios raw = savedModes;
    raw.c_lflag &= ~tcflag_t(ICANON | ECHO | ECHONL | ISIG | IEXTEN);
    raw.c_iflag &= ~tcflag_t(IXON | ICRNL | INLCR | IGNCR | BRKINT | ISTRIP | INPCK | PARMRK);
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    ::tcsetattr(ttyFd, TCSANOW, &raw);  // TCSANOW: keys typed ahead survive
}

void PosixTty::leaveRaw() {
    if (ttyFd >= 0 && modesSaved) ::tcsetattr(ttyFd, TCSANOW, &savedModes);
}

void PosixTty::setRestoreSequence(const char* bytes, std::size_t count) {
    if (count > sizeof restoreBytes) count = sizeof restoreBytes;
    std::memcpy(restoreBytes, bytes, count);
    restoreCount = count;
}

void PosixTty::restore() {
    if (ttyFd < 0) return;
    std::size_t done = 0;
    while (done < restoreCount) {
        const ssize_t n = ::write(ttyFd, restoreBytes + done, restoreCount - done);
        if (n <= 0) break;  // EINTR included: a handler must not spin
        done += static_cast<std::size_t>(n);
    }
    if (modesSaved) ::tcsetattr(ttyFd, TCSANOW, &savedModes);
}

}  // namespace kestrin::posix
