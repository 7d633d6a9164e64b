// KEYS keyfile program [tail]: types the keys of keyfile at the real BIOS
// keyboard path, then runs program (full path with extension) and ends with
// its exit status. Up to 15 keys go into the BIOS ring at 0040:001E at once;
// the rest follow through an int 16h hook that tops the ring up before every
// keyboard call, so every key still comes from the BIOS's own buffer.
//
// The key file: characters stand for themselves (US layout scan codes);
// line ends in the file are ignored; <Name> for the keys below, <hhhh> for a
// raw scan/character word (<0000> is Ctrl-Break), <lt> and <gt> for < and >,
// and <Pause>: the keys after it arrive only once a keyboard call finds the
// buffer empty (so they are not typed ahead: they survive DOS's flush and
// come at the read after it).

#include "helper.h"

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

struct NamedKey {
    const char* name;
    uint16_t key;
};

constexpr NamedKey namedKeys[] = {
    {"Enter", 0x1C0D},   {"Esc", 0x011B},        {"Bksp", 0x0E08},       {"Tab", 0x0F09},
    {"Left", 0x4B00},    {"Right", 0x4D00},      {"Up", 0x4800},         {"Down", 0x5000},
    {"Home", 0x4700},    {"End", 0x4F00},        {"Ins", 0x5200},        {"Del", 0x5300},
    {"PgUp", 0x4900},    {"PgDn", 0x5100},       {"F1", 0x3B00},         {"F2", 0x3C00},
    {"F3", 0x3D00},      {"F4", 0x3E00},         {"F5", 0x3F00},         {"F6", 0x4000},
    {"F7", 0x4100},      {"F8", 0x4200},         {"F9", 0x4300},         {"F10", 0x4400},
    {"Ctrl-Left", 0x7300}, {"Ctrl-Right", 0x7400}, {"Ctrl-End", 0x7500}, {"Ctrl-Home", 0x7700},
    {"Ctrl-C", 0x2E03},  {"Ctrl-Bksp", 0x0E7F},  {"Break", 0x0000},      {"lt", 0x333C},
    {"gt", 0x343E},      {"Pause", 0xFFFF},
};

// Scan codes of the printable characters 32..126 on a US keyboard.
constexpr uint8_t scanOf[95] = {
    0x39, 0x02, 0x28, 0x04, 0x05, 0x06, 0x08, 0x28, 0x0A, 0x0B, 0x09, 0x0D, 0x33, 0x0C, 0x34, 0x35,
    0x0B, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A, 0x27, 0x27, 0x33, 0x0D, 0x34, 0x35,
    0x03, 0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24, 0x25, 0x26, 0x32, 0x31, 0x18,
    0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C, 0x1A, 0x2B, 0x1B, 0x07, 0x0C,
    0x29, 0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24, 0x25, 0x26, 0x32, 0x31, 0x18,
    0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C, 0x1A, 0x2B, 0x1B, 0x29,
};

constinit char keyText[4096] = {};

bool sameName(const char* a, uint16_t length, const char* name) {
    uint16_t i = 0;
    for (; i < length && name[i]; ++i)
        if (a[i] != name[i]) return false;
    return i == length && name[i] == 0;
}

// Parses the key file into keysQueue; false on a token it does not know.
bool parseKeys(uint16_t length, uint16_t& count) {
    count = 0;
    for (uint16_t i = 0; i < length && count < 1024;) {
        char c = keyText[i];
        if (c == 13 || c == 10) {
            ++i;
            continue;
        }
        if (c != '<') {
            uint8_t b = static_cast<uint8_t>(c);
            uint8_t scan = b >= 32 && b < 127 ? scanOf[b - 32] : 0;
            keysQueue[count++] = static_cast<uint16_t>(scan << 8 | b);
            ++i;
            continue;
        }
        uint16_t start = static_cast<uint16_t>(i + 1);
        uint16_t end = start;
        while (end < length && keyText[end] != '>') ++end;
        if (end >= length) return false;
        uint16_t nameLength = static_cast<uint16_t>(end - start);
        bool found = false;
        for (const NamedKey& k : namedKeys)
            if (sameName(&keyText[start], nameLength, k.name)) {
                keysQueue[count++] = k.key;
                found = true;
                break;
            }
        if (!found) {
            const char* after;
            uint16_t raw = parseHex(&keyText[start], &after);
            if (nameLength != 4 || after != &keyText[end]) return false;
            keysQueue[count++] = raw;
        }
        i = static_cast<uint16_t>(end + 1);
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
