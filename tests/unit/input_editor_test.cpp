// The name prompt and its line editor on the simulated PC: key strings in,
// the line, the cursor and the screen out. Each test says whether its keys
// are typed ahead (already waiting) or arrive one by one (each after the
// previous read, while the program waits).

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../support/sim_console.h"

namespace kestrin {
namespace {

using test::str;
using test::text;

constexpr bool typedAhead = true, oneByOne = false;
using test::prompt;
using test::promptLine;

// Rows are compared without their trailing blanks, as rowText gives them.
std::string trimmed(std::string s) {
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

// The dialogue as the launcher runs it, up to the end of the name prompt.
struct Entry {
    explicit Entry(uint8_t columns = 80, uint8_t rows = 25) : t(columns, rows) {}

    Entry& keys(const std::string& k, bool ahead) {
        t.pc.keyboard.type(k, ahead);
        return *this;
    }
    // Records the cursor each time the program waits for a key.
    Entry& watchWaits() {
        t.pc.keyboard.whileWaiting = [this] {
            waits.push_back(Wait{t.pc.display.cursorRow(), t.pc.display.cursorColumn(),
                                 t.pc.display.shape, t.pc.display.cursorVisible()});
        };
        return *this;
    }
    Entry& run(const std::string& p = prompt) {
        t.start();
        Console& c = t.console();
        c.clearScreen();
        c.showLine(Text("KESTRIN v1.01.  Runs Quandor #2 straight from DOS."));
        c.showLine(Text{});
        try {
            result = str(t.run->input.promptForText(text(p)));
        } catch (const sim::SimExit&) {
            ended = true;
        }
        return *this;
    }

    std::string line() const {
        const LineEditor& e = t.run->input.lineEditor();
        return std::string(reinterpret_cast<const char*>(e.line), e.length);
    }
    int position() const { return t.run->input.lineEditor().position; }
    std::string row(int r) const { return t.pc.display.rowText(r); }
    int beeps() const {
        int n = 0;
        for (char ch : t.pc.stdio.output) n += ch == 7;
        return n;
    }
    int cursorRow() { return t.state().cursorRow; }
    int cursorColumn() { return t.state().cursorColumn; }

    struct Wait {
        int row, column;
        uint16_t shape;
        bool visible;
    };
    test::SimConsole t;
    std::string result;
    bool ended = false;
    std::vector<Wait> waits;
};

TEST(NameEntry, TypicalRunOneByOne) {
    Entry e;
    e.keys("Ace<Enter>", oneByOne).watchWaits().run();
    EXPECT_EQ(e.result, "Ace");
    EXPECT_EQ(e.row(1), "KESTRIN v1.01.  Runs Quandor #2 straight from DOS.");
    EXPECT_EQ(e.row(2), "");
    EXPECT_EQ(e.row(3), promptLine + "Ace");
    ASSERT_EQ(e.waits.size(), 4u);
    EXPECT_EQ(e.waits[0].row, 3);
    EXPECT_EQ(e.waits[0].column, 38);  // the typing cursor after "? "
    EXPECT_EQ(e.waits[0].shape, 0x0707);
    EXPECT_TRUE(e.waits[0].visible);
    EXPECT_EQ(e.waits[3].column, 41);
    EXPECT_FALSE(e.t.pc.display.cursorVisible());  // hidden again once the key came
    EXPECT_EQ(e.cursorRow(), 4);
    EXPECT_EQ(e.cursorColumn(), 1);
    EXPECT_EQ(e.beeps(), 0);
}

// Every action of the editor, at the start, middle and end of a line, in
// both modes. Each key string runs typed ahead and one by one, with the
// same line, position and screen.
TEST(NameEntry, Actions) {
    struct Case {
        const char* keys;
        std::string line;
        int position;
    } cases[] = {
        // typed characters: overwrite by default, insert after Ins or Ctrl-R
        {"abc<Home>X", "Xbc", 1},
        {"abc<Home><Ins>X", "Xabc", 1},
        {"abc<Home><C-r>X", "Xabc", 1},
        {"abc<Home><Ins><Ins>X", "Xbc", 1},
        {"abc<Left>X", "abX", 3},
        {"abc<Left><Ins>XY", "abXYc", 4},
        {"<C-a><C-d><C-z><C-BS>", "\x01\x04\x1a\x7f", 4},
        // left and right, with Ctrl-] and Ctrl-backslash
        {"abc<Left><Left><Left><Left>X", "Xbc", 1},
        {"abc<Home><Right>X", "aXc", 2},
        {"abc<C-]><C-]><C-\\>X", "abX", 3},
        {"abc<Right>", "abc ", 4},
        {"abc<Right>X", "abc X", 5},
        {"abc<Ins><Left><Right><Right>X", "abc X", 5},
        // back-delete
        {"abc<BS>", "ab", 2},
        {"abc<Left><BS>", "ac", 1},
        {"abc<Home><BS>", "bc", 0},
        {"<BS>", "", 0},
        {"abc<Left><Ins><BS>X", "aXc", 2},  // keeps insert mode
        {"abc<C-h>", "ab", 2},
        // delete
        {"abc<Home><Del>", "bc", 0},
        {"abc<Left><Del>", "ab", 2},
        {"abc<Del>", "abc", 3},
        {"abc<Home><Ins><Del>X", "Xbc", 1},  // keeps insert mode
        // home and end, also Ctrl-K and Ctrl-N
        {"abc<Home><End>X", "abcX", 4},
        {"abc<C-k>X", "Xbc", 1},
        {"abc<Home><C-n>X", "abcX", 4},
        {"abc<Home><Ins><End><Home>X", "Xbc", 1},
        // word moves, also Ctrl-B and Ctrl-F
        {"ab cd; ef<C-Left>X", "ab cd; Xf", 8},
        {"ab cd; ef<C-Left><C-Left>X", "ab Xd; ef", 4},
        {"ab cd; ef<C-Left><C-Left><C-Left><C-Left>X", "Xb cd; ef", 1},
        {"ab cd; ef<Home><C-Right>X", "ab Xd; ef", 4},
        {"ab cd; ef<Home><C-Right><C-Right>X", "ab cd; Xf", 8},
        {"ab cd; ef<Home><C-Right><C-Right><C-Right>X", "ab cd; efX", 10},
        {"ab cd<C-b>X<C-f>Y", "ab XdY", 6},
        {"  ;ab<Home><C-Right>X", "  ;Xb", 4},
        {"ab<C-Left><Ins><C-Right><Home>X", "Xb", 1},
        // cut, also Ctrl-E
        {"abcdef<Left><Left><Left><C-End>", "abc", 3},
        {"abcdef<Home><C-e>", "", 0},
        {"abc<C-End>", "abc", 3},
        // erase line, also Ctrl-U
        {"abc<Esc>", "", 0},
        {"abc<Left><C-u>X", "X", 1},
        {"<Esc>", "", 0},
        // tab: up to the next multiple of 8, as one group
        {"abcde<Tab>X", "abcde   X", 9},
        {"abcdefgh<Tab>X", "abcdefgh        X", 17},
        {"<Tab>", "        ", 8},
        {"abcdefghij<Home><Tab>", "        ij", 8},
        {"abc<Home><Ins><Tab>X", "        Xabc", 9},
        {"a<C-i>", "a       ", 8},
        // nothing: Ctrl-J, Ctrl-Enter, F1 to F12
        {"ab<C-j>c", "abc", 3},
        {"ab<C-Enter><F1><F2><F3><F4><F5><F6><F7><F8><F9><F10><F11><F12>c", "abc", 3},
        // dropped keys: 253 from the keyboard, a scan code of no row
        {"a<0x00FD>b<0x0100><0x9800>c", "abc", 3},
        // characters typed by code, kept on a keyboard that is not enhanced
        {"<0x00E0><0x00F0>", "\xe0\xf0", 2},
    };
    for (const Case& c : cases) {
        for (bool ahead : {typedAhead, oneByOne}) {
            Entry e;
            e.keys(std::string(c.keys) + "<Enter>", ahead).run();
            EXPECT_EQ(e.line(), c.line) << c.keys << (ahead ? " typed ahead" : " one by one");
            EXPECT_EQ(e.position(), c.position)
                << c.keys << (ahead ? " typed ahead" : " one by one");
            EXPECT_EQ(e.beeps(), 0) << c.keys;
            EXPECT_EQ(e.row(3), trimmed(promptLine + e.line())) << c.keys;
            EXPECT_EQ(e.row(4), "") << c.keys;
        }
    }
}

// The cursor shape at the next wait tells the mode: Ins, then the action,
// then one more wait before Enter.
TEST(NameEntry, WhichActionsEndInsertMode) {
    struct Case {
        const char* key;
        bool ends;
    } cases[] = {
        // clang-format off
        {"<Left>", true},   {"<Right>", true},  {"<C-Left>", true}, {"<C-Right>", true},
        {"<Home>", true},   {"<End>", true},    {"<C-End>", true},  {"<Esc>", true},
        {"<C-u>", true},    {"<C-j>", true},    {"<F1>", true},     {"<C-k>", true},
        {"<BS>", false},    {"<Del>", false},   {"<Tab>", false},   {"<C-t>", false},
        {"<Up>", false},    {"<PgUp>", false},  {"x", false},       {"<0x00FD>", false},
    };
    // clang-format on
    for (const Case& c : cases) {
        Entry e;
        e.keys(std::string("abcd<Left><Left><Ins>") + c.key + "<Enter>", oneByOne)
            .watchWaits()
            .run();
        ASSERT_GE(e.waits.size(), 2u);
        EXPECT_EQ(e.waits[e.waits.size() - 2].shape, 0x0407) << c.key;  // after Ins: insert shape
        EXPECT_EQ(e.waits.back().shape, c.ends ? 0x0707 : 0x0407) << c.key;
    }
}

TEST(NameEntry, BeepingKeys) {
    Entry e;
    e.keys(
         "a<Up><Down><C-g><C-l><C-^><C-_><C-2><S-Tab><PgUp><PgDn><C-PrtSc><C-PgUp><C-PgDn><C-Home>"
         "<A-q><A-p><A-a><A-l><A-z><A-m><S-F1><C-F10><A-F10><A-1><A-0><A--><A-=><S-F11><A-F12>b<"
         "Enter>",
         oneByOne)
        .run();
    EXPECT_EQ(e.line(), "ab");
    EXPECT_EQ(e.beeps(), 29);
    EXPECT_EQ(e.row(3), promptLine + "ab");
}

TEST(NameEntry, Limit255InBothModes) {
    const std::string full(255, 'n');
    for (bool insert : {false, true}) {
        Entry e;
        e.keys(full.substr(0, 100) + (insert ? "<Ins>" : "") + full.substr(100) + "y<Enter>",
               oneByOne)
            .run();
        EXPECT_EQ(e.line(), full) << insert;
        EXPECT_EQ(e.beeps(), 1) << insert;
    }
    // At the start of a full line, overwriting fits and inserting does not.
    Entry over;
    over.keys(full + "<Home>y<Enter>", oneByOne).run();
    EXPECT_EQ(over.line(), "y" + full.substr(1));
    EXPECT_EQ(over.beeps(), 0);
    Entry ins;
    ins.keys(full + "<Home><Ins>y<Right>z<Enter>", oneByOne).run();
    EXPECT_EQ(ins.line(), "nz" + full.substr(2));
    EXPECT_EQ(ins.beeps(), 1);
    // A full line on the screen: 37 + 255 = 292 cells from row 3.
    EXPECT_EQ(ins.row(3), promptLine + "nz" + std::string(41, 'n'));
    EXPECT_EQ(ins.row(4), std::string(80, 'n'));
    EXPECT_EQ(ins.row(6), std::string(52, 'n'));
}

// Typed ahead, characters are placed 16 at a time, and a group that does not
// fit is refused whole; one by one, each fits or beeps alone.
TEST(NameEntry, GroupsOf16) {
    const std::string keys = std::string(250, 'x') + std::string(10, 'y') + "<Enter>";
    Entry ahead;
    ahead.keys(keys, typedAhead).run();
    EXPECT_EQ(ahead.line(), std::string(240, 'x') + std::string(4, 'y'));
    EXPECT_EQ(ahead.beeps(), 1);
    Entry single;
    single.keys(keys, oneByOne).run();
    EXPECT_EQ(single.line(), std::string(250, 'x') + std::string(5, 'y'));
    EXPECT_EQ(single.beeps(), 5);
}

TEST(NameEntry, RedirectedLineOf300GivesItsFirst240AndLast12) {
    std::string typed;
    for (int i = 0; i < 300; ++i) typed.push_back(static_cast<char>('A' + i % 26));
    Entry e;
    e.t.pc.stdio.inputRedirected = true;
    e.t.pc.stdio.input = typed + "\r";
    e.run();
    EXPECT_EQ(e.result, typed.substr(0, 240) + typed.substr(288));
    EXPECT_EQ(e.result.size(), 252u);
    EXPECT_EQ(e.beeps(), 3);
}

TEST(NameEntry, TypedAheadKeysInOrder) {
    Entry e;
    e.keys("Ace<Left><Left><Ins>x<End>!<Enter>", typedAhead).watchWaits().run();
    EXPECT_EQ(e.result, "Axce!");
    EXPECT_TRUE(e.waits.empty());  // never waited
    EXPECT_EQ(e.t.pc.keyboard.reads, 10);
    EXPECT_EQ(e.row(3), promptLine + "Axce!");
}

// A line that wraps: the cursor goes back over the row boundary and Ctrl-End
// and Esc blank the second row.
TEST(NameEntry, WrappedLine) {
    const std::string sixty(60, 'w');
    struct Case {
        const char* keys;
        std::string row3, row4;
        int rowAfter;
    } cases[] = {
        {"", promptLine + sixty.substr(0, 43), sixty.substr(0, 17), 5},
        {"<Home>", promptLine + sixty.substr(0, 43), sixty.substr(0, 17), 4},
        {"<Home><Right><Right><C-End>", promptLine + "ww", "", 4},
        {"<Left><Left><Esc>", promptLine, "", 4},
        {"<Home><Del>", promptLine + sixty.substr(0, 43), sixty.substr(0, 16), 4},
        {"<Home>X", promptLine + "X" + sixty.substr(0, 42), sixty.substr(0, 17), 4},
    };
    for (const Case& c : cases) {
        for (bool ahead : {typedAhead, oneByOne}) {
            Entry e;
            e.keys(sixty + c.keys + "<Enter>", ahead).run();
            EXPECT_EQ(e.row(3), trimmed(c.row3)) << c.keys;
            EXPECT_EQ(e.row(4), c.row4) << c.keys;
            EXPECT_EQ(e.row(5), "") << c.keys;
            // The line end is made from where the cursor stood at Enter.
            EXPECT_EQ(e.cursorRow(), c.rowAfter) << c.keys;
            EXPECT_EQ(e.cursorColumn(), 1) << c.keys;
        }
    }
}

TEST(NameEntry, CursorNeverStaysBeyondTheLastColumn) {
    // 37 + 43 characters fill row 3 exactly: the typing cursor is at row 4, column 1.
    Entry e;
    e.keys(std::string(43, 'f') + "<Left><Right>z<Enter>", oneByOne).watchWaits().run();
    ASSERT_GE(e.waits.size(), 3u);
    const auto& atEnd = e.waits[e.waits.size() - 4];  // after the 43rd character
    EXPECT_EQ(atEnd.row, 4);
    EXPECT_EQ(atEnd.column, 1);
    EXPECT_EQ(e.waits[e.waits.size() - 3].column, 80);  // after Left
    EXPECT_EQ(e.waits[e.waits.size() - 2].row, 4);      // after Right
    EXPECT_EQ(e.waits[e.waits.size() - 2].column, 1);
    EXPECT_EQ(e.row(4), "z");
}

TEST(NameEntry, PromptEndingInTheLastColumn) {
    const std::string longPrompt(78, 'p');  // with "? ", 80 columns
    Entry e;
    e.keys("Ace<Enter>", oneByOne).watchWaits().run(longPrompt);
    ASSERT_FALSE(e.waits.empty());
    EXPECT_EQ(e.waits[0].row, 4);
    EXPECT_EQ(e.waits[0].column, 1);
    EXPECT_EQ(e.row(3), longPrompt + "?");
    EXPECT_EQ(e.row(4), "Ace");
    EXPECT_EQ(e.result, "Ace");
    // A prompt longer than the rest of the row simply wraps.
    Entry w;
    w.keys("Ace<Enter>", oneByOne).run(std::string(100, 'q'));
    EXPECT_EQ(w.row(3), std::string(80, 'q'));
    EXPECT_EQ(w.row(4), std::string(20, 'q') + "? Ace");
}

TEST(NameEntry, LineAtTheBottomScrollsAndTheCursorFollows) {
    Entry e;
    e.t.start();
    for (int i = 0; i < 21; ++i)
        e.t.console().showLine(Text("filler"));  // the prompt lands on row 24
    e.keys(std::string(50, 'b') + "<Home>X<Enter>", oneByOne);
    e.result = str(e.t.run->input.promptForText(text(prompt)));
    EXPECT_EQ(e.row(22), promptLine + "X" + std::string(42, 'b'));
    EXPECT_EQ(e.row(23), std::string(7, 'b'));
    EXPECT_EQ(e.row(24), "");
    EXPECT_EQ(e.row(1), "filler");  // scrolled twice: once by the line, once by its end
}

TEST(NameEntry, FunctionKeyBar) {
    const std::string bar =
        "1       2       3       4       5       6       7       8       9       10";
    Entry e;
    e.keys("ab<C-t>c", oneByOne);
    std::string shown;
    e.t.pc.keyboard.type("<C-t>", oneByOne);
    e.t.pc.keyboard.type("d<Enter>", oneByOne);
    int waitsSeen = 0;
    e.t.pc.keyboard.whileWaiting = [&] {
        if (++waitsSeen == 5) shown = e.row(25);  // after "ab", Ctrl-T and "c"
    };
    e.run();
    EXPECT_EQ(shown, bar);
    EXPECT_EQ(e.row(25), "");  // the second Ctrl-T blanked it
    EXPECT_EQ(e.result, "abcd");
    EXPECT_EQ(e.row(3), promptLine + "abcd");
    Entry narrow(40, 25);
    narrow.keys("<C-t><Enter>", oneByOne).run();
    EXPECT_EQ(narrow.row(25), "1       2       3       4       5");
}

TEST(NameEntry, RefusedEntryAsksAgain) {
    Entry e;
    e.keys("<Ins>Ace, Ventura<Enter>xy<Home>z<Enter>", oneByOne).run();
    EXPECT_EQ(e.result, "zy");  // overwrite again: insert mode starts off at every entry
    EXPECT_EQ(e.row(3), promptLine + "Ace, Ventura");
    EXPECT_EQ(e.row(4), "");
    EXPECT_EQ(e.row(5), "Redo from start");
    EXPECT_EQ(e.row(6), promptLine + "zy");
    EXPECT_EQ(e.row(7), "");
    struct Case {
        const char* keys;
        std::string result;
        int refusals;
    } cases[] = {
        {"   <Enter>", "", 0},
        {"  Ace  <Enter>", "Ace", 0},
        {"\"Ace, V\"<Enter>", "Ace, V", 0},
        {"\"Ace\"  <Enter>", "Ace", 0},
        {"\"Ace\"x<Enter>ok<Enter>", "ok", 1},
        {"\"Ace  <Enter>", "Ace  ", 0},
        {"a\"b\"<Enter>", "a\"b\"", 0},
        {"a,<Enter>b,<Enter>c<Enter>", "c", 2},
    };
    for (const Case& c : cases) {
        Entry r;
        r.keys(c.keys, typedAhead).run();
        EXPECT_EQ(r.result, c.result) << c.keys;
        int refusals = 0;
        for (int row = 1; row <= 25; ++row) refusals += r.row(row) == "Redo from start";
        EXPECT_EQ(refusals, c.refusals) << c.keys;
    }
}

TEST(NameEntry, EnhancedKeyboard) {
    struct Case {
        uint8_t status, model;
        bool enhanced;
    } cases[] = {
        {0x10, 0xFC, true},  {0x10, 0xFE, true},  {0x10, 0xF8, true},  {0x10, 0xFD, false},
        {0x10, 0xFF, false}, {0x00, 0xFC, false}, {0xEF, 0xFC, false},
    };
    for (const Case& c : cases) {
        Entry e;
        e.t.pc.keyboard.statusByte = c.status;
        e.t.pc.keyboard.model = c.model;
        // Alpha and the equivalence sign by their codes, then the grey Home
        // key, which the BIOS gives as 47E0h or, not enhanced, 4700h.
        e.keys("ab<0x00E0><0x00F0><0x47E0>X<Enter>", oneByOne).run();
        EXPECT_EQ(e.line(), c.enhanced ? "Xb" : "Xb\xe0\xf0")
            << int(c.status) << ' ' << int(c.model);
    }
}

TEST(NameEntry, BreakShowsStarBreakAfterTheText) {
    for (const char* key : {"<C-c>", "<Break>"}) {
        Entry e;
        e.keys(std::string("Ace<Home>") + key, oneByOne);
        e.keys("z", oneByOne);  // pressed at the key prompt
        e.run();
        EXPECT_TRUE(e.ended) << key;
        EXPECT_EQ(e.row(3), promptLine + "Ace*Break*") << key;
        EXPECT_EQ(e.row(4), "Hit any key to return to system") << key;
        EXPECT_EQ(e.t.run->lifecycle.currentFailure(), FailureState::userBreak);
    }
}

// ---- redirection ------------------------------------------------------------

TEST(NameEntryRedirected, OutputRedirectedInputFromTheKeyboard) {
    Entry e;
    e.t.pc.stdio.outputRedirected = true;
    e.keys("Ace<Left>x<Enter>", oneByOne).run();
    EXPECT_EQ(e.result, "Acx");
    EXPECT_EQ(e.t.pc.stdio.output, "KESTRIN v1.01.  Runs Quandor #2 straight from DOS.\r\n\r\n" +
                                       promptLine + "Acx\r\n");
    EXPECT_EQ(e.row(1), "Acx");  // typed at the display's top left
    for (int r = 2; r <= 25; ++r) EXPECT_EQ(e.row(r), "") << r;
    EXPECT_EQ(e.cursorRow(), 2);  // the display's own line end
}

TEST(NameEntryRedirected, BothRedirectedShowNothing) {
    Entry e;
    e.t.pc.stdio.outputRedirected = e.t.pc.stdio.inputRedirected = true;
    e.t.pc.stdio.input =
        "Ace\bx\x0b"
        "y\r";
    e.run();
    EXPECT_EQ(e.result, "ycx");
    EXPECT_EQ(e.t.pc.stdio.output, "KESTRIN v1.01.  Runs Quandor #2 straight from DOS.\r\n\r\n" +
                                       promptLine + "ycx\r\n");
    for (int r = 1; r <= 25; ++r) EXPECT_EQ(e.row(r), "") << r;
}

TEST(NameEntryRedirected, InputFromAFileShownOnTheDisplay) {
    Entry e;
    e.t.pc.stdio.inputRedirected = true;
    // 0 types 254; 253, 224 and 240 are typed; 10 does nothing; 9 is a tab.
    e.t.pc.stdio.input = std::string("a\0\xfd\xe0\xf0\n\tb\r", 9);
    e.run();
    EXPECT_EQ(e.result, "a\xfe\xfd\xe0\xf0   b");
    EXPECT_EQ(e.row(3), promptLine + "a\xfe\xfd\xe0\xf0   b");
    EXPECT_EQ(e.t.pc.stdio.inputPos, 9u);
}

TEST(NameEntryRedirected, InputEndingBeforeTheLineEnd) {
    for (bool outputToo : {false, true}) {
        Entry e;
        e.t.pc.stdio.inputRedirected = true;
        e.t.pc.stdio.outputRedirected = outputToo;
        e.t.pc.stdio.input = "Ace";
        e.run();
        EXPECT_TRUE(e.ended);
        EXPECT_EQ(e.t.run->lifecycle.currentCode(), failure::inputPastEndOfFile);
        EXPECT_NE(e.t.pc.stdio.output.find("Input past end of file"), std::string::npos);
        EXPECT_EQ(e.t.pc.stdio.output.find("Hit any key"), std::string::npos);
        // The three characters were still a pending group: lost, never shown.
        if (!outputToo) {
            EXPECT_EQ(e.row(3), trimmed(promptLine));
        }
    }
}

TEST(NameEntryRedirected, Byte3IsABreak) {
    for (bool outputToo : {false, true}) {
        Entry e;
        e.t.pc.stdio.inputRedirected = true;
        e.t.pc.stdio.outputRedirected = outputToo;
        e.t.pc.stdio.input =
            "Ac\x03"
            "e\r";
        e.run();
        EXPECT_TRUE(e.ended);
        EXPECT_EQ(e.t.run->lifecycle.currentFailure(), FailureState::userBreak);
        const std::string& out = e.t.pc.stdio.output;
        if (outputToo) {
            EXPECT_EQ(out.substr(out.size() - 9), "? *Break*");  // the entry is lost, not echoed
        } else {
            EXPECT_EQ(e.row(3), promptLine + "Ac*Break*");
        }
        EXPECT_EQ(out.find("Hit any key"), std::string::npos);
    }
}

}  // namespace
}  // namespace kestrin
