// CHARDUMP file: the screen as SCRDUMP writes it (character and attribute
// bytes, row by row), read cell by cell through the BIOS (int 10h, 02h then
// 08h) instead of from text memory, so that it also reads a graphics mode's
// screen (blank cells as blanks, attributes there as 07h). The cursor is put
// back afterwards.

#include "helper.h"

using namespace kestrin::dos;
using namespace kestrin::dos::test;

namespace {
constinit uint8_t line[2 * 132] = {};
}

extern "C" [[noreturn, gnu::regparm(0)]] void dosMain() {
    Words words;
    if (words.count() < 1) {
        writeStdout("usage: CHARDUMP file\r\n");
        exitWith(1);
    }
    const uint16_t columns = peekWord(biosDataSegment, 0x4A);
    const uint8_t lastRow = peekByte(biosDataSegment, 0x84);
    const uint16_t rows = lastRow >= 24 && lastRow < 60 ? lastRow + 1 : 25;
    const uint8_t page = peekByte(biosDataSegment, 0x62);
    const uint8_t mode = peekByte(biosDataSegment, 0x49);
    const bool graphics = !(mode <= 3 || mode == 7);
    if (columns == 0 || columns > 132) exitWith(1);

    Regs r;
    r.ah = 0x03;
    r.bh = page;
    intcall<0x10>(r);
    const uint16_t savedCursor = r.dx;

    r = Regs{};
    r.ah = 0x3C;
    r.dx = nearOffset(words[0]);
    intcall<0x21>(r);
    if (r.carry()) exitWith(1);
    const uint16_t handle = r.ax;
    for (uint16_t row = 0; row < rows; ++row) {
        for (uint16_t column = 0; column < columns; ++column) {
            r = Regs{};
            r.ah = 0x02;
            r.bh = page;
            r.dh = static_cast<uint8_t>(row);
            r.dl = static_cast<uint8_t>(column);
            intcall<0x10>(r);
            r = Regs{};
            r.ah = 0x08;
            r.bh = page;
            intcall<0x10>(r);
            // In a graphics mode a blank cell matches the empty glyph of
            // character 0 first, and the BIOS gives no attribute.
            line[2 * column] = r.al == 0 ? ' ' : r.al;
            line[2 * column + 1] = graphics ? 7 : r.ah;
        }
        r = Regs{};
        r.ah = 0x40;
        r.bx = handle;
        r.cx = static_cast<uint16_t>(2 * columns);
        r.dx = nearOffset(line);
        intcall<0x21>(r);
    }
    r = Regs{};
    r.ah = 0x3E;
    r.bx = handle;
    intcall<0x21>(r);
    r = Regs{};
    r.ah = 0x02;
    r.bh = page;
    r.dx = savedCursor;
    intcall<0x10>(r);
    exitWith(0);
}
