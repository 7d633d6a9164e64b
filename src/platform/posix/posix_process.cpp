#include "platform/posix/posix_process.h"

#include <unistd.h>

#include "platform/posix/posix_signals.h"

extern char** environ;

namespace kestrin::posix {

// DOS hands the program the text after its name: each argument preceded by
// one blank, at most 126 bytes, ended by a carriage return.
void PosixProcess::commandTail(uint8_t (&tail)[127]) {
    for (auto& b : tail) b = 0;
    std::size_t n = 0;
    for (int i = 1; i < argc_ && n < 126; ++i) {
        tail[n++] = ' ';
        for (const char* p = argv_[i]; *p && n < 126; ++p) tail[n++] = static_cast<uint8_t>(*p);
    }
    tail[n] = 13;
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

void PosixProcess::exit(uint8_t status) { ::_exit(status); }
void PosixProcess::exitDos1() { ::_exit(0); }

}  // namespace kestrin::posix

namespace kestrin::posix {
volatile std::sig_atomic_t breakRequested = 0;
volatile std::sig_atomic_t redrawRequested = 0;
}  // namespace kestrin::posix
