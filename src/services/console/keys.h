#pragma once
// The name input's key tables: what a character byte (table A) or a scan code
// (table B) does, and which editing actions end insert mode (table C). All
// three platforms deliver BIOS key words (scan code high, character byte
// low), so these tables are the only place a key gets its meaning.

#include <array>
#include <cstdint>

namespace kestrin {

// One verb per thing a key can do in the line editor.
enum class KeyAction : uint8_t {
    type,          // the key's character joins the pending group
    endEntry,
    backDelete,
    deleteChar,
    left,
    right,
    wordLeft,
    wordRight,
    home,
    end,
    cut,
    eraseLine,
    toggleInsert,
    tab,
    toggleBar,
    nothing,
    breakEntry,
    beep,
    drop,          // as if no key had come
};

struct Key {
    KeyAction action = KeyAction::drop;
    uint8_t character = 0;  // the byte typed, for KeyAction::type
};

// Where a byte came from: a few character bytes mean something else from
// redirected input than from the keyboard.
enum class KeySource : uint8_t { redirected, keyboard, enhancedKeyboard };

namespace keys {

// Table A for the control bytes 0 to 31; every byte from 32 up is typed,
// apart from the exceptions in characterKey below.
inline constexpr std::array<Key, 32> controlBytes = {{
    {KeyAction::type, 254},  // 0: only from redirected input
    {KeyAction::type, 1},    // Ctrl-A
    {KeyAction::wordLeft, 0},    // Ctrl-B
    {KeyAction::breakEntry, 0},  // Ctrl-C
    {KeyAction::type, 4},    // Ctrl-D
    {KeyAction::cut, 0},     // Ctrl-E
    {KeyAction::wordRight, 0},   // Ctrl-F
    {KeyAction::beep, 0},    // Ctrl-G
    {KeyAction::backDelete, 0},  // Backspace, Ctrl-H
    {KeyAction::tab, 0},     // Tab, Ctrl-I
    {KeyAction::nothing, 0},     // Ctrl-J, Ctrl-Enter
    {KeyAction::home, 0},    // Ctrl-K
    {KeyAction::beep, 0},    // Ctrl-L
    {KeyAction::endEntry, 0},    // Enter, Ctrl-M
    {KeyAction::end, 0},     // Ctrl-N
    {KeyAction::type, 15},   // Ctrl-O
    {KeyAction::type, 16},   // Ctrl-P
    {KeyAction::type, 17},   // Ctrl-Q
    {KeyAction::toggleInsert, 0},  // Ctrl-R
    {KeyAction::type, 19},   // Ctrl-S
    {KeyAction::toggleBar, 0},   // Ctrl-T
    {KeyAction::eraseLine, 0},   // Ctrl-U
    {KeyAction::type, 22},   // Ctrl-V
    {KeyAction::type, 23},   // Ctrl-W
    {KeyAction::type, 24},   // Ctrl-X
    {KeyAction::type, 25},   // Ctrl-Y
    {KeyAction::type, 26},   // Ctrl-Z
    {KeyAction::eraseLine, 0},   // Esc
    {KeyAction::right, 0},   // Ctrl-backslash
    {KeyAction::left, 0},    // Ctrl-right bracket
    {KeyAction::beep, 0},    // Ctrl-caret
    {KeyAction::beep, 0},    // Ctrl-underscore
}};

// Table B: keys without a character byte, as ranges of scan codes.
struct ScanRange {
    uint8_t first;
    uint8_t last;
    KeyAction action;
};

inline constexpr std::array<ScanRange, 26> scanCodes = {{
    {0x47, 0x47, KeyAction::home},
    {0x4F, 0x4F, KeyAction::end},
    {0x4B, 0x4B, KeyAction::left},
    {0x4D, 0x4D, KeyAction::right},
    {0x73, 0x73, KeyAction::wordLeft},    // Ctrl-Left
    {0x74, 0x74, KeyAction::wordRight},   // Ctrl-Right
    {0x75, 0x75, KeyAction::cut},         // Ctrl-End
    {0x52, 0x52, KeyAction::toggleInsert},  // Ins
    {0x53, 0x53, KeyAction::deleteChar},  // Del
    {0x3B, 0x44, KeyAction::nothing},     // F1 to F10
    {0x85, 0x86, KeyAction::nothing},     // F11, F12
    {0x48, 0x48, KeyAction::beep},        // Up
    {0x50, 0x50, KeyAction::beep},        // Down
    {0x76, 0x77, KeyAction::beep},        // Ctrl-PgDn, Ctrl-Home
    {0x03, 0x03, KeyAction::beep},        // Ctrl-2
    {0x0F, 0x0F, KeyAction::beep},        // Shift-Tab
    {0x49, 0x49, KeyAction::beep},        // PgUp
    {0x51, 0x51, KeyAction::beep},        // PgDn
    {0x72, 0x72, KeyAction::beep},        // Ctrl-PrtSc
    {0x84, 0x84, KeyAction::beep},        // Ctrl-PgUp
    {0x10, 0x19, KeyAction::beep},        // Alt with Q to P
    {0x1E, 0x26, KeyAction::beep},        // Alt with A to L
    {0x2C, 0x32, KeyAction::beep},        // Alt with Z to M
    {0x54, 0x71, KeyAction::beep},        // F1 to F10 with Shift, Ctrl or Alt
    {0x78, 0x83, KeyAction::beep},        // Alt-1 to Alt-0, Alt-minus, Alt-equals
    {0x87, 0x8C, KeyAction::beep},        // F11 and F12 with Shift, Ctrl or Alt
}};

// Table C: whether an action switches insert mode off before it acts.
constexpr bool endsInsertMode(KeyAction a) {
    switch (a) {
        case KeyAction::endEntry:
        case KeyAction::left:
        case KeyAction::right:
        case KeyAction::wordLeft:
        case KeyAction::wordRight:
        case KeyAction::home:
        case KeyAction::end:
        case KeyAction::cut:
        case KeyAction::eraseLine:
        case KeyAction::nothing:
        case KeyAction::breakEntry:
            return true;
        default:
            return false;
    }
}

constexpr Key characterKey(uint8_t byte, KeySource source) {
    if (byte < 32) return controlBytes[byte];
    if (source != KeySource::redirected && byte == 253) return Key{};
    if (source == KeySource::enhancedKeyboard && (byte == 224 || byte == 240)) return Key{};
    return Key{KeyAction::type, byte};
}

constexpr Key scanKey(uint8_t scan) {
    for (const ScanRange& r : scanCodes)
        if (scan >= r.first && scan <= r.last) return Key{r.action, 0};
    return Key{};
}

// A BIOS key word as read from the keyboard.
constexpr Key keyboardKey(uint16_t code, bool enhanced) {
    if (code == 0) return Key{KeyAction::breakEntry, 0};  // Ctrl-Break
    const uint8_t character = static_cast<uint8_t>(code & 0xFF);
    const uint8_t scan = static_cast<uint8_t>(code >> 8);
    // The enhanced BIOS marks the grey keys with E0h (and F0h): no character.
    if (character == 0 || (enhanced && (character == 0xE0 || character == 0xF0)))
        return scanKey(scan);
    return characterKey(character, enhanced ? KeySource::enhancedKeyboard : KeySource::keyboard);
}

static_assert(keyboardKey(0x4B00, false).action == KeyAction::left);
static_assert(keyboardKey(0x4BE0, true).action == KeyAction::left);
static_assert(keyboardKey(0x0300, false).action == KeyAction::beep);  // Ctrl-2, not a break
static_assert(characterKey(0, KeySource::redirected).character == 254);
static_assert(characterKey(253, KeySource::keyboard).action == KeyAction::drop);

}  // namespace keys
}  // namespace kestrin
