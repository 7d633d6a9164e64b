// BRKFLAG program [tail]
//
// Runs program under a DOS that acts on Ctrl-Break the way some kernels do,
// which DOSBox does not: on every console call (functions 01h to 0Ch, direct
// console output included) while the BIOS break flag (bit 7 of 0040:0071) is
// set, it discards the type-ahead, shows ^C and calls int 23h, whose own
// handler here ends the program as DOS's does. The flag is set by a key check
// or read that finds the key 0000h, and at the start when a 0000h already
// waits in the BIOS ring (a Ctrl-Break typed ahead).
//
// Afterwards BRKFLAG.LOG in the current directory says:
//   breaks N              int 23h calls made
//   ended by int 23h      or "ended by the program"
//   vectors back          or "vectors left" and the numbers (hex) of those
//                         that differ at the program's 4Ch from before it ran
//                         (22h aside, which DOS sets for the run)
//   keys waiting N        words left in the BIOS ring
// and BRKFLAG ends with the program's exit status.

#include "helper.h"

using namespace kestrin::dos;
using namespace kestrin::dos::test;

extern "C" {
// In brkflag_hook.S.
void brkInt21Hook();
void brkInt16Hook();
void brkDefaultInt23();
extern uint32_t brkOldInt21;
extern uint32_t brkOldInt16;
extern uint8_t brkCalls;
extern uint8_t brkEndedByBreak;
extern uint8_t brkExitSeen;
uint32_t brkVectorsAtExit[256];
}

namespace {

constinit uint32_t vectorsBefore[256] = {};

uint32_t own(void (*entry)()) {
    return static_cast<uint32_t>(ownSegment()) << 16 | nearOffset(reinterpret_cast<void*>(entry));
}

// The BIOS ring: head at 0040:001A, tail at 001C, buffer from [0040:0080] to [0040:0082].
uint16_t nextInRing(uint16_t at) {
    at = static_cast<uint16_t>(at + 2);
    return at >= peekWord(biosDataSegment, 0x82) ? peekWord(biosDataSegment, 0x80) : at;
}

void setBreakFlag(bool on) {
    uint8_t flags = peekByte(biosDataSegment, 0x71);
    pokeByte(biosDataSegment, 0x71, static_cast<uint8_t>(on ? flags | 0x80 : flags & 0x7F));
}

}  // namespace

extern "C" [[noreturn, gnu::regparm(0)]] void dosMain() {
    Words words;
    if (words.count() < 1) {
        writeStdout("usage: BRKFLAG program [tail]\r\n");
        exitWith(1);
    }
    shrinkToSegment();
    uint32_t oldInt23 = getVector(0x23);
    brkOldInt21 = getVector(0x21);
    brkOldInt16 = getVector(0x16);
    setVector(0x23, own(brkDefaultInt23));
    setVector(0x16, own(brkInt16Hook));
    setVector(0x21, own(brkInt21Hook));
    for (int i = 0; i < 256; ++i)
        vectorsBefore[i] = peekWord(0, static_cast<uint16_t>(4 * i)) |
                           static_cast<uint32_t>(peekWord(0, static_cast<uint16_t>(4 * i + 2)))
                               << 16;

    // The flag as the keys in the ring left it (not as an earlier run did).
    bool breakWaiting = false;
    uint16_t tail = peekWord(biosDataSegment, 0x1C);
    for (uint16_t at = peekWord(biosDataSegment, 0x1A); at != tail; at = nextInRing(at))
        breakWaiting = breakWaiting || peekWord(biosDataSegment, at) == 0x0000;
    setBreakFlag(breakWaiting);

    uint16_t status = runProgram(words[0], words.restAfter(0));
    setVector(0x21, brkOldInt21);
    setVector(0x16, brkOldInt16);
    setVector(0x23, oldInt23);

    Report log;
    log.text("breaks ").number(brkCalls).line();
    log.text(brkEndedByBreak ? "ended by int 23h" : "ended by the program").line();
    if (!brkExitSeen) {
        log.text("no exit seen").line();
    } else {
        bool same = true;
        for (int i = 0; i < 256; ++i) {
            // DOS points int 22h at the parent's return for the child's run.
            if (i == 0x22 || brkVectorsAtExit[i] == vectorsBefore[i]) continue;
            if (same) log.text("vectors left");
            same = false;
            log.text(" ").hex(static_cast<uint16_t>(i), 2);
        }
        log.text(same ? "vectors back" : "").line();
    }
    uint16_t waiting = 0;
    tail = peekWord(biosDataSegment, 0x1C);
    for (uint16_t at = peekWord(biosDataSegment, 0x1A); at != tail; at = nextInRing(at)) ++waiting;
    log.text("keys waiting ").number(waiting).line();
    log.writeTo("BRKFLAG.LOG");
    setBreakFlag(false);  // a program that left it set must not spoil the next run
    exitWith(status > 255 ? 1 : static_cast<uint8_t>(status));
}
