// EXECTAIL tailfile program: runs program (full path with extension) with
// the bytes of tailfile as its command tail, exactly (up to the first CR or
// LF, at most 126), and ends with its exit status. A shell cannot be made
// to pass a tail that ends in a blank; a DOS shell in front of a
// redirection does, and this is how a case does too.

#include "helper.h"

using namespace kestrin::dos;
using namespace kestrin::dos::test;

namespace {

constinit uint8_t tail[127] = {};

// The tail file's bytes up to its first line end; 0xFFFF when it cannot be read.
uint16_t readTail(const char* path) {
    Regs r;
    r.ax = 0x3D00;  // open for reading
    r.dx = nearOffset(path);
    intcall<0x21>(r);
    if (r.carry()) return 0xFFFF;
    uint16_t handle = r.ax;
    r = Regs{};
    r.ah = 0x3F;  // read
    r.bx = handle;
    r.cx = sizeof tail;
    r.dx = nearOffset(tail);
    intcall<0x21>(r);
    uint16_t n = r.carry() ? 0xFFFF : r.ax;
    r = Regs{};
    r.ah = 0x3E;  // close
    r.bx = handle;
    intcall<0x21>(r);
    if (n == 0xFFFF) return n;
    for (uint16_t i = 0; i < n; ++i)
        if (tail[i] == 13 || tail[i] == 10) return i;
    return n > 126 ? 0xFFFF : n;
}

}  // namespace

extern "C" [[noreturn, gnu::regparm(0)]] void dosMain() {
    Words words;
    if (words.count() != 2) {
        writeStdout("usage: EXECTAIL tailfile program\r\n");
        exitWith(1);
    }
    uint16_t length = readTail(words[0]);
    if (length == 0xFFFF) {
        writeStdout("EXECTAIL: cannot read the tail file\r\n");
        exitWith(1);
    }
    shrinkToSegment();
    uint16_t status = runProgramWithTail(words[1], tail, length);
    if (status > 255) {
        writeStdout("EXECTAIL: cannot run the program\r\n");
        exitWith(1);
    }
    exitWith(static_cast<uint8_t>(status));
}
