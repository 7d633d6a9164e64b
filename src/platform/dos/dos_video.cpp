#include "platform/dos/dos_video.h"

#include "platform/dos/bios_call.h"
#include "platform/dos/far_memory.h"

namespace kestrin::dos {

namespace {
// BIOS data area offsets.
constexpr uint16_t biosVideoMode = 0x49;
constexpr uint16_t biosPageOffset = 0x4E;
constexpr uint16_t biosCursorPositions = 0x50;  // one word a page: column, row
}  // namespace

// 0Fh: AL mode, AH columns, BH active page.
VideoMode DosVideo::getMode() {
    Regs r;
    r.ah = 0x0F;
    intcall<0x10>(r);
    return VideoMode{r.al, r.ah, r.bh};
}

// 1130h, BH = 0: DL = rows - 1. A BIOS before the EGA leaves DL alone.
uint8_t DosVideo::fontRows() {
    Regs r;
    r.ax = 0x1130;
    r.bh = 0;
    r.dl = 0;
    intcall<0x10>(r);
    return r.dl == 0 ? 0 : static_cast<uint8_t>(r.dl + 1);
}

// 03h: DH row, DL column, CX shape.
BiosCursor DosVideo::getCursor(uint8_t page) {
    Regs r;
    r.ah = 0x03;
    r.bh = page;
    intcall<0x10>(r);
    return BiosCursor{r.dh, r.dl, r.cx};
}

// 1Bh answers (AL = 1Bh) only on a VGA; 12h, BL = 10h changes BL only on an
// EGA or later; otherwise mode 7 means a monochrome adapter.
Adapter DosVideo::adapter() {
    uint8_t state[64];
    Regs r;
    r.ah = 0x1B;
    r.bx = 0;
    r.es = ownSegment();
    r.di = nearOffset(state);
    intcall<0x10>(r);
    if (r.al == 0x1B) return Adapter::vga;
    r = Regs{};
    r.ah = 0x12;
    r.bl = 0x10;
    intcall<0x10>(r);
    if (r.bl != 0x10) return Adapter::ega;
    return peekByte(biosDataSegment, biosVideoMode) == 7 ? Adapter::mda : Adapter::cga;
}

// 00h: set mode AL.
void DosVideo::setMode(uint8_t mode) {
    Regs r;
    r.ah = 0x00;
    r.al = mode;
    intcall<0x10>(r);
}

// 06h: scroll up AL lines (0 clears), BH blank attribute, CH,CL to DH,DL.
void DosVideo::scrollUp(uint8_t lines, uint8_t attribute, uint8_t top, uint8_t left, uint8_t bottom,
                        uint8_t right) {
    Regs r;
    r.ah = 0x06;
    r.al = lines;
    r.bh = attribute;
    r.ch = top;
    r.cl = left;
    r.dh = bottom;
    r.dl = right;
    intcall<0x10>(r);
}

// 02h: cursor of page BH to DH,DL.
void DosVideo::setCursorPosition(uint8_t page, uint8_t row, uint8_t column) {
    Regs r;
    r.ah = 0x02;
    r.bh = page;
    r.dh = row;
    r.dl = column;
    intcall<0x10>(r);
}

// 01h: cursor shape CH start, CL end.
void DosVideo::setCursorShape(uint16_t shape) {
    Regs r;
    r.ah = 0x01;
    r.cx = shape;
    intcall<0x10>(r);
}

// 09h: AL character, BL attribute, CX times, at page BH's cursor.
void DosVideo::writeCharAttr(uint8_t page, uint8_t character, uint8_t attribute, uint16_t count) {
    Regs r;
    r.ah = 0x09;
    r.al = character;
    r.bh = page;
    r.bl = attribute;
    r.cx = count;
    intcall<0x10>(r);
}

// 05h: select display page AL.
void DosVideo::selectPage(uint8_t page) {
    Regs r;
    r.ah = 0x05;
    r.al = page;
    intcall<0x10>(r);
}

uint16_t DosVideo::pageOffset() {
    return peekWord(biosDataSegment, biosPageOffset);
}

// Monochrome text (mode 7) lives at B000h, every other text mode at B800h.
void DosVideo::storeCell(uint16_t offset, uint8_t character, uint8_t attribute) {
    uint16_t segment =
        peekByte(biosDataSegment, biosVideoMode) == 7 ? monoTextSegment : colourTextSegment;
    pokeWord(segment, offset, static_cast<uint16_t>(attribute << 8 | character));
}

void DosVideo::setBiosCursor(uint8_t page, uint8_t row, uint8_t column) {
    pokeWord(biosDataSegment, static_cast<uint16_t>(biosCursorPositions + 2 * (page & 7)),
             static_cast<uint16_t>(row << 8 | column));
}

uint8_t DosVideo::retraceStatus() {
    constexpr uint16_t cgaStatusPort = 0x3DA;  // its retrace bits: retrace::horizontal, vertical
    return inByte(cgaStatusPort);
}

}  // namespace kestrin::dos
