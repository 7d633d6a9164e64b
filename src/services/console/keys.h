#pragma once
// The name input's key tables: what each control byte does, what each scan
// code of a key without a character byte does, and which editing actions end
// insert mode. All three platforms deliver BIOS key words (scan code high,
// character byte low), so these tables are the only place a key gets its
// meaning.

#include <array>
#include <cstddef>
#include <cstdint>

#include "platform/bios_keys.h"

namespace kestrin {

// One verb per thing a key can do in the line editor.
enum class KeyAction : uint8_t {
    type,  // the key's character joins the pending group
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
    drop,  // as if no key had come; stays last, since keyActionCount counts to it
};
inline constexpr std::size_t keyActionCount = static_cast<std::size_t>(KeyAction::drop) + 1;

struct Key {
    KeyAction action = KeyAction::drop;
    uint8_t character = 0;  // the byte typed, for KeyAction::type
};

// Where a byte came from: a few character bytes mean something else from
// redirected input than from the keyboard.
enum class KeySource : uint8_t { redirected, keyboard, enhancedKeyboard };

namespace keys {

// What each control byte, 0 to 31, does; every byte from 32 up is typed,
// apart from the exceptions in characterKey below. A byte that is typed stands
// for itself, but for 0.
// clang-format off
inline constexpr std::array<KeyAction, 32> controlByteActions = {{
    KeyAction::type,          // 0: only from redirected input, typed as 254
    KeyAction::type,          // Ctrl-A
    KeyAction::wordLeft,      // Ctrl-B
    KeyAction::breakEntry,    // Ctrl-C
    KeyAction::type,          // Ctrl-D
    KeyAction::cut,           // Ctrl-E
    KeyAction::wordRight,     // Ctrl-F
    KeyAction::beep,          // Ctrl-G
    KeyAction::backDelete,    // Backspace, Ctrl-H
    KeyAction::tab,           // Tab, Ctrl-I
    KeyAction::nothing,       // Ctrl-J, Ctrl-Enter
    KeyAction::home,          // Ctrl-K
    KeyAction::beep,          // Ctrl-L
    KeyAction::endEntry,      // Enter, Ctrl-M
    KeyAction::end,           // Ctrl-N
    KeyAction::type,          // Ctrl-O
    KeyAction::type,          // Ctrl-P
    KeyAction::type,          // Ctrl-Q
    KeyAction::toggleInsert,  // Ctrl-R
    KeyAction::type,          // Ctrl-S
    KeyAction::toggleBar,     // Ctrl-T
    KeyAction::eraseLine,     // Ctrl-U
    KeyAction::type,          // Ctrl-V
    KeyAction::type,          // Ctrl-W
    KeyAction::type,          // Ctrl-X
    KeyAction::type,          // Ctrl-Y
    KeyAction::type,          // Ctrl-Z
    KeyAction::eraseLine,     // Esc
    KeyAction::right,         // Ctrl-backslash
    KeyAction::left,          // Ctrl-right bracket
    KeyAction::beep,          // Ctrl-caret
    KeyAction::beep,          // Ctrl-underscore
}};
// clang-format on

// What the keys without a character byte do, by ranges of their scan codes.
struct ScanRange {
    uint8_t first;
    uint8_t last;
    KeyAction action;
};

// clang-format off
inline constexpr std::array<ScanRange, 26> scanCodeActions = [] {
    using namespace bios::scan;
    using bios::usScanCode;
    return std::array<ScanRange, 26>{{
        {home, home, KeyAction::home},
        {end, end, KeyAction::end},
        {left, left, KeyAction::left},
        {right, right, KeyAction::right},
        {ctrlLeft, ctrlLeft, KeyAction::wordLeft},
        {ctrlRight, ctrlRight, KeyAction::wordRight},
        {ctrlEnd, ctrlEnd, KeyAction::cut},
        {insert, insert, KeyAction::toggleInsert},
        {del, del, KeyAction::deleteChar},
        {f1, f10, KeyAction::nothing},
        {f11, f12, KeyAction::nothing},
        {up, up, KeyAction::beep},
        {down, down, KeyAction::beep},
        {ctrlPageDown, ctrlHome, KeyAction::beep},
        {ctrl2, ctrl2, KeyAction::beep},
        {tab, tab, KeyAction::beep},                              // Shift-Tab
        {pageUp, pageUp, KeyAction::beep},
        {pageDown, pageDown, KeyAction::beep},
        {ctrlPrtSc, ctrlPrtSc, KeyAction::beep},
        {ctrlPageUp, ctrlPageUp, KeyAction::beep},
        {usScanCode('q'), usScanCode('p'), KeyAction::beep},      // Alt with Q to P
        {usScanCode('a'), usScanCode('l'), KeyAction::beep},      // Alt with A to L
        {usScanCode('z'), usScanCode('m'), KeyAction::beep},      // Alt with Z to M
        {shiftF1, altF10, KeyAction::beep},                       // F1 to F10 with Shift, Ctrl or Alt
        {alt1, altEquals, KeyAction::beep},                       // Alt-1 to Alt-0, Alt-minus, Alt-equals
        {shiftF11, altF12, KeyAction::beep},                      // F11 and F12 with Shift, Ctrl or Alt
    }};
}();
// clang-format on

// Whether an action switches insert mode off before it acts.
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
        case KeyAction::breakEntry: return true;
        case KeyAction::type:
        case KeyAction::backDelete:
        case KeyAction::deleteChar:
        case KeyAction::toggleInsert:
        case KeyAction::tab:
        case KeyAction::toggleBar:
        case KeyAction::beep:
        case KeyAction::drop: return false;
    }
    return false;
}

constexpr Key characterKey(uint8_t byte, KeySource source) {
    if (byte < 32) return Key{controlByteActions[byte], byte == 0 ? uint8_t{254} : byte};
    if (source != KeySource::redirected && byte == 253) return Key{};
    if (source == KeySource::enhancedKeyboard && (byte == 224 || byte == 240)) return Key{};
    return Key{KeyAction::type, byte};
}

constexpr Key scanKey(uint8_t scan) {
    for (const ScanRange& r : scanCodeActions)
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

static_assert(keyboardKey(bios::keyWord(bios::scan::left, 0), false).action == KeyAction::left);
static_assert(keyboardKey(bios::keyWord(bios::scan::left, 0xE0), true).action == KeyAction::left);
static_assert(keyboardKey(bios::ctrl2, false).action == KeyAction::beep);  // not a break
static_assert(characterKey(0, KeySource::redirected).character == 254);
static_assert(characterKey(253, KeySource::keyboard).action == KeyAction::drop);

}  // namespace keys
}  // namespace kestrin
