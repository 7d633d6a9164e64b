#include "platform/dos/dos_keyboard.h"

#include "platform/dos/bios_call.h"
#include "platform/dos/far_memory.h"

namespace kestrin::dos {

// 01h / 11h: ZF clear when a key is waiting.
bool DosKeyboard::keyWaiting(bool enhanced) {
    Regs r;
    r.ah = enhanced ? 0x11 : 0x01;
    intcall<0x16>(r);
    return !r.zero();
}

// 00h / 10h: AH scan code, AL character.
uint16_t DosKeyboard::readKey(bool enhanced) {
    Regs r;
    r.ah = enhanced ? 0x10 : 0x00;
    intcall<0x16>(r);
    return r.ax;
}

uint8_t DosKeyboard::keyboardStatusByte() { return peekByte(biosDataSegment, 0x96); }

uint8_t DosKeyboard::machineModel() { return peekByte(romSegment, 0xFFFE); }

}  // namespace kestrin::dos
