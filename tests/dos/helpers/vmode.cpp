// VMODE mode: sets a BIOS video mode before a run (int 10h).
//   VMODE 1      any mode number in hex (1 = 40 columns, 13 = 320 x 200 graphics)
//   VMODE 1112   mode 3, then the 8 x 8 font: 50 rows on a VGA, 43 on an EGA
//   VMODE 1111   mode 3, then the 8 x 14 font
//   VMODE T      the machine's plain text mode: 7 when in mode 7, else 3

#include "helper.h"

using namespace kestrin::dos;
using namespace kestrin::dos::test;

namespace {
void setMode(uint8_t mode) {
    Regs r;
    r.ah = 0x00;
    r.al = mode;
    intcall<0x10>(r);
}
}  // namespace

extern "C" [[noreturn, gnu::regparm(0)]] void dosMain() {
    Words words;
    const char* arg = words[0];
    if (equal(arg, "T") || equal(arg, "t")) {
        setMode(peekByte(biosDataSegment, 0x49) == 7 ? 7 : 3);
        exitWith(0);
    }
    const char* end;
    uint16_t value = parseHex(arg, &end);
    if (*arg == 0 || *end != 0) {
        writeStdout("usage: VMODE mode | 1111 | 1112 | T\r\n");
        exitWith(1);
    }
    if (value > 0xFF) {
        setMode(3);
        Regs r;
        r.ax = value;
        r.bl = 0;
        intcall<0x10>(r);
    } else {
        setMode(static_cast<uint8_t>(value));
    }
    exitWith(0);
}
