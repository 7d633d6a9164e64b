// Screen output on the simulated PC: wrapping, line ends, the text window,
// control bytes, redirection, the bar row, start-up adoption and restore.

#include <gtest/gtest.h>

#include <string>

#include "../support/sim_console.h"

namespace kestrin {
namespace {

using test::SimConsole;
using test::text;

using test::banner;

struct Size {
    uint8_t columns, rows;
};
// The expectations are worked out from columns and rows, so heights can be added freely. A width
// other than 80 or 40 can't: the prompt test takes any width but 80 to mean a banner on two rows,
// cut at column 40.
constexpr Size sizes[] = {{80, 25}, {40, 25}, {80, 43}, {80, 50}, {40, 50}};

// A text that ends in the last column leaves the cursor one past it, at w + 1, with the wrap
// pending. The line end then uses up that wrap, so a text of exact width takes one row and not
// two. One character more really wraps and takes two.
TEST(ConsoleShowLine, ExactWidthAndOneLonger) {
    for (Size size : sizes) {
        SCOPED_TRACE(std::to_string(size.columns) + "x" + std::to_string(size.rows));
        const int w = size.columns;
        SimConsole t(size.columns, size.rows);
        t.start();
        t.console().clearScreen();
        const std::string exact(w, 'e');
        std::string longer(w, 'l');
        longer.push_back('X');
        t.console().showLine(text(exact));
        // Row 2, not 3: the pending wrap and the line end together make one move down.
        EXPECT_EQ(t.state().cursorRow, 2);
        EXPECT_EQ(t.state().cursorColumn, 1);
        t.console().showLine(text(longer));
        t.console().showLine(text("after"));
        auto s = t.screen();
        EXPECT_EQ(s[0], exact);
        EXPECT_EQ(s[1], std::string(w, 'l'));
        EXPECT_EQ(s[2], "X");
        EXPECT_EQ(s[3], "after");
        // The exact text takes row 1, the longer one rows 2 and 3, "after" row 4, so the last line
        // end leaves the cursor on row 5.
        EXPECT_EQ(t.state().cursorRow, 5);
        EXPECT_EQ(t.pc.display.cursorRow(), 5);  // the BIOS record follows
        EXPECT_EQ(t.pc.display.cursorColumn(), 1);
    }
}

// Where a text starts, by the column it finds and its length.
TEST(ConsoleShowLine, RoomCheck) {
    // A text moves to a new row first when startColumn + length - 1 passes 80, unless it finds the
    // cursor at column 1, where a new row would gain nothing. From 71, ten characters end at 80
    // and stay; from 72 they would end at 81 and move. For length 0 the row and column given here
    // aren't checked, as there is no first character to find.
    struct Case {
        int startColumn;  // cursor column before showLine
        int length;
        int row, column;  // where the text's first character lands
    } cases[] = {
        {1, 10, 1, 1},    // at column 1 never moved
        {1, 100, 1, 1},   // longer than the row, still at column 1
        {71, 10, 1, 71},  // fits the rest exactly
        {72, 10, 2, 1},   // one too long: a new row first
        {80, 1, 1, 80},   // last column left, one character fits
        {81, 1, 2, 1},    // wrap pending: no room at all
        {81, 0, 1, 81},   // the empty text needs none
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.startColumn) + "+" + std::to_string(c.length));
        SimConsole t;
        t.start();
        t.console().clearScreen();
        // Writing startColumn - 1 dots brings the cursor to startColumn. For 81 that is a full row
        // of 80 dots, which leaves the wrap pending and row 2 still untouched.
        t.console().putText(text(std::string(c.startColumn - 1, '.')));
        t.console().showLine(text(std::string(c.length, 'x')));
        // With the wrap pending at column 81, a room check that moved the empty text would end on
        // row 3. Row 2 shows that only the line end acted.
        if (c.length == 0) {
            EXPECT_EQ(t.screen()[0], std::string(80, '.'));
            EXPECT_EQ(t.state().cursorRow, 2);  // the line end alone
            continue;
        }
        EXPECT_EQ(t.pc.display.cell(c.row, c.column).character, 'x');
        // The dot just to the left proves the text followed on directly and left no gap. A text at
        // column 1 has no cell to its left.
        if (c.column > 1) {
            EXPECT_EQ(t.pc.display.cell(c.row, c.column - 1).character, '.');
        }
    }
}

TEST(ConsoleShowLine, EmptyTextGivesOneEmptyRow) {
    SimConsole t;
    t.start();
    t.console().clearScreen();
    t.console().showLine(text("a"));
    t.console().showLine(Text{});
    t.console().showLine(text("b"));
    auto s = t.screen();
    EXPECT_EQ(s[0], "a");
    EXPECT_EQ(s[1], "");
    EXPECT_EQ(s[2], "b");
}

// Row 3 holds for 80 columns; at 40 the banner takes two rows and the prompt lands on row 4. The
// question is 35 characters, and '?' and the blank make 37, so the cursor waits at column 38 at
// either width.
TEST(ConsoleDialogue, PromptLeavesCursorAtRow3Column38) {
    for (Size size : sizes) {
        SCOPED_TRACE(std::to_string(size.columns) + "x" + std::to_string(size.rows));
        SimConsole t(size.columns, size.rows);
        // start() adopts the cursor it finds, so a place away from the corner shows that
        // clearScreen() brings it home.
        t.pc.display.placeCursor(7, 12);
        t.start();
        t.console().clearScreen();
        t.console().showLine(text(banner));
        t.console().showLine(Text{});
        t.console().putText(text("What name will you use for the game"));
        t.console().putChar('?');
        t.console().putChar(' ');
        const int bannerRows = size.columns == 80 ? 1 : 2;
        auto s = t.screen();
        if (bannerRows == 1) {
            EXPECT_EQ(s[0], banner);
        } else {
            EXPECT_EQ(s[0], banner.substr(0, 40));
            EXPECT_EQ(s[1], banner.substr(40));
        }
        EXPECT_EQ(s[bannerRows], "");
        // The blank after '?' is missing here because screen() gives rows without their trailing
        // blanks; the cursor column below is what proves it was written.
        EXPECT_EQ(s[bannerRows + 1], "What name will you use for the game?");
        EXPECT_EQ(t.state().cursorRow, bannerRows + 2);
        EXPECT_EQ(t.state().cursorColumn, 38);
        // The index counts from 0 and rows from 1, so bannerRows + 2 is the row just below the
        // prompt.
        for (int r = bannerRows + 2; r < size.rows; ++r) EXPECT_EQ(s[r], "");
        EXPECT_EQ(t.pc.display.cursorRow(), bannerRows + 2);
        EXPECT_EQ(t.pc.display.cursorColumn(), 38);
        EXPECT_FALSE(t.pc.display.cursorVisible());
    }
}

TEST(ConsoleWindow, BottomScrollKeepsFunctionKeyRow) {
    for (Size size : sizes) {
        SCOPED_TRACE(std::to_string(size.columns) + "x" + std::to_string(size.rows));
        SimConsole t(size.columns, size.rows);
        t.start();
        t.console().clearScreen();
        t.console().toggleFunctionKeyBar();
        const std::string bar = t.screen()[size.rows - 1];
        const int lines = size.rows + 3;
        for (int i = 1; i <= lines; ++i) t.console().showLine(text("line " + std::to_string(i)));
        auto s = t.screen();
        // The window's last row is the empty one the final line end opened.
        EXPECT_EQ(s[size.rows - 2], "");
        EXPECT_EQ(s[size.rows - 3], "line " + std::to_string(lines));
        EXPECT_EQ(s[0], "line " + std::to_string(lines - size.rows + 3));
        EXPECT_EQ(s[size.rows - 1], bar);
        EXPECT_EQ(t.state().cursorRow, size.rows - 1);
    }
}

// Field n starts at column 8 * (n - 1) + 1, so 80 columns hold ten fields, the last from column
// 73, and 40 columns hold five. Drawing the bar must also put the BIOS cursor back behind "keep",
// at column 5.
TEST(ConsoleBar, FieldsOfEightColumns) {
    SimConsole t80, t40(40, 25);
    for (SimConsole* t : {&t80, &t40}) {
        t->start();
        t->console().clearScreen();
        t->console().putText(text("keep"));
        t->console().toggleFunctionKeyBar();
        EXPECT_EQ(t->pc.display.cursorRow(), 1);
        EXPECT_EQ(t->pc.display.cursorColumn(), 5);
    }
    EXPECT_EQ(t80.screen()[24],
              "1       2       3       4       5       6       7       8       9       10");
    EXPECT_EQ(t40.screen()[24], "1       2       3       4       5");
}

// The control bytes outside editing, each from a given cursor.
TEST(ConsoleControlBytes, Table) {
    // Column 81 stands for a pending wrap, both before and after the byte. Tab stops are 1, 9, 17
    // and so on: from 79 the next is 81, which is past the row and so leaves the wrap pending,
    // while a tab that finds the wrap pending goes to the next row first and then to column 9.
    // Left and right cross row ends but stop at the window's corners; up and down stop at rows 1
    // and 24.
    struct Case {
        const char* name;
        int row, column;  // cursor before
        uint8_t byte;
        int expectRow, expectColumn;
    } cases[] = {
        {"tab from 1", 3, 1, 9, 3, 9},
        {"tab from 8", 3, 8, 9, 3, 9},
        {"tab from 9", 3, 9, 9, 3, 17},
        {"tab from 79", 3, 79, 9, 3, 81},
        {"tab pending wrap", 3, 81, 9, 4, 9},
        {"LF", 3, 10, 10, 4, 1},
        {"VT", 7, 10, 11, 1, 1},
        {"right", 3, 10, 28, 3, 11},
        {"right at last column", 3, 80, 28, 4, 1},
        {"right at bottom corner", 24, 80, 28, 24, 80},
        {"left", 3, 10, 29, 3, 9},
        {"left at column 1", 3, 1, 29, 2, 80},
        {"left at top corner", 1, 1, 29, 1, 1},
        {"up", 3, 10, 30, 2, 10},
        {"up at top", 1, 10, 30, 1, 10},
        {"down", 3, 10, 31, 4, 10},
        {"down at bottom", 24, 10, 31, 24, 10},
        {"shown: 1", 3, 10, 1, 3, 11},
        {"shown: 8", 3, 10, 8, 3, 11},
        {"shown: 27", 3, 10, 27, 3, 11},
        {"shown: 127", 3, 10, 127, 3, 11},
        {"shown: 255", 3, 10, 255, 3, 11},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SimConsole t;
        t.start();
        t.console().clearScreen();
        // Fill the window with dots so blanks written by a tab show.
        for (int r = 1; r < 24; ++r) t.console().showLine(text(std::string(80, '.')));
        // The last window row is filled with putText(), since a line end on row 24 would scroll
        // the window and leave that row without dots.
        t.console().putText(text(std::string(80, '.')));
        t.console().putCursorBack({static_cast<uint8_t>(c.row), static_cast<uint8_t>(c.column)});
        t.console().putChar(c.byte);
        EXPECT_EQ(t.state().cursorRow, c.expectRow);
        EXPECT_EQ(t.state().cursorColumn, c.expectColumn);
        // A tab blanks the cells from the cursor up to the stop, and the cell at the stop keeps
        // its dot. From 79 it blanks 79 and 80, and there is no cell 81 to look at. With the wrap
        // pending, the blanks are columns 1 to 8 of the next row.
        if (c.byte == 9) {
            const int from = c.column > 80 ? 1 : c.column;
            const int row = c.column > 80 ? c.row + 1 : c.row;
            for (int col = from; col < c.expectColumn && col <= 80; ++col)
                EXPECT_EQ(t.pc.display.cell(row, col).character, ' ') << col;
            if (c.expectColumn <= 80) {
                EXPECT_EQ(t.pc.display.cell(row, c.expectColumn).character, '.');
            }
        } else if (c.byte < 7 || c.byte == 8 || (c.byte > 13 && c.byte < 28) || c.byte >= 127) {
            EXPECT_EQ(t.pc.display.cell(c.row, c.column).character, c.byte);
        } else {
            EXPECT_EQ(t.pc.display.cell(c.row, c.column).character, '.');  // a move writes nothing
        }
        EXPECT_TRUE(t.pc.stdio.output.empty());
    }
}

TEST(ConsoleControlBytes, BellAndFormFeed) {
    SimConsole t;
    t.start();
    t.console().clearScreen();
    t.console().showLine(text("text"));
    t.console().putChar(7);
    EXPECT_EQ(t.pc.display.beeps, 1);
    // Even with the console on the display, the bell goes out through standard output, unlike the
    // bytes of the table above, which leave that output empty.
    EXPECT_EQ(t.pc.stdio.output, "\x07");
    EXPECT_EQ(t.screen()[0], "text");
    // A form feed clears the rows and brings the cursor home, as clearScreen() does.
    t.console().putChar(12);
    for (const auto& row : t.screen()) EXPECT_EQ(row, "");
    EXPECT_EQ(t.state().cursorRow, 1);
    EXPECT_EQ(t.state().cursorColumn, 1);

    // With output redirected the beep goes to standard output, not the display.
    SimConsole r;
    r.pc.stdio.outputRedirected = true;
    r.start();
    r.console().beginEditing();  // still the display while editing with input at the console
    r.console().putChar(7);
    EXPECT_EQ(r.pc.display.cell(1, 1).character, 7);
    r.console().endEditing();
    // The same byte takes the other way as soon as editing ends: before, it was drawn as a glyph
    // in the corner, now it goes to the redirected output and the display doesn't beep.
    r.console().putChar(7);
    EXPECT_EQ(r.pc.stdio.output, "\x07");
    EXPECT_EQ(r.pc.display.beeps, 0);
}

// Editing switches off the actions of these control bytes: each takes one cell and moves the
// cursor one column. Byte 13 is the exception and still ends the row, so the nine glyphs stay on
// row 1 and the cursor goes to row 2.
TEST(ConsoleEditing, ControlBytesShowAsGlyphs) {
    SimConsole t;
    t.start();
    t.console().clearScreen();
    t.console().beginEditing();
    for (uint8_t b : {7, 9, 10, 11, 12, 28, 29, 30, 31}) t.console().putChar(b);
    t.console().putChar(13);
    const uint8_t expect[] = {7, 9, 10, 11, 12, 28, 29, 30, 31};
    for (int i = 0; i < 9; ++i) EXPECT_EQ(t.pc.display.cell(1, i + 1).character, expect[i]);
    EXPECT_EQ(t.state().cursorRow, 2);
    EXPECT_EQ(t.pc.display.beeps, 0);
}

// The cursor moves the line editor asks for keep the BIOS's record in step,
// since DOS writes "*Break*" and reports there; a pending wrap is recorded
// on the last column.
TEST(ConsoleEditing, CursorMovesKeepTheBiosRecordInStep) {
    // The console may stand at column 81, but the BIOS's record has no such column and gets 80.
    // Stepping back from 81 gives 80 in both, from column 1 it goes to the end of the row above,
    // and at the top left it stays.
    struct Case {
        const char* name;
        CursorPosition from;
        bool stepBack;
        int row, column;          // the console's cursor afterwards
        int biosRow, biosColumn;  // the BIOS's
    } cases[] = {
        {"step back in the row", {3, 10}, true, 3, 9, 3, 9},
        {"step back from column 1", {4, 1}, true, 3, 80, 3, 80},
        {"step back at the top left", {1, 1}, true, 1, 1, 1, 1},
        {"step back from a pending wrap", {3, 81}, true, 3, 80, 3, 80},
        {"put back", {7, 12}, false, 7, 12, 7, 12},
        {"put back with a wrap pending", {5, 81}, false, 5, 81, 5, 80},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SimConsole t;
        t.start();
        t.console().clearScreen();
        t.console().putText(text("x"));
        t.console().beginEditing();
        t.console().putCursorBack(c.from);
        if (c.stepBack) t.console().stepBack();
        EXPECT_EQ(t.state().cursorRow, c.row);
        EXPECT_EQ(t.state().cursorColumn, c.column);
        EXPECT_EQ(t.pc.display.cursorRow(), c.biosRow);
        EXPECT_EQ(t.pc.display.cursorColumn(), c.biosColumn);
    }
}

// A line end for the display alone: standard output gets nothing of it.
TEST(ConsoleEditing, DisplayLineEndWithOutputRedirected) {
    SimConsole t;
    t.pc.stdio.outputRedirected = true;
    t.start();
    t.console().clearScreen();
    t.console().beginEditing();
    // Output is redirected, yet this text reaches the display, because editing is on and input
    // comes from the console.
    t.console().putText(text("Ace"));
    t.console().endEditing();
    // Editing is over, so an ordinary line end would now go to standard output. This call moves
    // the display's cursor regardless of the redirection.
    t.console().displayLineEnd();
    EXPECT_EQ(t.screen()[0], "Ace");
    EXPECT_EQ(t.state().cursorRow, 2);
    EXPECT_EQ(t.state().cursorColumn, 1);
    EXPECT_EQ(t.pc.display.cursorRow(), 2);
    EXPECT_EQ(t.pc.stdio.output, "");
}

// Where a byte goes, by the two redirection flags and the editing flag.
TEST(ConsoleRedirection, WhereBytesGo) {
    // Without output redirection everything goes to the display. With it, bytes go to standard
    // output, except while editing: then they go to the display if input is at the console, and
    // nowhere if input is redirected too.
    struct Case {
        bool outRedirected, inRedirected, editing;
        bool toDisplay, toOutput;
    } cases[] = {
        {false, false, false, true, false}, {false, true, false, true, false},
        {false, false, true, true, false},  {false, true, true, true, false},
        {true, false, false, false, true},  {true, true, false, false, true},
        {true, false, true, true, false},   {true, true, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.outRedirected) + std::to_string(c.inRedirected) +
                     std::to_string(c.editing));
        SimConsole t;
        t.pc.stdio.outputRedirected = c.outRedirected;
        t.pc.stdio.inputRedirected = c.inRedirected;
        t.start();
        t.console().clearScreen();
        if (c.editing) t.console().beginEditing();
        t.console().putText(text("ab"));
        t.console().putChar('c');
        EXPECT_EQ(t.screen()[0], c.toDisplay ? "abc" : "");
        EXPECT_EQ(t.pc.stdio.output, c.toOutput ? "abc" : "");
    }
}

TEST(ConsoleRedirection, LineEndsAndRedirectedColumn) {
    for (uint16_t info : {uint16_t(0x0002), uint16_t(0x8084)}) {  // a file, the NUL device
        SimConsole t;
        t.pc.stdio.outputRedirected = true;
        t.pc.stdio.redirectedInfo = info;
        t.start();
        // The flag is worked out in start() from the device word, so stop here if it is wrong; the
        // checks below would all fail for that one reason.
        ASSERT_TRUE(t.state().outputRedirected);
        t.console().clearScreen();
        t.console().showLine(text(banner));
        t.console().showLine(Text{});
        EXPECT_EQ(t.pc.stdio.output, banner + "\r\n\r\n");
        for (const auto& row : t.screen()) EXPECT_EQ(row, "");
        EXPECT_EQ(t.state().redirectedColumn, 1);
        t.console().putText(text("What name will you use for the game? "));
        // The prompt is 37 characters, so the next byte would go to column 38.
        EXPECT_EQ(t.state().redirectedColumn, 38);
        // The room check counts the redirected column, not the display's.
        t.pc.stdio.output.clear();
        // From column 38, 43 characters end at 38 + 43 - 1 = 80 and just fit, so no line end comes
        // first.
        t.console().showLine(text(std::string(43, 'n')));
        EXPECT_EQ(t.pc.stdio.output, std::string(43, 'n') + "\r\n");
        // The line end has set the column back to 1, so 38 dots bring it to 39. The 44 characters
        // that follow would end at 82, and showLine() sends a line end before them.
        t.console().putText(text(std::string(38, '.')));
        t.pc.stdio.output.clear();
        t.console().showLine(text(std::string(44, 'n')));
        EXPECT_EQ(t.pc.stdio.output, "\r\n" + std::string(44, 'n') + "\r\n");
        EXPECT_EQ(t.state().cursorRow, 1);  // the display's cursor never moved
        EXPECT_EQ(t.state().cursorColumn, 1);
    }
}

// clearScreen() works on the display even when output is redirected, while the column counted for
// standard output belongs to that stream and stays: after "abc" it is still 4.
TEST(ConsoleRedirection, ClearScreenBlanksDisplayAndKeepsColumn) {
    SimConsole t;
    t.pc.stdio.outputRedirected = true;
    for (int c = 1; c <= 80; ++c) t.pc.display.memory[size_t(c - 1)].character = 'o';
    // This is the first cell of row 25, below the text window, so the check covers the clearing of
    // that row too.
    t.pc.display.memory[size_t(24 * 80)].character = 'f';
    t.start();
    t.console().putText(text("abc"));
    t.console().clearScreen();
    for (const auto& row : t.screen()) EXPECT_EQ(row, "");
    EXPECT_EQ(t.state().redirectedColumn, 4);
    EXPECT_EQ(t.pc.display.cursorRow(), 1);
    EXPECT_EQ(t.pc.display.cursorColumn(), 1);
}

// A stream counts as the console only if bit 7 (a character device) is set together with bit 0 or
// bit 1 (console input, console output). 0x0043 has both low bits but not bit 7, and 0x80C0 has
// bit 7 but neither low bit, so both are redirected.
TEST(ConsoleRedirection, DeviceInformationRule) {
    struct Case {
        uint16_t info;
        bool redirected;
    } cases[] = {
        {0x80D3, false}, {0x8081, false}, {0x8082, false}, {0x8084, true},
        {0x0002, true},  {0x0000, true},  {0x0043, true},  {0x80C0, true},
    };
    for (const Case& c : cases) {
        SimConsole t;
        // The two streams share one device word here, which shows that the same rule serves both:
        // 0x8081 is the console for output as well, and 0x8082 for input.
        t.pc.stdio.outputRedirected = t.pc.stdio.inputRedirected = true;
        t.pc.stdio.redirectedInfo = c.info;
        t.start();
        EXPECT_EQ(t.state().outputRedirected, c.redirected) << std::hex << c.info;
        EXPECT_EQ(t.state().inputRedirected, c.redirected) << std::hex << c.info;
    }
}

TEST(ConsoleStart, CursorOnLastRowScrollsWindowAtFirstOutput) {
    SimConsole t;
    // Row r begins with the r-th letter, A to Y. One scroll of the window moves X from row 24 to
    // row 23 and drops A, while Y in row 25 is outside the window.
    for (int r = 1; r <= 25; ++r)
        t.pc.display.memory[size_t((r - 1) * 80)].character = static_cast<uint8_t>('A' + r - 1);
    t.pc.display.placeCursor(25, 5);
    t.start();
    // Row 25 isn't part of the window, so the cursor is taken as row 24 at once, but the scroll
    // that makes room there waits for the first output. The column is kept, hence the four blanks
    // before "new".
    EXPECT_EQ(t.state().cursorRow, 24);
    EXPECT_EQ(t.screen()[0], "A");  // set-up draws nothing
    t.console().putText(text("new"));
    auto s = t.screen();
    EXPECT_EQ(s[0], "B");
    EXPECT_EQ(s[22], "X");
    EXPECT_EQ(s[23], "    new");
    EXPECT_EQ(s[24], "Y");  // the last row stays
    // clearScreen as the first operation clears the window anyway.
    SimConsole c;
    c.pc.display.placeCursor(25, 1);
    c.start();
    c.console().clearScreen();
    for (const auto& row : c.screen()) EXPECT_EQ(row, "");
    EXPECT_EQ(c.state().cursorRow, 1);
}

TEST(ConsoleStart, AdoptsDisplayAndSwapsVectors) {
    SimConsole t(40, 50);
    t.pc.display.mode = 1;
    t.pc.display.shape = 0x0D0E;
    t.pc.display.placeCursor(10, 7);
    // Each vector gets its own number as its value, so a later check shows which vector a copy
    // came from.
    auto& v = t.pc.process.vectors;
    v[0x08] = 0x00000008;
    v[0x09] = 0x00000009;
    v[0x1C] = 0x0000001C;
    v[0xEF] = 0x000000EF;
    v[0xF0] = 0x000000F0;
    t.start();
    const ConsoleState& s = t.state();
    EXPECT_EQ(s.width, 40);
    EXPECT_EQ(s.rows, 50);
    EXPECT_EQ(s.windowTop, 1);
    // The window leaves out the last row, so 50 rows give 49.
    EXPECT_EQ(s.windowBottom, 49);
    EXPECT_EQ(s.cursorRow, 10);
    EXPECT_EQ(s.cursorColumn, 7);
    EXPECT_EQ(s.startShape, 0x0D0E);
    EXPECT_EQ(s.normalShape, 0x0707);
    EXPECT_EQ(s.insertShape, 0x0407);
    // The keyboard vector 09h is copied to EFh and the timer vector 08h to F0h; the order is
    // crossed, so take care when changing either.
    EXPECT_EQ(v[0xEF], 0x00000009u);
    EXPECT_EQ(v[0xF0], 0x00000008u);
    EXPECT_EQ(t.pc.display.shape, 0x0D0E);  // nothing drawn, cursor untouched
    v[0x1C] = 0x12345678;                   // someone hooked the tick
    // Restoring writes back the values found at start, whatever the vectors hold now, so the hook
    // set on 1Ch in between is dropped.
    t.console().restoreConsole();
    EXPECT_EQ(v[0x1C], 0x0000001Cu);
    EXPECT_EQ(v[0x09], 0x00000009u);
    EXPECT_EQ(v[0xEF], 0x000000EFu);
    EXPECT_EQ(v[0xF0], 0x000000F0u);
}

// If the display gives no row count, start() falls back to 25 rows, and the window's bottom
// follows from that as 24.
TEST(ConsoleStart, NoFontInformationMeans25Rows) {
    SimConsole t;
    t.pc.display.fontRowsGiven = 0;
    t.start();
    EXPECT_EQ(t.state().rows, 25);
    EXPECT_EQ(t.state().windowBottom, 24);
}

// Restoring blanks the last row whether the bar was switched on or only drawFunctionKeyRow() was
// called, and it keeps the text above. "Name? Ace" is nine characters, so the cursor must be back
// at row 2, column 10, with the shape found at start.
TEST(ConsoleRestore, BlanksShownBarAndKeepsText) {
    for (bool bar : {true, false}) {
        SimConsole t;
        t.pc.display.shape = 0x0607;
        t.start();
        t.console().clearScreen();
        t.console().showLine(text(banner));
        t.console().putText(text("Name? Ace"));
        if (bar)
            t.console().toggleFunctionKeyBar();
        else
            t.console().drawFunctionKeyRow();
        t.console().restoreConsole();
        auto s = t.screen();
        EXPECT_EQ(s[0], banner);
        EXPECT_EQ(s[1], "Name? Ace");
        EXPECT_EQ(s[24], "");
        EXPECT_FALSE(t.state().barShown);
        EXPECT_EQ(t.pc.display.shape, 0x0607);
        EXPECT_EQ(t.pc.display.cursorRow(), 2);
        EXPECT_EQ(t.pc.display.cursorColumn(), 10);
        // Setting the video mode through the BIOS would clear the screen, so the restore has to
        // manage without it.
        EXPECT_EQ(t.pc.display.modeSets, 0u);
    }
}

// With no output between start() and restoreConsole(), the restore must not touch shape, cursor or
// cells, or a run that shows nothing would still disturb the screen.
TEST(ConsoleRestore, UnusedConsoleLeavesDisplayAlone) {
    SimConsole t;
    t.pc.display.shape = 0x0D0E;
    t.pc.display.placeCursor(12, 3);
    t.pc.display.memory[0].character = 'z';
    t.start();
    t.console().restoreConsole();
    EXPECT_EQ(t.pc.display.shape, 0x0D0E);
    EXPECT_EQ(t.pc.display.cursorRow(), 12);
    EXPECT_EQ(t.pc.display.cell(1, 1).character, 'z');
}

// The console writes to the page that was active at start, not to page 0, and the restore selects
// that page again so that its text is visible.
TEST(ConsoleRestore, SelectsStartPageAgain) {
    SimConsole t;
    t.pc.display.page = 2;
    t.start();
    t.console().clearScreen();
    t.console().showLine(text("on page two"));
    EXPECT_EQ(t.pc.display.rowText(1), "on page two");
    t.pc.display.page = 0;  // someone switched pages
    t.console().restoreConsole();
    EXPECT_EQ(t.pc.display.page, 2);
    EXPECT_EQ(t.pc.display.rowText(1), "on page two");
}

}  // namespace
}  // namespace kestrin

namespace kestrin {
namespace {

// The one-pass store and byte-by-byte output give the same screen, cursor
// and BIOS record, for texts that fit, that do not, and that hold controls.
TEST(ConsolePutText, OnePassEqualsByteByByte) {
    // The fixed seed gives the same rounds in each run, so the round number printed on a failure
    // is enough to find the case again.
    uint32_t seed = 12345;
    auto next = [&seed](uint32_t n) {
        seed = seed * 1103515245u + 12345u;
        // The upper half of the state is used because the low bits of such a generator repeat
        // after short periods. The result is 0 to n - 1, and n must not be 0.
        return (seed >> 16) % n;
    };
    for (int round = 0; round < 300; ++round) {
        const uint8_t width = round % 2 ? 40 : 80;
        test::SimConsole a(width, 25), b(width, 25);
        a.start();
        b.start();
        a.console().clearScreen();
        b.console().clearScreen();
        // Rows 1 to 24 are the window of a 25-row screen; the bar row isn't drawn as a starting
        // place.
        const uint8_t row = static_cast<uint8_t>(1 + next(24));
        const uint8_t column =
            static_cast<uint8_t>(1 + next(width + 1));  // width + 1: wrap pending
        for (test::SimConsole* t : {&a, &b}) {
            t->console().putCursorBack({row, column});
        }
        // This local name hides the helper text() for the rest of the loop body.
        Text text;
        // About one round in four takes up to 199 bytes, enough to fill several rows and scroll
        // from a low start. The others stay between 0 and width + 1, around the point where a row
        // is just filled. About one byte in ten is a control byte from 0 to 31, the rest are 32 to
        // 255.
        const uint32_t length = next(4) == 0 ? next(200) : next(width + 2);
        for (uint32_t i = 0; i < length; ++i)
            text.append(static_cast<uint8_t>(next(10) == 0 ? next(32) : 32 + next(224)));
        a.console().putText(text);
        for (uint8_t byte : text) b.console().putChar(byte);
        // The assertions end the test at the first difference, so the round reported is the
        // earliest one that fails.
        ASSERT_EQ(a.screen(), b.screen()) << round;
        ASSERT_EQ(a.state().cursorRow, b.state().cursorRow) << round;
        ASSERT_EQ(a.state().cursorColumn, b.state().cursorColumn) << round;
        ASSERT_EQ(a.pc.display.cursorRow(), b.pc.display.cursorRow()) << round;
        ASSERT_EQ(a.pc.display.cursorColumn(), b.pc.display.cursorColumn()) << round;
    }
}

}  // namespace
}  // namespace kestrin
