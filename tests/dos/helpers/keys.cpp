// KEYS keyfile program [tail]: types the keys of keyfile at the real BIOS
// keyboard path, then runs program (full path with extension) and ends with
// its exit status. Up to 15 keys go into the BIOS ring at 0040:001E at once;
// the rest follow through an int 16h hook that tops the ring up before every
// keyboard call, so every key still comes from the BIOS's own buffer.
//
// The key file is a key string (platform/bios_keys.h), the same notation as
// the sim's keyboard reads, so a key sequence of a unit test runs unchanged
// here. <Pause> goes into the queue as FFFFh: the keys after it arrive only
// once a keyboard call finds the buffer empty (so they are not typed ahead:
// they survive DOS's flush and come at the read after it).

#include "helper.h"
#include "platform/bios_keys.h"

using namespace kestrin::dos;
using namespace kestrin::dos::test;

extern "C" {
// In keys_hook.S.
void keysInt16Hook();
void keysRefillRing();
extern uint16_t keysQueueNext;  // offsets into keysQueue
extern uint16_t keysQueueEnd;
extern uint32_t keysOldInt16;
uint16_t keysQueue[1024];
}

namespace {

constexpr uint16_t pauseMark = 0xFFFF;  // keys_hook.S knows it too

constinit char keyText[4096] = {};

// Parses the key file into keysQueue; false on a name it does not know, and
// on the word FFFFh, which would read as a pause.
bool parseKeys(uint16_t length, uint16_t& count) {
    using kestrin::bios::KeyToken;
    count = 0;
    for (uint16_t i = 0; i < length;) {
        const KeyToken t =
            kestrin::bios::readKeyToken(&keyText[i], static_cast<unsigned>(length - i));
        if (t.kind == KeyToken::unknownName || t.kind == KeyToken::unclosed) return false;
        if (t.kind == KeyToken::key && t.word == pauseMark) return false;
        if (t.kind != KeyToken::lineEnd) {
            if (count == sizeof keysQueue / sizeof keysQueue[0]) return false;
            keysQueue[count++] = t.kind == KeyToken::pause ? pauseMark : t.word;
        }
        i = static_cast<uint16_t>(i + t.length);
    }
    return true;
}

uint16_t readWholeFile(const char* path) {
    Regs r;
    r.ax = 0x3D00;
    r.dx = nearOffset(path);
    intcall<0x21>(r);
    if (r.carry()) return 0xFFFF;
    uint16_t handle = r.ax;
    r = Regs{};
    r.ah = 0x3F;
    r.bx = handle;
    r.cx = sizeof keyText;
    r.dx = nearOffset(keyText);
    intcall<0x21>(r);
    uint16_t n = r.carry() ? 0xFFFF : r.ax;
    r = Regs{};
    r.ah = 0x3E;
    r.bx = handle;
    intcall<0x21>(r);
    return n;
}

}  // namespace

extern "C" [[noreturn, gnu::regparm(0)]] void dosMain() {
    Words words;
    if (words.count() < 2) {
        writeStdout("usage: KEYS keyfile program [tail]\r\n");
        exitWith(1);
    }
    uint16_t length = readWholeFile(words[0]);
    uint16_t count = 0;
    if (length == 0xFFFF || !parseKeys(length, count)) {
        writeStdout("KEYS: cannot read the key file\r\n");
        exitWith(1);
    }
    keysQueueNext = nearOffset(&keysQueue[0]);
    keysQueueEnd = nearOffset(&keysQueue[count]);
    keysRefillRing();
    shrinkToSegment();
    keysOldInt16 = getVector(0x16);
    setVector(0x16, static_cast<uint32_t>(ownSegment()) << 16 |
                        nearOffset(reinterpret_cast<void*>(keysInt16Hook)));
    uint16_t status = runProgram(words[1], words.restAfter(1));
    setVector(0x16, keysOldInt16);
    if (status > 255) {
        writeStdout("KEYS: cannot run the program\r\n");
        exitWith(1);
    }
    exitWith(static_cast<uint8_t>(status));
}
