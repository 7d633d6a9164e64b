#include "platform/posix/posix_stdio.h"

#include <errno.h>
#include <unistd.h>

namespace kestrin::posix {

// A POSIX text file ends its lines with a line feed alone: deliver it as the
// carriage return a DOS file would hold. A line feed right after a carriage
// return is skipped here, when it is read, never by reading ahead, so that an
// accepted entry does not wait on the next byte of a slow pipe.
DosResult PosixStdio::readInputByte(uint8_t& byte) {
    for (;;) {
        uint8_t b = 0;
        ssize_t n = ::read(0, &b, 1);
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

DosResult PosixStdio::writeOutput(const void* bytes, uint16_t count) {
    const char* p = static_cast<const char*>(bytes);
    uint16_t done = 0;
    while (done < count) {
        ssize_t n = ::write(1, p + done, count - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done = static_cast<uint16_t>(done + n);
    }
    return DosResult::success(done);
}

DosResult PosixStdio::deviceInformation(uint16_t handle) {
    return DosResult::success(::isatty(handle) ? 0x80D3 : 0x0002);
}

void PosixStdio::directOutput(uint8_t byte) { writeOutput(&byte, 1); }
void PosixStdio::flushKeyboard() {}
uint8_t PosixStdio::flushAndReadKey() { return 13; }

}  // namespace kestrin::posix
