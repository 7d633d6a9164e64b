#include "platform/posix/posix_stdio.h"

#include <errno.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include "platform/posix/posix_display.h"
#include "platform/posix/posix_signals.h"
#include "platform/posix/posix_tty.h"
#include "platform/posix/posix_write.h"

namespace kestrin::posix {

namespace {
constinit uint8_t outputBuffer[4096];
constinit volatile std::size_t outputCount = 0;
}  // namespace

void PosixStdout::put(const uint8_t* bytes, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
        if (outputCount == sizeof outputBuffer) flush();
        outputBuffer[outputCount] = bytes[i];
        outputCount = outputCount + 1;
    }
}

void PosixStdout::flush() {
    writeAll(1, outputBuffer, outputCount);
    outputCount = 0;
}

PosixStdio::PosixStdio(PosixDisplay& display, PosixKeyboard& keyboard)
    : display_(display),
      keyboard_(keyboard),
      outputAtTerminal_(PosixTty::standardHandleIsTerminal(1)),
      inputAtTerminal_(PosixTty::standardHandleIsTerminal(0)) {}

// A POSIX text file ends its lines with a line feed alone: deliver it as the
// carriage return a DOS file would hold. A line feed right after a carriage
// return is skipped here, when it is read, never by reading ahead, so that an
// accepted entry does not wait on the next byte of a slow pipe.
//
// A break (SIGINT: the terminal's interrupt key while standard input is
// elsewhere, or a signal from outside) ends a wait for input as a Ctrl-C
// byte read would, so that a stalled pipe cannot hold the run.
DosResult PosixStdio::readInputByte(uint8_t& byte) {
    display_.present();  // the screen is up to date before any wait for input
    for (;;) {
        uint8_t b = 0;
        ssize_t n = breakRequested ? -1 : ::read(0, &b, 1);
        if (inputAtTerminal_) display_.forgetTerminal();  // the kernel echoed the line
        if (n <= 0 && breakRequested) {
            breakRequested = 0;
            PosixTty::finishWithoutStops();
            byte = 3;
            return DosResult::success(1);
        }
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return DosResult::success(0);
        bool afterCr = lastWasCarriageReturn_;
        lastWasCarriageReturn_ = b == 13;
        if (b == 10) {
            if (afterCr) continue;
            b = 13;
        }
        byte = b;
        return DosResult::success(1);
    }
}

// Standard output at the terminal is DOS's console device: once the console
// has drawn, the bytes land at the display's cursor through the shadow
// buffer, so the two never drift apart. Before that, and when redirected,
// they go out as they are, collected until the next present.
DosResult PosixStdio::writeOutput(const void* bytes, uint16_t count) {
    if (outputAtTerminal_ && display_.live()) {
        display_.teletype(static_cast<const uint8_t*>(bytes), count);
        display_.present();
        return DosResult::success(count);
    }
    PosixStdout::put(static_cast<const uint8_t*>(bytes), count);
    return DosResult::success(count);
}

DosResult PosixStdio::deviceInformation(uint16_t handle) {
    const bool terminal = handle == 0   ? inputAtTerminal_
                          : handle == 1 ? outputAtTerminal_
                                        : PosixTty::standardHandleIsTerminal(handle);
    return DosResult::success(terminal ? deviceInfo::console : deviceInfo::fileOnDriveC);
}

void PosixStdio::directOutput(uint8_t byte) {
    writeOutput(&byte, 1);
}

void PosixStdio::flushKeyboard() {
    if (PosixTty::inputFd() >= 0) ::tcflush(PosixTty::inputFd(), TCIFLUSH);
}

// The key prompt's key: anything typed before it is dropped; one read of the
// terminal in raw mode takes a key (a whole escape sequence, if it is one).
uint8_t PosixStdio::flushAndReadKey() {
    display_.present();
    const int fd = PosixTty::inputFd();
    if (fd < 0) return 0;  // no terminal: no key will ever come
    PosixTty::enterRaw();
    ::tcflush(fd, TCIFLUSH);
    uint8_t keys[32];
    for (;;) {
        // poll() is never restarted after a signal: a resize or a return from
        // the background redraws the screen while the prompt waits.
        pollfd p{fd, POLLIN, 0};
        const int ready = ::poll(&p, 1, -1);
        if (ready < 0 && errno == EINTR) {
            if (breakRequested) return 0;
            display_.present();
            continue;
        }
        const ssize_t n = ::read(fd, keys, sizeof keys);
        if (n > 0) return keys[0];
        if (n < 0 && errno == EINTR) continue;
        return 0;  // the terminal has gone
    }
}

}  // namespace kestrin::posix
