// The POSIX display's bytes: what present() sends for the console's
// operations, one write() each, with the fixed sequences and nothing else,
// and what a terminal shows of them (support/ecma48_terminal.h).

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <memory>
#include <regex>
#include <string>

#include "../support/ecma48_terminal.h"
#include "../support/sim_console.h"
#include "platform/posix/posix_display.h"
#include "platform/posix/posix_signals.h"
#include "platform/terminal/cp437.h"

namespace kestrin {
namespace {

using posix::PosixDisplay;
using test::banner;
using test::text;

const std::string esc = "\x1b";

size_t count(const std::string& hay, const std::string& needle) {
    size_t n = 0;
    for (size_t at = hay.find(needle); at != std::string::npos; at = hay.find(needle, at + 1)) ++n;
    return n;
}

// Standard output on the terminal, as the POSIX platform has it: DOS's
// console device, whose bytes the display writes at its cursor.
struct TerminalStdout final : StandardIo {
    explicit TerminalStdout(StandardIo& rest, PosixDisplay& display)
        : rest_(rest), display_(display) {}
    DosResult readInputByte(uint8_t& byte) override { return rest_.readInputByte(byte); }
    DosResult writeOutput(const void* bytes, uint16_t count) override {
        display_.teletype(static_cast<const uint8_t*>(bytes), count);
        display_.present();
        return DosResult::success(count);
    }
    DosResult deviceInformation(uint16_t handle) override {
        return rest_.deviceInformation(handle);
    }
    void directOutput(uint8_t byte) override { writeOutput(&byte, 1); }
    void flushKeyboard() override { rest_.flushKeyboard(); }
    uint8_t flushAndReadKey() override { return rest_.flushAndReadKey(); }

private:
    StandardIo& rest_;
    PosixDisplay& display_;
};

// A console whose display is a PosixDisplay writing into a pipe.
struct TerminalConsole {
    explicit TerminalConsole(int columns = 80, int rows = 25, bool utf8 = true)
        : terminal(columns, rows, true) {
        EXPECT_EQ(::pipe(fds), 0);
        ::fcntl(fds[0], F_SETFL, O_NONBLOCK);
        ::fcntl(fds[1], F_SETPIPE_SZ, 1 << 20);
        display = std::make_unique<PosixDisplay>(fds[1], columns, rows, utf8);
        terminalStdout = std::make_unique<TerminalStdout>(pc.stdio, *display);
        platform = std::make_unique<Platform>(
            Platform{pc.files, *terminalStdout, *display, pc.keyboard, pc.process});
        run = std::make_unique<Run>(*platform);
        run->console.setUpConsole();
        run->console.testRedirection();
    }
    ~TerminalConsole() {
        ::close(fds[0]);
        ::close(fds[1]);
    }
    Console& console() { return run->console; }
    // What the display has sent since the last call; the terminal takes it.
    std::string sent() {
        std::string out;
        char buf[65536];
        ssize_t n;
        while ((n = ::read(fds[0], buf, sizeof buf)) > 0) out.append(buf, size_t(n));
        terminal.feed(out);
        EXPECT_EQ(terminal.fault(), "");
        return out;
    }
    // A row of the terminal from 1, as ASCII, trailing blanks dropped.
    std::string shown(int row) const {
        std::string line;
        for (int c = 0; c < terminal.columns(); ++c) line += terminal.cell(row - 1, c).glyph;
        while (!line.empty() && line.back() == ' ') line.pop_back();
        return line;
    }
    // A row of the display's shadow from 1, the same way.
    std::string shadow(int row) const {
        std::string line;
        for (int c = 1; c <= display->columns(); ++c) line += char(display->character(row, c));
        while (!line.empty() && line.back() == ' ') line.pop_back();
        return line;
    }
    // The terminal's cursor, from 1, as "row,column shape" ("-" hidden).
    std::string cursor() const {
        return std::to_string(terminal.cursorRow() + 1) + "," +
               std::to_string(terminal.cursorColumn() + 1) + " " +
               (terminal.cursorVisible() ? std::to_string(terminal.cursorShape()) : "-");
    }
    void dialogue() {
        console().clearScreen();
        console().showLine(text(banner));
        console().showLine(Text{});
        console().putText(text("What name will you use for the game"));
        console().putChar('?');
        console().putChar(' ');
        console().showCursor(false);
    }

    test::Ecma48Terminal terminal;
    int fds[2];
    sim::SimPc pc;
    std::unique_ptr<PosixDisplay> display;
    std::unique_ptr<TerminalStdout> terminalStdout;
    std::unique_ptr<Platform> platform;
    std::unique_ptr<Run> run;
};

TEST(PosixDisplaySize, Rule) {
    struct Case {
        int terminalColumns, terminalRows;
        int columns, rows;
    } cases[] = {
        {80, 25, 80, 25}, {80, 24, 80, 24}, {79, 25, 40, 25}, {200, 60, 80, 50}, {80, 49, 80, 43},
        {80, 43, 80, 43}, {80, 42, 80, 25}, {40, 10, 40, 10}, {20, 5, 40, 5},    {80, 1, 80, 2},
    };
    for (const Case& c : cases) {
        uint8_t columns = 0, rows = 0;
        PosixDisplay::displaySize(c.terminalColumns, c.terminalRows, columns, rows);
        EXPECT_EQ(columns, c.columns) << c.terminalColumns << "x" << c.terminalRows;
        EXPECT_EQ(rows, c.rows) << c.terminalColumns << "x" << c.terminalRows;
    }
}

TEST(PosixDisplaySize, Utf8ByLocale) {
    EXPECT_TRUE(PosixDisplay::utf8Locale(nullptr, nullptr, "en_US.UTF-8"));
    EXPECT_TRUE(PosixDisplay::utf8Locale("", "", "de_DE.utf8"));
    EXPECT_TRUE(PosixDisplay::utf8Locale(nullptr, "C.UTF-8", "C"));
    EXPECT_FALSE(PosixDisplay::utf8Locale("C", nullptr, "en_US.UTF-8"));  // LC_ALL decides
    EXPECT_FALSE(PosixDisplay::utf8Locale(nullptr, nullptr, "en_US.ISO-8859-1"));
    EXPECT_FALSE(PosixDisplay::utf8Locale(nullptr, nullptr, nullptr));
}

TEST(PosixDisplayOutput, DialogueInOneWriteWithFixedSequencesOnly) {
    TerminalConsole t;
    t.dialogue();
    const std::string out = t.sent();
    EXPECT_EQ(t.display->writeCalls, 1u);
    EXPECT_EQ(out.substr(0, 16), esc + "[?1036s" + esc + "[?1036h");  // the user's own saved
    EXPECT_NE(out.find(esc + "[2J"), std::string::npos);
    EXPECT_NE(out.find(banner), std::string::npos);
    // The cursor stands after the prompt already: its shape alone follows.
    EXPECT_EQ(out.substr(out.size() - 7), "? " + esc + "[3 q");
    for (const char* never : {"[?1049", "[?47", "[?1047", "[6n", "[5n", "[c", "[>c", "]"})
        EXPECT_EQ(out.find(esc + never), std::string::npos) << never;
    for (char c : out)
        EXPECT_TRUE(static_cast<uint8_t>(c) >= 32 || c == 27 || c == '\r' || c == '\n') << int(c);
    EXPECT_EQ(t.shown(1), banner);
    EXPECT_EQ(t.shown(2), "");
    EXPECT_EQ(t.shown(3), "What name will you use for the game?");
    EXPECT_EQ(t.cursor(), "3,38 3");
    t.display->present();
    EXPECT_EQ(t.display->writeCalls, 1u);  // nothing changed: nothing sent
    EXPECT_EQ(t.sent(), "");
}

TEST(PosixDisplayOutput, ScrollRegionLivesForOneStep) {
    TerminalConsole t;
    t.dialogue();
    t.sent();
    t.console().hideCursor();
    t.console().toggleFunctionKeyBar();
    for (int i = 0; i < 30; ++i) t.console().showLine(text("line " + std::to_string(i)));
    t.console().showCursor(true);
    const std::string out = t.sent();
    EXPECT_EQ(t.display->writeCalls, 2u);
    const size_t scrolls = count(out, esc + "D");
    EXPECT_EQ(scrolls, 30u - 21u);  // rows 4..24 took the first lines
    EXPECT_EQ(count(out, esc + "[1;24r" + esc + "[24H" + esc + "D" + esc + "[r"), scrolls);
    EXPECT_EQ(count(out, esc + "[r"), scrolls);
    EXPECT_EQ(out.substr(out.size() - 5), esc + "[1 q");
    EXPECT_EQ(t.cursor(), "24,1 1");
    EXPECT_EQ(t.shown(23), "line 29");
    for (int row = 1; row <= 25; ++row) EXPECT_EQ(t.shown(row), t.shadow(row)) << row;
    EXPECT_EQ(t.display->character(25, 1), '1');  // the bar row stayed
    EXPECT_EQ(t.display->character(23, 1), 'l');
}

TEST(PosixDisplayOutput, EveryByteAsItsCp437Glyph) {
    for (bool utf8 : {true, false}) {
        TerminalConsole t(80, 25, utf8);
        t.console().clearScreen();
        t.console().beginEditing();  // every byte as its glyph
        for (int b = 0; b < 256; ++b) t.console().putChar(b == 13 ? 14 : static_cast<uint8_t>(b));
        t.display->present();
        const std::string out = t.sent();
        for (char c : out) EXPECT_TRUE(static_cast<uint8_t>(c) >= 32 || c == 27) << int(c);
        if (utf8) {
            for (int b = 1; b < 256; ++b) {
                if (b == 13) continue;
                char glyph[3];
                const std::string g(glyph, terminal::cp437Utf8(static_cast<uint8_t>(b), glyph));
                EXPECT_NE(out.find(g), std::string::npos) << b;
            }
            EXPECT_NE(out.find("\xe2\x98\xba"), std::string::npos);  // 1: the smiling face
            EXPECT_NE(out.find("\xe2\x8c\x82"), std::string::npos);  // 127: the house
        } else {
            for (char c : out)
                EXPECT_LT(static_cast<uint8_t>(c), 128) << int(static_cast<uint8_t>(c));
        }
    }
}

// A scroll of part of the width cannot be a scroll region on the terminal:
// the moved cells are drawn instead, and the rest of each row stays.
TEST(PosixDisplayOutput, ScrollOfPartOfTheWidthRedrawsTheCells) {
    TerminalConsole t;
    t.dialogue();
    t.sent();
    t.display->scrollUp(1, 7, 0, 10, 23, 79);
    t.display->present();
    const std::string out = t.sent();
    EXPECT_EQ(out.find(esc + "D"), std::string::npos) << out;
    EXPECT_EQ(out.find(";24r"), std::string::npos) << out;
    // Row 1 from column 11 takes row 2's blanks, row 2 the prompt's rest.
    EXPECT_EQ(t.shown(1), "KESTRIN v1");
    EXPECT_EQ(t.shown(2), "          will you use for the game?");
    EXPECT_EQ(t.shown(3), "What name");
    EXPECT_EQ(t.display->character(1, 9), 'v');  // left of the scroll
    EXPECT_EQ(t.display->character(1, 11), ' ');
    EXPECT_EQ(t.display->character(3, 1), 'W');
    EXPECT_EQ(t.display->character(3, 11), ' ');
}

// Cells beyond a terminal smaller than the display are never sent: the
// terminal would wrap them onto the next row.
TEST(PosixDisplayOutput, CellsBeyondASmallerTerminalAreClipped) {
    TerminalConsole t(20, 25);  // a 40-column display
    t.dialogue();
    const std::string out = t.sent();
    EXPECT_NE(out.find("KESTRIN v1.01.  Runs"), std::string::npos) << out;
    EXPECT_NE(out.find("What name will you u"), std::string::npos) << out;
    for (const char* cut : {"Quandor", "straight", "se for"})
        EXPECT_EQ(out.find(cut), std::string::npos) << cut;
    const std::regex position("\x1b\\[[0-9]+;([0-9]+)H");
    for (std::sregex_iterator m(out.begin(), out.end(), position), end; m != end; ++m)
        EXPECT_LE(std::stoi((*m)[1]), 20) << m->str().substr(1);
    EXPECT_EQ(t.display->character(1, 22), 'Q');  // kept in the shadow
    // The cursor after the prompt (column 38) waits at the terminal's last column.
    EXPECT_EQ(t.shown(4), "What name will you u");
    EXPECT_EQ(t.cursor(), "4,20 3");
}

TEST(PosixDisplayOutput, Cp437ReverseOfEveryGlyph) {
    for (int b = 1; b < 256; ++b)
        EXPECT_EQ(terminal::cp437FromCodePoint(terminal::cp437CodePoint(static_cast<uint8_t>(b))),
                  b)
            << b;
    EXPECT_EQ(terminal::cp437FromCodePoint(0xE9), 130);   // é
    EXPECT_EQ(terminal::cp437FromCodePoint(0x20AC), -1);  // the euro sign has none
}

TEST(PosixDisplayOutput, RedrawFromShadowWhenAsked) {
    TerminalConsole t;
    t.dialogue();
    t.sent();
    posix::redrawRequested = 1;
    t.display->present();
    EXPECT_EQ(posix::redrawRequested, 0);
    t.terminal.resize(80, 25);  // what the terminal shows after a resize is not known
    const std::string out = t.sent();
    EXPECT_NE(out.find(esc + "[2J"), std::string::npos);
    EXPECT_EQ(t.shown(1), banner);
    EXPECT_EQ(t.shown(3), "What name will you use for the game?");
    EXPECT_EQ(t.cursor(), "3,38 3");
}

// A clear queues its erases with moves relative to the cursor; a resize
// before they are sent puts the terminal's cursor anywhere, so they must
// not go out after it: the drawing anew alone does, beeps kept.
TEST(PosixDisplayOutput, NothingQueuedBeforeAResizeIsSentAfterIt) {
    TerminalConsole t;
    t.dialogue();
    t.console().clearScreen();
    t.console().putText(text("Ace"));
    t.display->present();
    t.sent();
    t.console().clearScreen();  // the cursor's row alone to erase: CR, CSI 2K
    t.display->teletype(reinterpret_cast<const uint8_t*>("\a"), 1);
    posix::redrawRequested = 1;
    t.display->present();
    t.terminal.resize(80, 25);
    const std::string out = t.sent();
    EXPECT_EQ(t.terminal.fault(), "");
    EXPECT_EQ(out.substr(0, 1), "\a") << out;
    for (int row = 1; row <= 25; ++row) EXPECT_EQ(t.shown(row), "") << row;
    EXPECT_EQ(t.terminal.beeps(), 1);
    EXPECT_EQ(t.cursor(), "1,1 3");
}

TEST(PosixDisplayOutput, ConsoleDeviceFollowsTheCursor) {
    TerminalConsole t;
    t.dialogue();
    t.console().putText(text("Ace"));
    t.sent();
    t.console().directOutput("*Break*\r\n\a");
    const std::string out = t.sent();
    EXPECT_NE(out.find("*Break*"), std::string::npos);
    EXPECT_NE(out.find('\a'), std::string::npos);
    EXPECT_EQ(t.display->character(3, 41), '*');
    EXPECT_EQ(t.console().state().cursorRow, 4);
    EXPECT_EQ(t.console().state().cursorColumn, 1);
    EXPECT_EQ(t.display->getCursor(0).row, 3);
    EXPECT_EQ(t.display->getCursor(0).column, 0);
}

// "*Break*" with standard input redirected ends the run with no line end:
// the terminal's cursor is left after it, not back at the end of the name,
// where the shell's prompt would overwrite it.
TEST(PosixDisplayOutput, RestoreLeavesTheCursorAfterDirectOutput) {
    TerminalConsole t;
    t.dialogue();
    t.console().putText(text("abcdef"));
    t.console().directOutput("*Break*");
    t.sent();
    t.console().restoreConsole();
    // The terminal's cursor stands after "*Break*" already: restoring moves it nowhere.
    const std::string out = t.sent();
    EXPECT_EQ(out.find('H'), std::string::npos) << out;
    EXPECT_EQ(t.display->getCursor(0).row, 2);
    EXPECT_EQ(t.display->getCursor(0).column, 50);
}

TEST(PosixDisplayOutput, RestoreGivesTheUsersCursorBack) {
    TerminalConsole t;
    t.dialogue();
    t.console().hideCursor();
    t.console().putChar(13);
    t.display->present();
    t.sent();
    t.console().restoreConsole();
    const std::string out = t.sent();
    EXPECT_EQ(count(out, esc + "[0 q"), 1u);
    EXPECT_EQ(count(out, esc + "[?25h"), 1u);
    EXPECT_EQ(t.cursor(), "4,1 0");
    EXPECT_EQ(t.display->getCursor(0).row, 3);  // the terminal's cursor waits there already
    EXPECT_EQ(t.display->getCursor(0).column, 0);
}

TEST(PosixDisplayOutput, NoTerminalKeepsShadowOnly) {
    PosixDisplay d(-1, 80, 25, true);
    d.storeCell(0, 'k', 7);
    d.present();
    EXPECT_EQ(d.character(1, 1), 'k');
    EXPECT_EQ(d.writeCalls, 0u);
    EXPECT_FALSE(d.live());
}

}  // namespace
}  // namespace kestrin
