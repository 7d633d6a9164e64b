#include "platform/dos/dos_keyboard.h"

#include "platform/dos/bios_call.h"
#include "platform/dos/ctrl_break.h"
#include "platform/dos/far_memory.h"

constinit volatile uint8_t dosBreakPending = 0;

namespace kestrin::dos {

// One instruction: the keyboard interrupt cannot change the byte between a
// read and a write.
void clearBreak() {
    asm volatile("movw %w0, %%fs\n\tandb $0x7F, %%fs:0x71"
                 :
                 : "r"(uint16_t{biosDataSegment})
                 : "memory");
    dosBreakPending = 0;
}

// 01h / 11h: ZF clear when a key is waiting. A break that the int 23h
// handler took is a key waiting too.
bool DosKeyboard::keyWaiting(bool enhanced) {
    if (dosBreakPending) return true;
    Regs r;
    r.ah = enhanced ? 0x11 : 0x01;
    intcall<0x16>(r);
    return !r.zero();
}

// 00h / 10h: AH scan code, AL character. The key 0000h is Ctrl-Break: once it
// is read, the flag that came with it must not raise a break of its own.
uint16_t DosKeyboard::readKey(bool enhanced) {
    if (dosBreakPending) {
        clearBreak();
        return 0x0000;
    }
    Regs r;
    r.ah = enhanced ? 0x10 : 0x00;
    intcall<0x16>(r);
    if (r.ax == 0x0000) clearBreak();
    return r.ax;
}

uint8_t DosKeyboard::keyboardStatusByte() {
    return peekByte(biosDataSegment, 0x96);
}

uint8_t DosKeyboard::machineModel() {
    return peekByte(romSegment, 0xFFFE);
}

}  // namespace kestrin::dos
