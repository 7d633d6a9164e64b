#include "platform/posix/posix_stdio.h"

#include <errno.h>
#include <poll.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cstring>

#include "platform/posix/posix_display.h"
#include "platform/posix/posix_signals.h"
#include "platform/posix/posix_tty.h"
#include "platform/posix/posix_write.h"
#include "platform/terminal/cp437.h"

namespace kestrin::posix {

namespace {
constinit uint8_t outputBuffer[4096];
constinit volatile std::size_t outputCount = 0;

// The bytes after which the name input reads no further for now: a line end,
// and the break byte.
bool stopsReading(uint8_t b) {
    return b == 13 || b == 10 || b == 3;
}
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
      inputAtTerminal_(PosixTty::standardHandleIsTerminal(0)),
      utf8_(PosixDisplay::localeIsUtf8()) {}

int PosixStdio::readRaw(uint8_t& byte) {
    if (againCount_ > 0) {
        byte = again_[0];
        std::memmove(again_, again_ + 1, --againCount_);
        return 1;
    }
    if (blockAt_ == blockCount_ && PosixTty::standardInputIsFile()) {
        const int n = readBlock();
        if (n <= 0) return n;
    }
    if (blockAt_ < blockCount_) {
        byte = block_[blockAt_++];
        return 1;
    }
    const ssize_t n = ::read(0, &byte, 1);
    return n < 0 ? -1 : static_cast<int>(n);
}

int PosixStdio::readBlock() {
    const ssize_t n = ::read(0, block_, sizeof block_);
    if (n <= 0) return n < 0 ? -1 : 0;
    std::size_t keep = 0;
    while (keep < std::size_t(n) && !stopsReading(block_[keep])) ++keep;
    if (keep < std::size_t(n)) ++keep;  // the stop itself is read
    // Where the offset cannot go back, the bytes read are used all the same.
    if (keep < std::size_t(n) &&
        ::lseek(0, -static_cast<off_t>(std::size_t(n) - keep), SEEK_CUR) < 0)
        keep = std::size_t(n);
    blockAt_ = 0;
    blockCount_ = keep;
    return 1;
}

void PosixStdio::lookAgain(const uint8_t* bytes, std::size_t count) {
    std::memmove(again_ + count, again_, againCount_);
    std::memcpy(again_, bytes, count);
    againCount_ += count;
}

// A byte that is no part of a valid character is the CP437 byte it is, so
// that a file in code page 437 reads as it did; the bytes read ahead of it
// are looked at again. The end of input, a break or an error ends a
// character short, never the run here: the next read finds them again.
bool PosixStdio::decodeUtf8(uint8_t& lead) {
    uint8_t bytes[4] = {lead};
    std::size_t count = 1;
    for (;;) {
        bool end = count == sizeof bytes;
        if (!end) {
            const auto c = terminal::utf8Character(bytes, count, false);
            if (c.status == terminal::Utf8Character::incomplete) {
                int n = -1;
                do {
                    n = breakRequested ? -1 : readRaw(bytes[count]);
                } while (n < 0 && errno == EINTR && !breakRequested);
                if (n == 1) {
                    ++count;
                    continue;
                }
                end = true;
            }
        }
        const auto c = terminal::utf8Character(bytes, count, true);
        if (c.status == terminal::Utf8Character::character) {
            lead = c.byte;
            lookAgain(bytes + c.consumed, count - c.consumed);
            return true;
        }
        if (c.status == terminal::Utf8Character::noCp437) {
            lookAgain(bytes + c.consumed, count - c.consumed);
            return false;
        }
        lookAgain(bytes + 1, count - 1);
        return true;
    }
}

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
    // No key is read from the terminal in such a run: its replies are taken
    // now, before a wait on standard input that a signal may end, so that
    // none is left for the shell.
    display_.awaitReplies();
    for (;;) {
        uint8_t b = 0;
        int n = breakRequested ? -1 : readRaw(b);
        if (inputAtTerminal_) display_.forgetTerminal();  // the kernel echoed the line
        if (n <= 0 && breakRequested) {
            breakRequested = 0;
            PosixTty::finishWithoutStops();
            byte = 3;
            return DosResult::success(1);
        }
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return DosResult::success(0);
        if (utf8_ && b >= 0x80 && !decodeUtf8(b)) continue;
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
    const auto* p = static_cast<const uint8_t*>(bytes);
    if (!utf8_) {
        PosixStdout::put(p, count);
        return DosResult::success(count);
    }
    // The locale's encoding: a character from 128 as its glyph in UTF-8;
    // the control bytes stay what they are.
    for (uint16_t i = 0; i < count; ++i) {
        char glyph[3];
        const std::size_t n =
            p[i] < 0x80 ? (glyph[0] = char(p[i]), 1) : terminal::cp437Utf8(p[i], glyph);
        PosixStdout::put(reinterpret_cast<const uint8_t*>(glyph), n);
    }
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

// The terminal's replies still to come are taken first: flushed, they would
// be lost, and one that came after the flush would be the key.
void PosixStdio::flushKeyboard() {
    display_.awaitReplies();
    if (PosixTty::inputFd() >= 0) ::tcflush(PosixTty::inputFd(), TCIFLUSH);
}

// The key prompt's key: anything typed before it is dropped; one read of the
// terminal in raw mode takes a key (a whole escape sequence, if it is one).
uint8_t PosixStdio::flushAndReadKey() {
    display_.present();
    const int fd = PosixTty::inputFd();
    if (fd < 0) return 0;  // no terminal: no key will ever come
    PosixTty::enterRaw();
    display_.awaitReplies();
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
