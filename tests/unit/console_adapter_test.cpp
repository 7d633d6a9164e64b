// The console on the adapters it meets: a CGA's snow-free stores, a
// monochrome display, a graphics mode, a text size it does not adopt; and the
// console device that standard output is when it is not redirected.

#include <gtest/gtest.h>

#include <string>

#include "../support/sim_console.h"

namespace kestrin {
namespace {

using test::SimConsole;
using test::text;

TEST(ConsoleCga, EveryStoreFallsIntoARetrace) {
    SimConsole t;
    t.pc.display.kind = Adapter::cga;
    t.start();
    t.console().clearScreen();
    for (int i = 0; i < 30; ++i) {
        t.console().showLine(text(std::string(i % 7 * 11, 'c')));  // one pass and wrapped texts
        t.console().putChar('x');
    }
    EXPECT_GT(t.pc.display.stores, 300u);
    EXPECT_GT(t.pc.display.statusReads, 0u);
    EXPECT_EQ(t.pc.display.storesOutsideRetrace, 0u);
    // Texts that met a vertical retrace late may run past it; few do.
    EXPECT_LT(t.pc.display.storesOutsideRetraceAfterVertical * 10, t.pc.display.stores);

    // The same stores with no waiting leave snow, so the count above means something.
    SimConsole v;
    v.pc.display.kind = Adapter::vga;
    v.start();
    v.console().clearScreen();
    v.console().showLine(text(std::string(70, 'v')));
    EXPECT_EQ(v.pc.display.statusReads, 0u);
    v.pc.display.kind = Adapter::cga;  // counts from here as if it were one
    v.console().putText(text(std::string(70, 'v')));
    EXPECT_GT(v.pc.display.storesOutsideRetrace, 0u);
}

TEST(ConsoleCga, PortThatNeverChangesCannotHang) {
    for (uint8_t value : {uint8_t(0xFF), uint8_t(0x01), uint8_t(0x00)}) {
        SimConsole t;
        t.pc.display.kind = Adapter::cga;
        t.pc.display.stuckStatus = true;
        t.pc.display.statusValue = value;
        t.start();
        t.console().showLine(text("stuck"));
        EXPECT_EQ(t.screen()[0], "stuck");
        if (value & 0x08) {
            EXPECT_EQ(t.pc.display.statusReads, 1u);  // vertical seen: the rest at once
        }
    }
}

TEST(ConsoleMonochrome, Mode7ShapesAndNoRetraceWait) {
    SimConsole t;
    t.pc.display.mode = 7;
    t.pc.display.kind = Adapter::mda;
    t.pc.display.stuckStatus = true;  // a Hercules' port reads FFh
    t.start();
    EXPECT_EQ(t.state().normalShape, 0x0C0C);
    EXPECT_EQ(t.state().insertShape, 0x040C);
    t.console().clearScreen();
    t.console().showLine(text("mono"));
    EXPECT_EQ(t.pc.display.statusReads, 0u);
    t.console().showCursor(false);
    EXPECT_EQ(t.pc.display.shape, 0x0C0C);
    t.console().showCursor(true);
    EXPECT_EQ(t.pc.display.shape, 0x040C);
    t.console().hideCursor();
    EXPECT_EQ(t.pc.display.shape, 0x2707);
}

TEST(ConsoleCursor, ShownAtCursorInShapeAndHiddenOtherwise) {
    SimConsole t;
    t.start();
    t.console().clearScreen();
    EXPECT_EQ(t.pc.display.shape, 0x2707);
    t.console().putText(text(std::string(80, 'w')));  // wrap pending
    t.console().showCursor(false);
    EXPECT_TRUE(t.pc.display.cursorVisible());
    EXPECT_EQ(t.pc.display.shape, 0x0707);
    EXPECT_EQ(t.pc.display.cursorRow(), 1);
    EXPECT_EQ(t.pc.display.cursorColumn(), 80);  // at most the last column
    t.console().showCursor(true);
    EXPECT_EQ(t.pc.display.shape, 0x0407);
    t.console().hideCursor();
    EXPECT_FALSE(t.pc.display.cursorVisible());
}

TEST(ConsoleGraphics, WritesThroughBiosAndDrawsItsOwnCursor) {
    SimConsole t;
    t.pc.display.mode = 0x12;
    t.start();
    EXPECT_TRUE(t.state().graphics);
    t.console().clearScreen();
    t.console().showLine(text("KESTRIN v1.01.  Runs Quandor #2 straight from DOS."));
    t.console().showLine(Text{});
    t.console().putText(text("What name will you use for the game? "));
    EXPECT_EQ(t.pc.display.stores, 0u);  // nothing into text memory
    EXPECT_EQ(t.pc.display.modeSets, 0u);
    EXPECT_EQ(t.screen()[0], "KESTRIN v1.01.  Runs Quandor #2 straight from DOS.");
    EXPECT_EQ(t.screen()[2], "What name will you use for the game?");
    t.console().putText(text(std::string(50, 'g')));  // wraps at 80 as on a text display
    EXPECT_EQ(t.screen()[2], "What name will you use for the game? " + std::string(43, 'g'));
    EXPECT_EQ(t.screen()[3], std::string(7, 'g'));
    t.console().putText(text("abc"));
    t.console().putCursorBack({4, 9});  // over the 'b'
    t.console().showCursor(true);
    EXPECT_EQ(t.pc.display.cell(4, 9).overlay, 220);
    EXPECT_EQ(t.pc.display.cell(4, 9).character, 'b');
    t.console().hideCursor();
    EXPECT_EQ(t.pc.display.cell(4, 9).overlay, 0);
    EXPECT_EQ(t.pc.display.cell(4, 9).character, 'b');
    for (int i = 0; i < 30; ++i) t.console().showLine(text("scroll"));
    EXPECT_EQ(t.screen()[22], "scroll");
    EXPECT_EQ(t.screen()[23], "");
    EXPECT_EQ(t.state().cursorRow, 24);
}

TEST(ConsoleOtherSize, GetsATextModeOfItsOwnAtFirstOutput) {
    struct Case {
        uint8_t columns, rows, mode;
        Adapter kind;
        uint8_t ownMode;
    } cases[] = {
        {80, 30, 3, Adapter::vga, 3},
        {132, 25, 3, Adapter::vga, 3},
        {80, 25, 0x54, Adapter::vga, 3},  // a vendor's mode number
        {80, 28, 7, Adapter::mda, 7},
    };
    for (const Case& c : cases) {
        SimConsole t(c.columns, c.rows);
        t.pc.display.mode = c.mode;
        t.pc.display.kind = c.kind;
        t.start();
        EXPECT_EQ(t.pc.display.modeSets, 0u);  // set-up draws nothing
        t.console().clearScreen();
        t.console().showLine(text("own mode"));
        EXPECT_EQ(t.pc.display.modeSets, 1u);
        EXPECT_EQ(t.pc.display.mode, c.ownMode);
        EXPECT_EQ(t.state().width, 80);
        EXPECT_EQ(t.state().rows, 25);
        EXPECT_EQ(t.screen()[0], "own mode");
        EXPECT_EQ(t.state().cursorRow, 2);
        t.console().restoreConsole();
        EXPECT_EQ(t.pc.display.mode, c.mode);  // set back: that clears the screen
        EXPECT_EQ(t.pc.display.modeSets, 2u);
    }
}

// Standard output at the console: DOS's console device writes at the
// display's cursor, and the console's record follows what it wrote.
TEST(ConsoleDevice, DirectOutputAppearsAtTheCursorAndMovesIt) {
    SimConsole t;
    t.start();
    t.console().clearScreen();
    t.console().putText(text("What name will you use for the game? Ace"));
    t.console().directOutput("*Break*");
    EXPECT_EQ(t.screen()[0], "What name will you use for the game? Ace*Break*");
    EXPECT_EQ(t.state().cursorRow, 1);
    EXPECT_EQ(t.state().cursorColumn, 48);
    t.console().directOutput("\r\n");
    EXPECT_EQ(t.pc.display.cursorRow(), 2);
    EXPECT_EQ(t.state().cursorRow, 2);
    EXPECT_EQ(t.state().cursorColumn, 1);
    // A handle write lands at the same cursor.
    const char report[] = "\r\nBad file name in module KESTRIN  at address 0000:0007";
    t.pc.stdio.writeOutput(report, sizeof report - 1);
    t.console().directOutput("\r\n");
    EXPECT_EQ(t.screen()[1], "");
    EXPECT_EQ(t.screen()[2], "Bad file name in module KESTRIN  at address 0000:0007");
    EXPECT_EQ(t.state().cursorRow, t.pc.display.cursorRow());
    t.pc.stdio.directOutput(8);
    t.pc.stdio.directOutput('k');
    t.pc.stdio.directOutput(7);
    EXPECT_EQ(t.pc.display.beeps, 1);
    EXPECT_EQ(t.screen()[3], "k");
}

TEST(ConsoleDevice, LineFeedOnBottomRowScrollsWindowOnly) {
    SimConsole t;
    t.start();
    t.console().clearScreen();
    t.console().toggleFunctionKeyBar();
    for (int i = 0; i < 23; ++i) t.console().showLine(text("row"));
    t.console().putText(text("last"));
    t.console().directOutput("\r\nafter");
    EXPECT_EQ(t.screen()[22], "last");
    EXPECT_EQ(t.screen()[23], "after");
    EXPECT_EQ(t.screen()[24].substr(0, 9), "1       2");
    EXPECT_EQ(t.state().cursorRow, 24);
}

TEST(ConsoleDevice, FlushDropsTypedAheadKeysOnly) {
    SimConsole t;
    t.pc.keyboard.keys = {{0x1E61, true}, {0x3062, true}, {0x2E63, false}, {0x2064, true}};
    EXPECT_EQ(t.pc.stdio.flushAndReadKey(), 'c');
    ASSERT_EQ(t.pc.keyboard.keys.size(), 1u);
    t.pc.stdio.flushKeyboard();
    EXPECT_TRUE(t.pc.keyboard.keys.empty());
}

}  // namespace
}  // namespace kestrin
