// The key tables: every character byte and every scan code, and the sim's
// symbolic key strings.

#include <gtest/gtest.h>

#include "platform/sim/sim_keyboard.h"
#include "services/console/keys.h"

namespace kestrin {
namespace {

using A = KeyAction;

TEST(KeyTables, ControlBytes) {
    const A expected[32] = {
        A::type,      A::type,    A::wordLeft,  A::breakEntry, A::type,     A::cut,
        A::wordRight, A::beep,    A::backDelete, A::tab,       A::nothing,  A::home,
        A::beep,      A::endEntry, A::end,      A::type,       A::type,     A::type,
        A::toggleInsert, A::type, A::toggleBar, A::eraseLine,  A::type,     A::type,
        A::type,      A::type,    A::type,      A::eraseLine,  A::right,    A::left,
        A::beep,      A::beep,
    };
    for (int b = 0; b < 32; ++b) {
        const Key k = keys::characterKey(static_cast<uint8_t>(b), KeySource::keyboard);
        EXPECT_EQ(k.action, expected[b]) << b;
        if (k.action == A::type) {
            EXPECT_EQ(k.character, b == 0 ? 254 : b) << b;
        }
    }
}

TEST(KeyTables, PrintableBytesBySource) {
    for (int b = 32; b < 256; ++b) {
        const auto byte = static_cast<uint8_t>(b);
        const Key r = keys::characterKey(byte, KeySource::redirected);
        EXPECT_EQ(r.action, A::type) << b;
        EXPECT_EQ(r.character, byte);
        const bool keyboardDrops = b == 253;
        EXPECT_EQ(keys::characterKey(byte, KeySource::keyboard).action,
                  keyboardDrops ? A::drop : A::type) << b;
        const bool enhancedDrops = b == 253 || b == 224 || b == 240;
        EXPECT_EQ(keys::characterKey(byte, KeySource::enhancedKeyboard).action,
                  enhancedDrops ? A::drop : A::type) << b;
    }
}

TEST(KeyTables, EveryScanCode) {
    auto expected = [](int s) {
        switch (s) {
            case 0x00: return A::breakEntry;  // the key code 0000h
            case 0x47: return A::home;
            case 0x4F: return A::end;
            case 0x4B: return A::left;
            case 0x4D: return A::right;
            case 0x73: return A::wordLeft;
            case 0x74: return A::wordRight;
            case 0x75: return A::cut;
            case 0x52: return A::toggleInsert;
            case 0x53: return A::deleteChar;
            case 0x85: case 0x86: return A::nothing;
            case 0x48: case 0x50: case 0x76: case 0x77: case 0x03: case 0x0F:
            case 0x49: case 0x51: case 0x72: case 0x84: return A::beep;
        }
        if (s >= 0x3B && s <= 0x44) return A::nothing;
        if ((s >= 0x10 && s <= 0x19) || (s >= 0x1E && s <= 0x26) || (s >= 0x2C && s <= 0x32) ||
            (s >= 0x54 && s <= 0x71) || (s >= 0x78 && s <= 0x83) || (s >= 0x87 && s <= 0x8C))
            return A::beep;
        return A::drop;
    };
    for (int s = 0; s < 256; ++s)
        EXPECT_EQ(keys::keyboardKey(static_cast<uint16_t>(s << 8), false).action, expected(s)) << std::hex << s;
}

TEST(KeyTables, KeyboardWords) {
    EXPECT_EQ(keys::keyboardKey(0x0000, false).action, A::breakEntry);   // Ctrl-Break
    EXPECT_EQ(keys::keyboardKey(0x2E03, false).action, A::breakEntry);   // Ctrl-C
    EXPECT_EQ(keys::keyboardKey(0x0300, false).action, A::beep);         // Ctrl-2
    EXPECT_EQ(keys::keyboardKey(0x00E0, true).action, A::drop);          // no character, scan 0
    EXPECT_EQ(keys::keyboardKey(0x47E0, true).action, A::home);          // grey Home
    EXPECT_EQ(keys::keyboardKey(0x53F0, true).action, A::deleteChar);
    EXPECT_EQ(keys::keyboardKey(0x00E0, false).action, A::type);         // alpha, not enhanced
    EXPECT_EQ(keys::keyboardKey(0x00F0, false).character, 240);
    EXPECT_EQ(keys::keyboardKey(0x00FD, false).action, A::drop);
    EXPECT_EQ(keys::keyboardKey(0x0E7F, false).character, 127);          // Ctrl-Backspace types
}

TEST(KeyTables, EndsInsertMode) {
    const A ending[] = {A::endEntry, A::left, A::right, A::wordLeft, A::wordRight, A::home,
                        A::end, A::cut, A::eraseLine, A::nothing, A::breakEntry};
    const A keeping[] = {A::backDelete, A::deleteChar, A::tab, A::toggleBar, A::toggleInsert,
                         A::beep, A::type};
    for (A a : ending) EXPECT_TRUE(keys::endsInsertMode(a)) << int(a);
    for (A a : keeping) EXPECT_FALSE(keys::endsInsertMode(a)) << int(a);
}

TEST(SimKeys, Symbolic) {
    const auto k = sim::keys("Ac<Left><C-Left><Ins>~<Enter><Break><F1><S-F1><C-F12><A-F12><A-q><A-0><C-c><lt><0x00E0>", false);
    const uint16_t expected[] = {0x1E41, 0x2E63, 0x4B00, 0x7300, 0x5200, 0x297E, 0x1C0D, 0x0000,
                                 0x3B00, 0x5400, 0x8A00, 0x8C00, 0x1000, 0x8100, 0x2E03, 0x333C, 0x00E0};
    ASSERT_EQ(k.size(), std::size(expected));
    for (std::size_t i = 0; i < k.size(); ++i) {
        EXPECT_EQ(k[i].code, expected[i]) << i;
        EXPECT_FALSE(k[i].typedAhead);
    }
    EXPECT_THROW(sim::keys("<Nope>", true), std::invalid_argument);
}

TEST(SimKeys, ArrivalAndExhaustion) {
    sim::SimKeyboard kb;
    kb.type("a", true);
    kb.type("b", false);
    EXPECT_TRUE(kb.keyWaiting(false));
    EXPECT_EQ(kb.readKey(false) & 0xFF, 'a');
    EXPECT_FALSE(kb.keyWaiting(false));  // b comes only while the program waits
    EXPECT_FALSE(kb.keyWaiting(false));
    EXPECT_TRUE(kb.keyWaiting(false));
    EXPECT_EQ(kb.readKey(false) & 0xFF, 'b');
    EXPECT_FALSE(kb.keyWaiting(false));
    EXPECT_FALSE(kb.keyWaiting(false));
    EXPECT_THROW(kb.keyWaiting(false), sim::KeysExhausted);
    EXPECT_THROW(kb.readKey(false), sim::KeysExhausted);
}

TEST(SimKeys, DiscardWaitingKeepsKeysStillToCome) {
    sim::SimKeyboard kb;
    kb.type("ab", true);
    kb.type("c", false);
    kb.discardWaiting();
    ASSERT_EQ(kb.keys.size(), 1u);
    EXPECT_EQ(kb.keys.front().code & 0xFF, 'c');
}

}  // namespace
}  // namespace kestrin
