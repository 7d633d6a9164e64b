#include "platform/dos/dos_stdio.h"

#include "platform/dos/bios_call.h"
#include "platform/dos/ctrl_break.h"
#include "platform/dos/dos_files.h"
#include "platform/dos/far_memory.h"

namespace kestrin::dos {

// 3Fh on handle 0, one byte. Through fileCall: redirected input is a file,
// and a critical error on it must not be lost.
DosResult DosStdio::readInputByte(uint8_t& byte) {
    Regs r;
    r.ah = 0x3F;
    r.bx = 0;
    r.cx = 1;
    r.dx = nearOffset(&byte);
    return fileCall(r);
}

// 40h on handle 1.
DosResult DosStdio::writeOutput(const void* bytes, uint16_t count) {
    Regs r;
    r.ah = 0x40;
    r.bx = 1;
    r.cx = count;
    r.dx = nearOffset(bytes);
    return fileCall(r);
}

// 4400h: device information in DX.
DosResult DosStdio::deviceInformation(uint16_t handle) {
    Regs r;
    r.ax = 0x4400;
    r.bx = handle;
    intcall<0x21>(r);
    return r.carry() ? DosResult::failed(r.ax) : DosResult::success(r.dx);
}

// 06h: direct console output of DL (255 would read a key instead).
void DosStdio::directOutput(uint8_t byte) {
    if (byte == 0xFF) return;
    Regs r;
    r.ah = 0x06;
    r.dl = byte;
    intcall<0x21>(r);
}

// 0C00h: flush the keyboard buffer, no read. 0Ch flushes standard input,
// and with handle 0 not the console some DOSes (DOSBox: any file) keep
// reading it for good; then the BIOS ring is emptied directly (head = tail,
// 0040:001A and 001C), as DOSBox's own flush does. A break among the
// discarded keys goes with them.
void DosStdio::flushKeyboard() {
    constexpr uint16_t consoleInput = 0x0081;  // character device, console input
    DosResult input = deviceInformation(0);
    if (input.ok() && (input.value & consoleInput) == consoleInput) {
        Regs r;
        r.ax = 0x0C00;
        intcall<0x21>(r);
    } else {
        // The BIOS keyboard ring is empty when its head equals its tail.
        constexpr uint16_t ringHead = 0x1A, ringTail = 0x1C;
        pokeWord(biosDataSegment, ringHead, peekWord(biosDataSegment, ringTail));
    }
    clearBreak();
}

// 0C07h: flush, then direct console input without echo or Ctrl-C check.
// A Ctrl-Break pressed during the pause or as the answer sets the flag, and
// the line end after the prompt must not turn it into a break.
uint8_t DosStdio::flushAndReadKey() {
    clearBreak();
    Regs r;
    r.ax = 0x0C07;
    intcall<0x21>(r);
    clearBreak();
    return r.al;
}

}  // namespace kestrin::dos
