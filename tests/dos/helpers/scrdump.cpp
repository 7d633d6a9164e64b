// SCRDUMP file: writes the cells of the active text page (character and
// attribute bytes, row by row) to file: 4,000 bytes for 80 x 25, more for
// 43 or 50 rows, 2,000 for 40 columns.

#include "helper.h"

using namespace kestrin::dos;
using namespace kestrin::dos::test;

namespace {
constinit uint8_t chunk[512] = {};
}

extern "C" [[noreturn, gnu::regparm(0)]] void dosMain() {
    Words words;
    if (words.count() < 1) {
        writeStdout("usage: SCRDUMP file\r\n");
        exitWith(1);
    }
    uint8_t mode = peekByte(biosDataSegment, 0x49);
    uint16_t columns = peekWord(biosDataSegment, 0x4A);
    uint8_t lastRow = peekByte(biosDataSegment, 0x84);  // kept by EGA and later BIOSes
    uint16_t rows = lastRow >= 24 && lastRow < 60 ? lastRow + 1 : 25;
    uint16_t segment = mode == 7 ? monoTextSegment : colourTextSegment;
    uint16_t start = peekWord(biosDataSegment, 0x4E);
    uint16_t total = static_cast<uint16_t>(rows * columns * 2);

    Regs r;
    r.ah = 0x3C;
    r.dx = nearOffset(words[0]);
    intcall<0x21>(r);
    if (r.carry()) exitWith(1);
    uint16_t handle = r.ax;
    for (uint16_t done = 0; done < total;) {
        uint16_t left = static_cast<uint16_t>(total - done);
        uint16_t n = left < sizeof chunk ? left : static_cast<uint16_t>(sizeof chunk);
        for (uint16_t i = 0; i < n; ++i)
            chunk[i] = peekByte(segment, static_cast<uint16_t>(start + done + i));
        r = Regs{};
        r.ah = 0x40;
        r.bx = handle;
        r.cx = n;
        r.dx = nearOffset(chunk);
        intcall<0x21>(r);
        done = static_cast<uint16_t>(done + n);
    }
    r = Regs{};
    r.ah = 0x3E;
    r.bx = handle;
    intcall<0x21>(r);
    exitWith(0);
}
