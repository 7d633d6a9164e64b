// The key tables: every character byte and every scan code; and the key
// strings that the sim's keyboard and the DOS KEYS helper both read.

#include <gtest/gtest.h>
#include <strings.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "../support/host_files.h"
#include "../support/key_action_print.h"
#include "main/sim_main.h"
#include "platform/sim/sim_keyboard.h"
#include "services/console/keys.h"

namespace kestrin {
namespace {

namespace fs = std::filesystem;

using test::readWholeFile;

using A = KeyAction;

// Each action has a name of its own, which a failing check shows.
TEST(KeyTables, EachActionHasItsOwnName) {
    // A name already in the set makes insert return false in its second member, so two actions
    // that share a name fail at the later one.
    std::set<std::string_view> seen;
    for (std::size_t i = 0; i < keyActionCount; ++i) {
        const std::string_view name = keyActionName(static_cast<KeyAction>(i));
        EXPECT_FALSE(name.empty()) << i;
        EXPECT_TRUE(seen.insert(name).second) << name;
    }
    // Goes through gtest's own printing, because that is what a failed EXPECT_EQ on two actions
    // shows.
    EXPECT_EQ(testing::PrintToString(A::backDelete), "KeyAction::backDelete");
}

// What each key does on a keyboard that is not enhanced, the keys named as
// the tests' key strings name them.
TEST(KeyTables, WhatEachKeyDoes) {
    // Each string must stand for exactly one key. Pairs such as <BS> and <C-h>, or <Tab> and
    // <C-i>, are both listed so that the two spellings of one action cannot drift apart.
    const struct {
        const char* key;
        A action;
    } cases[] = {
        // Keys with a control byte.
        {"<C-a>", A::type},
        {"<C-b>", A::wordLeft},
        {"<C-c>", A::breakEntry},
        {"<C-d>", A::type},
        {"<C-e>", A::cut},
        {"<C-f>", A::wordRight},
        {"<C-g>", A::beep},
        {"<BS>", A::backDelete},
        {"<C-h>", A::backDelete},
        {"<Tab>", A::tab},
        {"<C-i>", A::tab},
        {"<C-j>", A::nothing},
        {"<C-Enter>", A::nothing},
        {"<C-k>", A::home},
        {"<C-l>", A::beep},
        {"<Enter>", A::endEntry},
        {"<C-m>", A::endEntry},
        {"<C-n>", A::end},
        {"<C-o>", A::type},
        {"<C-p>", A::type},
        {"<C-q>", A::type},
        {"<C-r>", A::toggleInsert},
        {"<C-s>", A::type},
        {"<C-t>", A::toggleBar},
        {"<C-u>", A::eraseLine},
        {"<C-v>", A::type},
        {"<C-w>", A::type},
        {"<C-x>", A::type},
        {"<C-y>", A::type},
        {"<C-z>", A::type},
        {"<Esc>", A::eraseLine},
        {"<C-\\>", A::right},
        {"<C-]>", A::left},
        {"<C-^>", A::beep},
        {"<C-_>", A::beep},
        {"<C-BS>", A::type},
        {"a", A::type},
        {" ", A::type},
        {"<0x00FF>", A::type},
        // Keys without one.
        {"<Break>", A::breakEntry},
        {"<Home>", A::home},
        {"<End>", A::end},
        {"<Left>", A::left},
        {"<Right>", A::right},
        {"<C-Left>", A::wordLeft},
        {"<C-Right>", A::wordRight},
        {"<C-End>", A::cut},
        {"<Ins>", A::toggleInsert},
        {"<Del>", A::deleteChar},
        {"<F1>", A::nothing},
        {"<F5>", A::nothing},
        {"<F10>", A::nothing},
        {"<F11>", A::nothing},
        {"<F12>", A::nothing},
        {"<Up>", A::beep},
        {"<Down>", A::beep},
        {"<PgUp>", A::beep},
        {"<PgDn>", A::beep},
        {"<C-PgUp>", A::beep},
        {"<C-PgDn>", A::beep},
        {"<C-Home>", A::beep},
        {"<C-2>", A::beep},
        {"<S-Tab>", A::beep},
        {"<C-PrtSc>", A::beep},
        {"<A-q>", A::beep},
        {"<A-p>", A::beep},
        {"<A-a>", A::beep},
        {"<A-l>", A::beep},
        {"<A-z>", A::beep},
        {"<A-m>", A::beep},
        {"<S-F1>", A::beep},
        {"<S-F10>", A::beep},
        {"<C-F1>", A::beep},
        {"<C-F10>", A::beep},
        {"<A-F1>", A::beep},
        {"<A-F10>", A::beep},
        {"<A-1>", A::beep},
        {"<A-9>", A::beep},
        {"<A-0>", A::beep},
        {"<A-->", A::beep},
        {"<A-=>", A::beep},
        {"<S-F11>", A::beep},
        {"<C-F11>", A::beep},
        {"<A-F11>", A::beep},
        {"<S-F12>", A::beep},
        {"<C-F12>", A::beep},
        {"<A-F12>", A::beep},
        // Ctrl and Alt with the grey keys, which only an enhanced keyboard
        // has, and words of no key: as if no key had come.
        {"<C-Up>", A::drop},
        {"<C-Down>", A::drop},
        {"<C-Ins>", A::drop},
        {"<C-Del>", A::drop},
        {"<A-Up>", A::drop},
        {"<A-Down>", A::drop},
        {"<A-Left>", A::drop},
        {"<A-Right>", A::drop},
        {"<A-Home>", A::drop},
        {"<A-End>", A::drop},
        {"<A-PgUp>", A::drop},
        {"<A-PgDn>", A::drop},
        {"<A-Ins>", A::drop},
        {"<A-Del>", A::drop},
        {"<0x0100>", A::drop},
        {"<0x1A00>", A::drop},
        {"<0x2700>", A::drop},
        {"<0x3300>", A::drop},
        {"<0x3A00>", A::drop},
        {"<0x4A00>", A::drop},
        {"<0x4E00>", A::drop},
        {"<0xFF00>", A::drop},
        {"<0x00FD>", A::drop},
    };
    for (const auto& c : cases) {
        // The false marks the keys as not typed ahead, which makes no difference here since just
        // the code is used.
        const auto typed = sim::keys(c.key, false);
        // This has to be an ASSERT: the next line reads typed[0], which does not exist if the
        // string gave no key.
        ASSERT_EQ(typed.size(), 1u) << c.key;
        // The false here means a keyboard that is not enhanced. The word has the scan code in its
        // high byte and the character in its low byte.
        const Key k = keys::keyboardKey(typed[0].code, false);
        EXPECT_EQ(k.action, c.action) << c.key;
        // The character is compared for typing keys alone. For "a" the word is 0x1E61, so the
        // character must be 0x61.
        if (k.action == A::type) {
            EXPECT_EQ(k.character, typed[0].code & 0xFF) << c.key;
        }
    }
}

// The same byte can act differently by source. Redirected input types each byte from 32 up, a
// plain keyboard drops 253, and an enhanced one drops 224 and 240 as well, since there those two
// low bytes mark extended keys. Control bytes below 32 are left out because they have actions of
// their own.
TEST(KeyTables, PrintableBytesBySource) {
    // The counter is an int because a uint8_t would wrap from 255 to 0 and the loop would never
    // end.
    for (int b = 32; b < 256; ++b) {
        const auto byte = static_cast<uint8_t>(b);
        const Key r = keys::characterKey(byte, KeySource::redirected);
        EXPECT_EQ(r.action, A::type) << b;
        EXPECT_EQ(r.character, byte);
        const bool keyboardDrops = b == 253;
        EXPECT_EQ(keys::characterKey(byte, KeySource::keyboard).action,
                  keyboardDrops ? A::drop : A::type)
            << b;
        const bool enhancedDrops = b == 253 || b == 224 || b == 240;
        EXPECT_EQ(keys::characterKey(byte, KeySource::enhancedKeyboard).action,
                  enhancedDrops ? A::drop : A::type)
            << b;
    }
}

// Pins the order in which a word is judged. 0x0300 holds 3 in the scan byte and 0 in the character
// byte, so it beeps, while 0x2E03 has the 3 as its character and breaks the entry.
TEST(KeyTables, KeyboardWords) {
    EXPECT_EQ(keys::keyboardKey(0x0000, false).action, A::breakEntry);  // Ctrl-Break
    EXPECT_EQ(keys::keyboardKey(0x2E03, false).action, A::breakEntry);  // Ctrl-C
    EXPECT_EQ(keys::keyboardKey(0x0300, false).action, A::beep);        // Ctrl-2
    // On an enhanced keyboard a low byte of E0 means there is no character, so the scan code
    // decides. Here that is 0 and names no key, while 0x47E0 below has scan code 47 and acts as
    // Home.
    EXPECT_EQ(keys::keyboardKey(0x00E0, true).action, A::drop);         // no character, scan 0
    EXPECT_EQ(keys::keyboardKey(0x47E0, true).action, A::home);         // grey Home
    EXPECT_EQ(keys::keyboardKey(0x53F0, true).action, A::deleteChar);
    // Without the enhanced flag the same low bytes E0 and F0 are ordinary characters, so this word
    // types where the enhanced reading above dropped it.
    EXPECT_EQ(keys::keyboardKey(0x00E0, false).action, A::type);  // alpha, not enhanced
    EXPECT_EQ(keys::keyboardKey(0x00F0, false).character, 240);
    EXPECT_EQ(keys::keyboardKey(0x00FD, false).action, A::drop);
    EXPECT_EQ(keys::keyboardKey(0x0E7F, false).character, 127);  // Ctrl-Backspace types
}

TEST(KeyTables, EndsInsertMode) {
    // A::nothing ends insert mode while A::beep keeps it, so the two must stay separate actions
    // even though neither changes the text.
    const A ending[] = {A::endEntry, A::left, A::right,     A::wordLeft, A::wordRight, A::home,
                        A::end,      A::cut,  A::eraseLine, A::nothing,  A::breakEntry};
    const A keeping[] = {A::backDelete,   A::deleteChar, A::tab, A::toggleBar,
                         A::toggleInsert, A::beep,       A::type};
    for (A a : ending) EXPECT_TRUE(keys::endsInsertMode(a)) << int(a);
    for (A a : keeping) EXPECT_FALSE(keys::endsInsertMode(a)) << int(a);
}

TEST(SimKeys, Symbolic) {
    // <lt> is how a key string spells the < character, since a bare < opens a key name. Keys
    // without a character have a low byte of 0: <Left> is 0x4B00, while A is 0x1E41, scan code 1E
    // with character 41.
    const auto k = sim::keys(
        "Ac<Left><C-Left><Ins>~<Enter><Break><F1><S-F1><C-F12><A-F12><A-q><A-0><C-c><lt><0x00E0>",
        false);
    const uint16_t expected[] = {0x1E41, 0x2E63, 0x4B00, 0x7300, 0x5200, 0x297E,
                                 0x1C0D, 0x0000, 0x3B00, 0x5400, 0x8A00, 0x8C00,
                                 0x1000, 0x8100, 0x2E03, 0x333C, 0x00E0};
    // Stops the test on a wrong count, as the loop below would otherwise read past the end of
    // expected.
    ASSERT_EQ(k.size(), std::size(expected));
    for (std::size_t i = 0; i < k.size(); ++i) {
        EXPECT_EQ(k[i].code, expected[i]) << i;
        EXPECT_FALSE(k[i].typedAhead);
    }
    // An unknown name throws instead of being skipped or typed letter by letter, so a misspelt key
    // cannot slip through a test.
    EXPECT_THROW(sim::keys("<Nope>", true), std::invalid_argument);
}

// A raw byte and a named key can differ in scan code: the byte 7F gives 0x007F but <C-BS> gives
// 0x0E7F, and a raw tab gives 0x0009 but <Tab> gives 0x0F09. The letter after C- or A- may be in
// either case, so <C-C> gives the 0x2E03 of Ctrl-C.
TEST(KeyStrings, NamedKeys) {
    const struct {
        const char* keys;
        std::vector<uint16_t> words;
    } cases[] = {
        {"<Esc><Tab><BS><S-Tab><C-Enter><C-BS><C-2><C-PrtSc>",
         {0x011B, 0x0F09, 0x0E08, 0x0F00, 0x1C0A, 0x0E7F, 0x0300, 0x7200}},
        {"<Up><Down><Right><Home><End><PgUp><PgDn><Del>",
         {0x4800, 0x5000, 0x4D00, 0x4700, 0x4F00, 0x4900, 0x5100, 0x5300}},
        {"<C-Right><C-End><C-Home><C-PgUp><C-PgDn><C-Up><C-Del>",
         {0x7400, 0x7500, 0x7700, 0x8400, 0x7600, 0x8D00, 0x9300}},
        {"<A-Left><A-Home><A-Del>", {0x9B00, 0x9700, 0xA300}},
        {"<F10><F11><F12><S-F10><S-F11><C-F1><C-F10><A-F1><A-F10><A-F11>",
         {0x4400, 0x8500, 0x8600, 0x5D00, 0x8700, 0x5E00, 0x6700, 0x6800, 0x7100, 0x8B00}},
        {"<C-C><C-z><C-\\><C-]><C-^><C-_>", {0x2E03, 0x2C1A, 0x2B1C, 0x1B1D, 0x071E, 0x0C1F}},
        {"<A-Q><A-m><A-9><A--><A-=>", {0x1000, 0x3200, 0x8000, 0x8200, 0x8300}},
        {"<gt>><0xffff><0x0000>", {0x343E, 0x343E, 0xFFFF, 0x0000}},
        {"a\\\x81\x7f \t", {0x1E61, 0x2B5C, 0x0081, 0x007F, 0x3920, 0x0009}},
        {"A\r\nb\n", {0x1E41, 0x3062}},  // line ends are not keys
    };
    for (const auto& c : cases) {
        const auto k = sim::keys(c.keys, true);
        // The codes are gathered first so that one comparison covers count, order and values, and
        // a failure prints both lists.
        std::vector<uint16_t> got;
        for (const sim::SimKey& key : k) got.push_back(key.code);
        EXPECT_EQ(got, c.words) << c.keys;
    }
}

TEST(KeyStrings, UnknownNamesAreRefused) {
    // Names are matched strictly. Case counts (<enter>), hex words need 0x and four digits
    // (<0x1E0>), function keys take no leading zero (<F01>), and a < that is never closed is an
    // error even at the end of the string.
    for (const char* bad : {"<Bksp>", "<Ctrl-Left>", "<1E00>", "<0x1E0>", "<0x1E0G>", "<S-Left>",
                            "<C-@>", "<C-[>", "<C-1>", "<A-/>", "<F0>", "<F13>", "<F01>", "<X-F1>",
                            "<C->", "<>>", "<enter>", "<Enter", "a<"})
        EXPECT_THROW(sim::keys(bad, true), std::invalid_argument) << bad;
}

// A key after <Pause> arrives only once the program finds nothing waiting;
// those after it are typed ahead again, as under KEYS.
TEST(KeyStrings, PauseHoldsBackTheNextKey) {
    // <Pause> yields no key itself, so five keys come out. It clears the flag of the one key after
    // it: c is held back and d is ahead again. Two pauses in a row hold back e just as one does.
    const auto k = sim::keys("ab<Pause>cd<Pause><Pause>e", true);
    ASSERT_EQ(k.size(), 5u);
    const bool ahead[] = {true, true, false, true, false};
    for (std::size_t i = 0; i < k.size(); ++i) EXPECT_EQ(k[i].typedAhead, ahead[i]) << i;
    // Without typing ahead there is nothing for <Pause> to change, so a and b both come out
    // unflagged.
    for (const sim::SimKey& key : sim::keys("a<Pause>b", false)) EXPECT_FALSE(key.typedAhead);

    sim::SimKeyboard kb;
    kb.type("Ace<Enter><Pause>xy", true);
    for (int i = 0; i < 4; ++i) kb.readKey(false);  // the name
    // The four reads took A, c, e and Enter. x is held back and so survives the flush, and y
    // survives too although it is marked as typed ahead, because it stands behind x. Both are
    // therefore still queued.
    kb.discardWaiting();                            // DOS's flush before the key prompt
    ASSERT_EQ(kb.keys.size(), 2u);
    EXPECT_EQ(kb.readKey(false) & 0xFF, 'x');
}

// Every key file that a DOSBox case gives KEYS is a key string the sim reads,
// so no case still uses a spelling that KEYS would refuse; the one case that
// shows KEYS refusing a name has the sim refuse it too.
TEST(KeyStrings, EveryCaseKeyFileReads) {
    // Counted so that the test cannot pass by finding nothing, for instance if the folder or the
    // program's spelling in the batch files changes.
    int keyFiles = 0;
    for (const auto& entry : fs::directory_iterator(fs::path(test::dosCasesFolder()))) {
        // A folder without a run.bat gives a stream that fails on the first getline, so it is
        // passed over.
        std::ifstream bat(entry.path() / "run.bat");
        for (std::string line; std::getline(bat, line);) {
            std::istringstream words(line);
            std::string program, keyFile;
            // Reading by words also strips the carriage return of a DOS line end, which would
            // otherwise stick to the file name and spoil the comparison below. A blank line leaves
            // program empty and is skipped.
            words >> program >> keyFile;
            if (program != "D:\\KEYS" && program != "KEYS") continue;
            SCOPED_TRACE(entry.path().filename().string() + ": " + keyFile);
            fs::path found;
            // DOS ignores case in file names but the host's file system may not, so the folder is
            // searched instead of opening the name as the batch file spells it.
            for (const auto& f : fs::directory_iterator(entry.path() / "drive"))
                if (strcasecmp(f.path().filename().c_str(), keyFile.c_str()) == 0) found = f.path();
            ASSERT_FALSE(found.empty()) << "no such file in drive/";
            const std::string text = readWholeFile(found);
            // The exception is tied to the folder's name, so renaming that case means changing
            // this string too.
            if (entry.path().filename() == "keys-unknown-name")
                EXPECT_THROW(sim::keys(text, true), std::invalid_argument);
            else
                EXPECT_NO_THROW(EXPECT_FALSE(sim::keys(text, true).empty()));
            ++keyFiles;
        }
    }
    EXPECT_GT(keyFiles, 0) << "no case runs KEYS: the search looks in the wrong place";
}

// The DOSBox input cases' key files, typed on the sim as KEYS types them
// (ahead, but for the key after <Pause>), give the screen each case expects
// of KESTRIN.COM.
TEST(KeyStrings, DosInputCasesShowTheirScreenOnTheSim) {
    for (const char* name : {"input-editing", "input-break"}) {
        SCOPED_TRACE(name);
        const fs::path folder = fs::path(test::dosCasesFolder()) / name;
        std::istringstream screen(readWholeFile(folder / "screen.txt"));
        std::string size;
        // The first line of screen.txt is the screen's size and the rows follow it. Taking it off
        // here leaves the stream at row 1 for the comparison below.
        std::getline(screen, size);
        ASSERT_EQ(size, "80x25");

        sim::SimPc pc(80, 25);
        pc.files.files["C:\\CONFIG.QDR"].bytes = std::string(204, ' ');
        // The whole key file is queued before run() starts, so the program finds the keys waiting
        // up to the first <Pause>.
        pc.keyboard.type(readWholeFile(folder / "drive" / "K.TXT"), true);
        // The case's own ERRORLEVEL record: "zero" or "nonzero".
        const bool zero = readWholeFile(folder / "expect" / "STATUS.TXT").rfind("zero", 0) == 0;
        ASSERT_EQ(pc.run(), zero ? 0 : 1);
        EXPECT_TRUE(pc.keyboard.keys.empty());  // every key was read
        // Rows count from 1, and row is declared outside the loop because the next loop carries on
        // from where the file stopped.
        int row = 1;
        for (std::string want; std::getline(screen, want); ++row)
            EXPECT_EQ(pc.display.rowText(row), want) << "row " << row;
        // Rows that screen.txt leaves off must be blank. If it lists 10 rows, rows 11 to 25 are
        // checked here, so stray output low on the screen still fails.
        for (; row <= 25; ++row) EXPECT_EQ(pc.display.rowText(row), "") << "row " << row;
    }
}

// A key typed ahead is waiting at once. One that is not shows up on the third poll: the two before
// it find nothing, which lets a program see an empty keyboard first.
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
    // With the queue empty, two polls again answer false and the third throws. A program that
    // polls for a key nobody typed thus ends the test instead of looping forever.
    EXPECT_FALSE(kb.keyWaiting(false));
    EXPECT_FALSE(kb.keyWaiting(false));
    EXPECT_THROW(kb.keyWaiting(false), sim::KeysExhausted);
    // A blocking read could never be answered with no keys left, so it throws too.
    EXPECT_THROW(kb.readKey(false), sim::KeysExhausted);
}

// a and b were typed ahead and are thrown away, while c has not arrived yet from the program's
// view and must outlive the flush.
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
