// CRIT24 fn:nth:code:flags[:attribute[:extended]] program [tail]
//
// Raises DOS's critical-error interrupt the way DOS does, since DOSBox never
// does: an int 21h hook waits for the nth call of function fn (AH, hex),
// and instead of passing it to DOS builds DOS's frame (the caller's AX BX CX
// DX SI DI BP DS ES above the caller's int 21h return) and issues int 24h
// with AH = flags, AL = drive C, DI = code, BP:SI = a device header whose
// attribute word is attribute (bit 15: character device). While that error
// stands, function 59h answers extended (when given). The handler's answer
// is carried out as DOS would: fail (3) returns carry and AX = 53h, ignore
// (0) returns success, retry (1) passes the call to DOS, abort (2) ends the
// program. Afterwards CRIT24.LOG in the current directory tells what
// happened: "not raised", "answer N", or "unwound, then XXh" (the handler
// left DOS without answering, by the return of the program's int 21h, and
// XXh is the function of the program's next int 21h call, which must take
// DOS out of its critical-error state: one above 0Ch and not one that DOS
// lets a handler make, 30h or 59h).

#include "helper.h"

using namespace kestrin::dos;
using namespace kestrin::dos::test;

extern "C" {
// In crit24_hook.S.
void critInt21Hook();
extern uint8_t critFunction;
extern uint16_t critCountdown;
extern uint16_t critCode;
extern uint8_t critFlags;
extern uint16_t critDeviceAttribute;
extern uint16_t critExtended;
extern uint8_t critRaised;
extern uint8_t critReturned;
extern uint8_t critAnswer;
extern uint8_t critUnwound;
extern uint8_t critAfterSeen;
extern uint8_t critAfterUnwind;
extern uint32_t critOldInt21;
}

extern "C" [[noreturn, gnu::regparm(0)]] void dosMain() {
    Words words;
    if (words.count() < 2) {
        writeStdout("usage: CRIT24 fn:nth:code:flags[:attribute[:extended]] program [tail]\r\n");
        exitWith(1);
    }
    const char* p = words[0];
    uint16_t fields[6] = {0, 1, 0, 0, 0, 0};
    for (int i = 0; i < 6 && *p; ++i) {
        fields[i] = parseHex(p, &p);
        if (*p == ':') ++p;
    }
    critFunction = static_cast<uint8_t>(fields[0]);
    critCountdown = fields[1] ? fields[1] : 1;
    critCode = fields[2];
    critFlags = static_cast<uint8_t>(fields[3]);
    critDeviceAttribute = fields[4];
    critExtended = fields[5];

    shrinkToSegment();
    critOldInt21 = getVector(0x21);
    setVector(0x21, static_cast<uint32_t>(ownSegment()) << 16 |
                        nearOffset(reinterpret_cast<void*>(critInt21Hook)));
    uint16_t status = runProgram(words[1], words.restAfter(1));
    setVector(0x21, critOldInt21);

    Report log;
    if (!critRaised)
        log.text("not raised");
    else if (critReturned)
        log.text("answer ").number(critAnswer);
    else if (!critUnwound)
        log.text("no answer and no return");
    else if (!critAfterSeen)
        log.text("unwound, then no call");
    else
        log.text("unwound, then ").hex(critAfterUnwind, 2).text("h");
    log.line();
    log.writeTo("CRIT24.LOG");
    exitWith(status > 255 ? 1 : static_cast<uint8_t>(status));
}
