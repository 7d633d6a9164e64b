#pragma once
// BIOS key words (scan code high, character byte low) as int 16h function 00h
// gives them on a US layout, for whatever has to make them up: the POSIX
// terminal decoder, and the key strings of the tests, which the sim's
// keyboard and the DOS KEYS helper both read. Freestanding, so that the DOS
// helpers can use it.

#include <cstdint>

namespace kestrin::bios {

// The scan codes of the keys that have no character byte of their own, or
// whose scan code a table picks out: one name for each, so that the key
// tables and the tests say which key they mean.
namespace scan {
inline constexpr uint8_t escape = 0x01;
inline constexpr uint8_t ctrl2 = 0x03;
inline constexpr uint8_t backspace = 0x0E;
inline constexpr uint8_t tab = 0x0F;  // Shift-Tab too, with no character
inline constexpr uint8_t enter = 0x1C;
inline constexpr uint8_t f1 = 0x3B;  // F1 to F10 follow on
inline constexpr uint8_t f10 = 0x44;
inline constexpr uint8_t home = 0x47;
inline constexpr uint8_t up = 0x48;
inline constexpr uint8_t pageUp = 0x49;
inline constexpr uint8_t left = 0x4B;
inline constexpr uint8_t right = 0x4D;
inline constexpr uint8_t end = 0x4F;
inline constexpr uint8_t down = 0x50;
inline constexpr uint8_t pageDown = 0x51;
inline constexpr uint8_t insert = 0x52;
inline constexpr uint8_t del = 0x53;
inline constexpr uint8_t shiftF1 = 0x54;  // then Ctrl-F1 at 5Eh, Alt-F1 at 68h
inline constexpr uint8_t ctrlF1 = 0x5E;
inline constexpr uint8_t altF1 = 0x68;
inline constexpr uint8_t altF10 = 0x71;
inline constexpr uint8_t ctrlPrtSc = 0x72;
inline constexpr uint8_t ctrlLeft = 0x73;
inline constexpr uint8_t ctrlRight = 0x74;
inline constexpr uint8_t ctrlEnd = 0x75;
inline constexpr uint8_t ctrlPageDown = 0x76;
inline constexpr uint8_t ctrlHome = 0x77;
inline constexpr uint8_t alt1 = 0x78;  // Alt-1 to Alt-9, then Alt-0
inline constexpr uint8_t alt0 = 0x81;
inline constexpr uint8_t altMinus = 0x82;
inline constexpr uint8_t altEquals = 0x83;
inline constexpr uint8_t ctrlPageUp = 0x84;
inline constexpr uint8_t f11 = 0x85;
inline constexpr uint8_t f12 = 0x86;
inline constexpr uint8_t shiftF11 = 0x87;  // then Ctrl-F11 at 89h, Alt-F11 at 8Bh
inline constexpr uint8_t ctrlF11 = 0x89;
inline constexpr uint8_t altF11 = 0x8B;
inline constexpr uint8_t altF12 = 0x8C;
// Ctrl and Alt with the grey keys: enhanced keyboards only.
inline constexpr uint8_t ctrlUp = 0x8D;
inline constexpr uint8_t ctrlDown = 0x91;
inline constexpr uint8_t ctrlInsert = 0x92;
inline constexpr uint8_t ctrlDel = 0x93;
inline constexpr uint8_t altHome = 0x97;
inline constexpr uint8_t altUp = 0x98;
inline constexpr uint8_t altPageUp = 0x99;
inline constexpr uint8_t altLeft = 0x9B;
inline constexpr uint8_t altRight = 0x9D;
inline constexpr uint8_t altEnd = 0x9F;
inline constexpr uint8_t altDown = 0xA0;
inline constexpr uint8_t altPageDown = 0xA1;
inline constexpr uint8_t altInsert = 0xA2;
inline constexpr uint8_t altDel = 0xA3;
}  // namespace scan

constexpr uint16_t keyWord(uint8_t scan, uint8_t character) {
    return static_cast<uint16_t>(scan << 8 | character);
}

inline constexpr uint16_t ctrlBreak = 0x0000;
inline constexpr uint16_t enter = keyWord(scan::enter, 13);
inline constexpr uint16_t ctrlEnter = keyWord(scan::enter, 10);
inline constexpr uint16_t escape = keyWord(scan::escape, 27);
inline constexpr uint16_t tab = keyWord(scan::tab, 9);
inline constexpr uint16_t shiftTab = keyWord(scan::tab, 0);
inline constexpr uint16_t backspace = keyWord(scan::backspace, 8);
inline constexpr uint16_t ctrlBackspace = keyWord(scan::backspace, 127);
inline constexpr uint16_t ctrl2 = keyWord(scan::ctrl2, 0);
inline constexpr uint16_t ctrlPrtSc = keyWord(scan::ctrlPrtSc, 0);

// The scan code of the key that types a printable ASCII character, 0 for
// any other byte (a character entered by its code has scan 0).
constexpr uint8_t usScanCode(uint8_t ch) {
    constexpr struct {
        const char* plain;
        const char* shifted;
        uint8_t first;
    } rows[] = {
        {"1234567890-=", "!@#$%^&*()_+", 0x02},
        {"qwertyuiop[]", "QWERTYUIOP{}", 0x10},
        {"asdfghjkl;'`", "ASDFGHJKL:\"~", 0x1E},
        {"\\zxcvbnm,./", "|ZXCVBNM<>?", 0x2B},
    };
    if (ch == ' ') return 0x39;
    for (const auto& r : rows)
        for (int i = 0; r.plain[i] != 0; ++i)
            if (r.plain[i] == ch || r.shifted[i] == ch) return static_cast<uint8_t>(r.first + i);
    return 0;
}

// The key word of an ASCII byte typed on its own: Ctrl with a letter keeps
// the letter's scan code.
constexpr uint16_t asciiKey(uint8_t b) {
    switch (b) {
        case 8: return backspace;
        case 9: return tab;
        case 13: return enter;
        case 27: return escape;
        case 28: return keyWord(usScanCode('\\'), 28);  // Ctrl-backslash
        case 29: return keyWord(usScanCode(']'), 29);   // Ctrl-right bracket
        case 30: return keyWord(usScanCode('6'), 30);   // Ctrl-caret (Ctrl-6)
        case 31: return keyWord(usScanCode('-'), 31);   // Ctrl-underscore (Ctrl-minus)
        case 127: return ctrlBackspace;
        default: break;
    }
    if (b >= 1 && b <= 26) return keyWord(usScanCode(static_cast<uint8_t>('a' + b - 1)), b);
    return keyWord(usScanCode(b), b);
}

// Alt with a letter, a digit, minus or equals; 0 when there is no such key.
constexpr uint16_t altKey(uint8_t ch) {
    if (ch >= 'A' && ch <= 'Z') ch = static_cast<uint8_t>(ch | 0x20);
    if (ch >= 'a' && ch <= 'z') return keyWord(usScanCode(ch), 0);
    if (ch >= '1' && ch <= '9') return keyWord(static_cast<uint8_t>(scan::alt1 + ch - '1'), 0);
    if (ch == '0') return keyWord(scan::alt0, 0);
    if (ch == '-') return keyWord(scan::altMinus, 0);
    if (ch == '=') return keyWord(scan::altEquals, 0);
    return 0;
}

// Modifier bits as terminals count them (xterm's parameter minus 1).
enum Modifier : uint8_t { shift = 1, alt = 2, ctrl = 4 };

enum class CursorKey : uint8_t { up, down, left, right, home, end, pageUp, pageDown, insert, del };

// The BIOS gives Alt before Ctrl before Shift; Shift alone changes nothing
// on the grey keys. Ctrl and Alt with some keys exist only on an enhanced
// keyboard: their words are given anyway and the name input drops them.
constexpr uint16_t cursorKey(CursorKey k, uint8_t modifiers) {
    using namespace scan;
    constexpr uint8_t plain[] = {up, down, left, right, home, end, pageUp, pageDown, insert, del};
    constexpr uint8_t ctrled[] = {ctrlUp,  ctrlDown,   ctrlLeft,     ctrlRight,  ctrlHome,
                                  ctrlEnd, ctrlPageUp, ctrlPageDown, ctrlInsert, ctrlDel};
    constexpr uint8_t alted[] = {altUp,  altDown,   altLeft,     altRight,  altHome,
                                 altEnd, altPageUp, altPageDown, altInsert, altDel};
    const auto i = static_cast<unsigned>(k);
    if (modifiers & alt) return keyWord(alted[i], 0);
    if (modifiers & ctrl) return keyWord(ctrled[i], 0);
    return keyWord(plain[i], 0);
}

// F1 to F12, alone or with Shift, Ctrl or Alt.
constexpr uint16_t functionKey(unsigned n, uint8_t modifiers) {
    const unsigned set = (modifiers & alt)     ? 3
                         : (modifiers & ctrl)  ? 2
                         : (modifiers & shift) ? 1
                                               : 0;
    constexpr uint8_t low[] = {scan::f1, scan::shiftF1, scan::ctrlF1, scan::altF1};  // F1 to F10
    constexpr uint8_t high[] = {scan::f11, scan::shiftF11, scan::ctrlF11,
                                scan::altF11};  // F11, F12
    if (n >= 1 && n <= 10) return keyWord(static_cast<uint8_t>(low[set] + n - 1), 0);
    return keyWord(static_cast<uint8_t>(high[set] + n - 11), 0);
}

static_assert(asciiKey('a') == 0x1E61 && asciiKey(3) == 0x2E03);
static_assert(cursorKey(CursorKey::left, ctrl) == 0x7300);
static_assert(functionKey(12, alt) == 0x8C00 && functionKey(1, shift) == 0x5400);

// Key strings: one notation for a sequence of keys, read the same by the
// sim's keyboard and by KEYS under DOSBox, so that a sequence written for the
// one runs unchanged on the other.
//
//   string = (character | line-end | "<" name ">")*
//   character  any byte but "<", CR and LF: that byte with its US-layout
//              scan code (scan 0 for a byte outside printable ASCII)
//   line-end   CR or LF: not a key, so that a long key file can be broken
//              into lines (a raw 000Dh is <0x000D>)
//   name = Enter | Esc | Tab | BS | Break (the word 0000h) | lt | gt
//        | cursor | C-cursor | A-cursor
//        | F1..F12 | S-Fn | C-Fn | A-Fn
//        | S-Tab | C-Enter | C-BS | C-2 | C-PrtSc
//        | C-letter | C-\ | C-] | C-^ | C-_       (letters in either case)
//        | A-letter | A-digit | A-- | A-=
//        | 0xHHHH                                 (any word, 4 hex digits)
//        | Pause
//   cursor = Up | Down | Left | Right | Home | End | PgUp | PgDn | Ins | Del
//
// Pause is not a key: the key after it is not typed ahead but arrives only
// once the program finds no key waiting; where the rest are typed ahead, the
// keys after that one follow at once.

struct KeyToken {
    enum Kind : uint8_t { key, pause, lineEnd, unknownName, unclosed };
    Kind kind = key;
    uint16_t word = 0;
    unsigned length = 0;  // the bytes of the string it spans
};

namespace detail {

constexpr bool sameName(const char* s, unsigned n, const char* name) {
    unsigned i = 0;
    for (; i < n && name[i] != 0; ++i)
        if (s[i] != name[i]) return false;
    return i == n && name[i] == 0;
}

// 0 to 15 for a hex digit, -1 otherwise.
constexpr int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

struct NamedWord {
    const char* name;
    uint16_t word;
};

// clang-format off
inline constexpr NamedWord namedWords[] = {
    {"Enter", enter},       {"Esc", escape},       {"Tab", tab},        {"BS", backspace},
    {"Break", ctrlBreak},   {"lt", asciiKey('<')}, {"gt", asciiKey('>')}, {"S-Tab", shiftTab},
    {"C-Enter", ctrlEnter}, {"C-BS", ctrlBackspace}, {"C-2", ctrl2},    {"C-PrtSc", ctrlPrtSc},
};
// clang-format on

inline constexpr const char* cursorNames[] = {"Up",  "Down", "Left", "Right", "Home",
                                              "End", "PgUp", "PgDn", "Ins",   "Del"};

// F1 to F12 as "F" and the number; 0 for any other name.
constexpr unsigned functionNumber(const char* s, unsigned n) {
    if (n < 2 || n > 3 || s[0] != 'F' || s[1] < '1' || s[1] > '9') return 0;
    if (n == 2) return static_cast<unsigned>(s[1] - '0');
    if (s[1] != '1' || s[2] < '0' || s[2] > '2') return 0;
    return static_cast<unsigned>(10 + s[2] - '0');
}

// The word of a key name, -1 when there is no key of that name.
constexpr int32_t wordOfName(const char* s, unsigned n) {
    for (const NamedWord& k : namedWords)
        if (sameName(s, n, k.name)) return k.word;
    uint8_t modifiers = 0;
    if (n > 2 && s[1] == '-') {
        modifiers = s[0] == 'S' ? shift : s[0] == 'C' ? ctrl : s[0] == 'A' ? alt : 0;
        if (modifiers == 0) return -1;
        s += 2;
        n -= 2;
    }
    if (const unsigned f = functionNumber(s, n)) return functionKey(f, modifiers);
    if (modifiers != shift)  // Shift alone makes no word of its own on the grey keys
        for (unsigned i = 0; i < sizeof cursorNames / sizeof cursorNames[0]; ++i)
            if (sameName(s, n, cursorNames[i]))
                return cursorKey(static_cast<CursorKey>(i), modifiers);
    if (n == 1 && modifiers == ctrl) {
        const uint8_t c = static_cast<uint8_t>(s[0]);
        const uint8_t letter = static_cast<uint8_t>(c | 0x20);
        if ((letter >= 'a' && letter <= 'z') || c == '\\' || c == ']' || c == '^' || c == '_')
            return asciiKey(static_cast<uint8_t>(c & 0x1F));
    }
    if (n == 1 && modifiers == alt) {
        const uint16_t word = altKey(static_cast<uint8_t>(s[0]));
        return word != 0 ? word : -1;
    }
    if (modifiers == 0 && n == 6 && s[0] == '0' && s[1] == 'x') {
        int32_t value = 0;
        for (unsigned i = 2; i < 6; ++i) {
            const int d = hexDigit(s[i]);
            if (d < 0) return -1;
            value = value << 4 | d;
        }
        return value;
    }
    return -1;
}

}  // namespace detail

// The token at the start of s (size > 0 bytes).
constexpr KeyToken readKeyToken(const char* s, unsigned size) {
    const uint8_t c = static_cast<uint8_t>(s[0]);
    if (c == 13 || c == 10) return KeyToken{KeyToken::lineEnd, 0, 1};
    if (c != '<') return KeyToken{KeyToken::key, keyWord(usScanCode(c), c), 1};
    // The name has at least one byte: "<>>" is the name ">", not a key.
    unsigned close = 2;
    while (close < size && s[close] != '>') ++close;
    if (close >= size) return KeyToken{KeyToken::unclosed, 0, size};
    const unsigned n = close - 1;
    if (detail::sameName(s + 1, n, "Pause")) return KeyToken{KeyToken::pause, 0, close + 1};
    const int32_t word = detail::wordOfName(s + 1, n);
    if (word < 0) return KeyToken{KeyToken::unknownName, 0, close + 1};
    return KeyToken{KeyToken::key, static_cast<uint16_t>(word), close + 1};
}

namespace detail {

// The word of a string of exactly one key; FFFFh for anything else.
constexpr uint16_t keyOf(const char* keyString) {
    unsigned size = 0;
    while (keyString[size] != 0) ++size;
    const KeyToken t = readKeyToken(keyString, size);
    return t.kind == KeyToken::key && t.length == size ? t.word : 0xFFFF;
}

}  // namespace detail

static_assert(detail::keyOf("<C-Left>") == 0x7300 && detail::keyOf("<C-c>") == 0x2E03);
static_assert(detail::keyOf("<A-F12>") == 0x8C00 && detail::keyOf("<Break>") == 0x0000);
static_assert(detail::keyOf("<0x00E0>") == 0x00E0 && detail::keyOf("a") == 0x1E61);
static_assert(detail::keyOf("<S-Left>") == 0xFFFF && detail::keyOf("<C-@>") == 0xFFFF);

}  // namespace kestrin::bios
