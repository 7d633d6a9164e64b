#include "platform/dos/dos_process.h"

#include "platform/dos/bios_call.h"
#include "platform/dos/ctrl_break.h"
#include "platform/dos/far_memory.h"

namespace kestrin::dos {

namespace {
// Program segment prefix offsets (the PSP is CS:0 in a .COM).
constexpr uint16_t pspEnvironment = 0x2C;
constexpr uint16_t pspTail = 0x81;

// The data area is the whole 64 KB segment: the stack sits at its top.
constexpr uint16_t dataAreaParagraphs = 0x1000;

// An environment holds at most 32 KB.
constexpr uint16_t environmentLimit = 0x8000;
}  // namespace

// 30h: AL major, AH minor (AL 0 on DOS 1).
DosVersion DosProcess::dosVersion() {
    Regs r;
    r.ax = 0x3000;
    intcall<0x21>(r);
    return DosVersion{r.al, r.ah};
}

// PSP 81h..FFh, copied whole: the rule for where the tail ends is the launcher's.
void DosProcess::commandTail(uint8_t (&tail)[127]) {
    uint16_t psp = ownSegment();
    for (uint16_t i = 0; i < sizeof tail; ++i)
        tail[i] = peekByte(psp, static_cast<uint16_t>(pspTail + i));
}

// The environment block (segment at PSP 2Ch): zero-terminated strings, ended
// by an empty one.
bool DosProcess::environmentString(uint16_t index, Text& out) {
    uint16_t segment = peekWord(ownSegment(), pspEnvironment);
    if (segment == 0) return false;
    uint16_t at = 0;
    for (uint16_t n = 0;; ++n) {
        if (at >= environmentLimit || peekByte(segment, at) == 0) return false;
        if (n == index) break;
        while (at < environmentLimit && peekByte(segment, at) != 0) ++at;
        ++at;
    }
    out.clear();
    for (uint8_t b; at < environmentLimit && (b = peekByte(segment, at)) != 0; ++at) out.append(b);
    return true;
}

// 4Ah: ES = the program's block, BX = paragraphs kept. Fails harmlessly
// when DOS gave less than 64 KB in the first place.
void DosProcess::shrinkMemory() {
    Regs r;
    r.ah = 0x4A;
    r.bx = dataAreaParagraphs;
    r.es = ownSegment();
    intcall<0x21>(r);
}

// 3300h: DL = the Ctrl-Break checking setting.
bool DosProcess::ctrlBreakChecking() {
    Regs r;
    r.ax = 0x3300;
    intcall<0x21>(r);
    return r.dl != 0;
}

// 3301h: set it from DL. The first time it goes off, int 23h becomes the
// program's until the exit.
void DosProcess::setCtrlBreakChecking(bool on) {
    Regs r;
    r.ax = 0x3301;
    r.dl = on ? 1 : 0;
    intcall<0x21>(r);
    if (!on && !breakVectorTaken_) {
        savedBreakVector_ = getVector(0x23);
        setVector(0x23, static_cast<uint32_t>(ownSegment()) << 16 |
                            nearOffset(reinterpret_cast<void*>(dosBreakEntry)));
        breakVectorTaken_ = true;
    }
}

// 35h: vector AL in ES:BX.
uint32_t DosProcess::getVector(uint8_t number) {
    Regs r;
    r.ah = 0x35;
    r.al = number;
    intcall<0x21>(r);
    return static_cast<uint32_t>(r.es) << 16 | r.bx;
}

// 25h: vector AL from DS:DX.
void DosProcess::setVector(uint8_t number, uint32_t address) {
    Regs r;
    r.ah = 0x25;
    r.al = number;
    r.ds = static_cast<uint16_t>(address >> 16);
    r.loadDs = true;
    r.dx = static_cast<uint16_t>(address);
    intcall<0x21>(r);
}

uint32_t DosProcess::handlerAddress(Handler handler) {
    void (*entry)() = handler == Handler::divideError ? dosDivideErrorEntry
                      : handler == Handler::overflow  ? dosOverflowEntry
                                                      : dosCriticalErrorEntry;
    return static_cast<uint32_t>(ownSegment()) << 16 | nearOffset(reinterpret_cast<void*>(entry));
}

// int 11h: AX bit 1, a maths coprocessor is fitted.
bool DosProcess::coprocessorFitted() {
    Regs r;
    intcall<0x11>(r);
    return (r.ax & 0x0002) != 0;
}

Location DosProcess::callLocation(uint8_t, const void* returnAddress) {
    return Location{ownSegment(), nearOffset(returnAddress)};
}

// 200 rounds of 1000 steps; the empty asm keeps the compiler from dropping them.
void DosProcess::keyPromptPause() {
    for (uint16_t round = 0; round < 200; ++round)
        for (uint16_t step = 0; step < 1000; ++step) asm volatile("" ::: "memory");
}

// 4Ch: end with exit status AL, int 23h given back first.
void DosProcess::exit(uint8_t status) {
    if (breakVectorTaken_) setVector(0x23, savedBreakVector_);
    Regs r;
    r.ah = 0x4C;
    r.al = status;
    intcall<0x21>(r);
    __builtin_unreachable();
}

// int 20h: the DOS 1 end (CS must be the PSP, as it is in a .COM).
void DosProcess::exitDos1() {
    Regs r;
    intcall<0x20>(r);
    __builtin_unreachable();
}

}  // namespace kestrin::dos
