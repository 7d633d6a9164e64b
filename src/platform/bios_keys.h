#pragma once
// BIOS key words (scan code high, character byte low) as int 16h function 00h
// gives them on a US layout, for the platforms that have to make them up: the
// POSIX terminal decoder and the sim's symbolic key strings.

#include <cstdint>

namespace kestrin::bios {

constexpr uint16_t keyWord(uint8_t scan, uint8_t character) {
    return static_cast<uint16_t>(scan << 8 | character);
}

inline constexpr uint16_t ctrlBreak = 0x0000;
inline constexpr uint16_t enter = 0x1C0D;
inline constexpr uint16_t ctrlEnter = 0x1C0A;
inline constexpr uint16_t escape = 0x011B;
inline constexpr uint16_t tab = 0x0F09;
inline constexpr uint16_t shiftTab = 0x0F00;
inline constexpr uint16_t backspace = 0x0E08;
inline constexpr uint16_t ctrlBackspace = 0x0E7F;
inline constexpr uint16_t ctrl2 = 0x0300;
inline constexpr uint16_t ctrlPrtSc = 0x7200;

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
        case 28: return keyWord(0x2B, 28);  // Ctrl-backslash
        case 29: return keyWord(0x1B, 29);  // Ctrl-right bracket
        case 30: return keyWord(0x07, 30);  // Ctrl-caret (Ctrl-6)
        case 31: return keyWord(0x0C, 31);  // Ctrl-underscore (Ctrl-minus)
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
    if (ch >= '1' && ch <= '9') return keyWord(static_cast<uint8_t>(0x78 + ch - '1'), 0);
    if (ch == '0') return 0x8100;
    if (ch == '-') return 0x8200;
    if (ch == '=') return 0x8300;
    return 0;
}

// Modifier bits as terminals count them (xterm's parameter minus 1).
enum Modifier : uint8_t { shift = 1, alt = 2, ctrl = 4 };

enum class CursorKey : uint8_t { up, down, left, right, home, end, pageUp, pageDown, insert, del };

// The BIOS gives Alt before Ctrl before Shift; Shift alone changes nothing
// on the grey keys. Ctrl and Alt with some keys exist only on an enhanced
// keyboard: their words are given anyway and the name input drops them.
constexpr uint16_t cursorKey(CursorKey k, uint8_t modifiers) {
    constexpr uint8_t plain[] = {0x48, 0x50, 0x4B, 0x4D, 0x47, 0x4F, 0x49, 0x51, 0x52, 0x53};
    constexpr uint8_t ctrled[] = {0x8D, 0x91, 0x73, 0x74, 0x77, 0x75, 0x84, 0x76, 0x92, 0x93};
    constexpr uint8_t alted[] = {0x98, 0xA0, 0x9B, 0x9D, 0x97, 0x9F, 0x99, 0xA1, 0xA2, 0xA3};
    const auto i = static_cast<unsigned>(k);
    if (modifiers & alt) return keyWord(alted[i], 0);
    if (modifiers & ctrl) return keyWord(ctrled[i], 0);
    return keyWord(plain[i], 0);
}

// F1 to F12, alone or with Shift, Ctrl or Alt.
constexpr uint16_t functionKey(unsigned n, uint8_t modifiers) {
    const unsigned set = (modifiers & alt) ? 3 : (modifiers & ctrl) ? 2 : (modifiers & shift) ? 1 : 0;
    constexpr uint8_t low[] = {0x3B, 0x54, 0x5E, 0x68};   // F1 to F10
    constexpr uint8_t high[] = {0x85, 0x87, 0x89, 0x8B};  // F11, F12
    if (n >= 1 && n <= 10) return keyWord(static_cast<uint8_t>(low[set] + n - 1), 0);
    return keyWord(static_cast<uint8_t>(high[set] + n - 11), 0);
}

static_assert(asciiKey('a') == 0x1E61 && asciiKey(3) == 0x2E03);
static_assert(cursorKey(CursorKey::left, ctrl) == 0x7300);
static_assert(functionKey(12, alt) == 0x8C00 && functionKey(1, shift) == 0x5400);

}  // namespace kestrin::bios
