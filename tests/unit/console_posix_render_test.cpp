// The ECMA-48 renderer against a terminal of the tests' own
// (support/ecma48_terminal.h): after every drawing of a long, seeded run of
// random screen changes, the terminal shows exactly the screen's cells,
// attributes and cursor; and the bytes of the editing steps a key makes.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <memory>
#include <random>
#include <string>

#include "../support/ecma48_terminal.h"
#include "../support/host_files.h"
#include "../support/tmux_terminal.h"
#include "launcher/launcher_services.h"
#include "main/sim_main.h"
#include "main/start_run.h"
#include "platform/posix/posix_display.h"
#include "platform/terminal/bios_screen.h"
#include "platform/terminal/cp437.h"
#include "platform/terminal/ecma48_renderer.h"
#include "services/run.h"

namespace kestrin {
namespace {

using terminal::BiosScreen;
using terminal::Ecma48Renderer;
using terminal::ScreenCell;
using terminal::ScrollStep;
using test::Ecma48Terminal;

// A BIOS screen, the renderer drawing it into a pipe, and the terminal that
// the pipe's bytes go to, put together as PosixDisplay puts the first two.
struct Rig {
    Rig(int terminalColumns, int terminalRows, bool glyphsUtf8, bool lineFeedReturns)
        : utf8(glyphsUtf8), terminal(terminalColumns, terminalRows, lineFeedReturns) {
        uint8_t columns = 0, rows = 0;
        posix::PosixDisplay::displaySize(terminalColumns, terminalRows, columns, rows);
        screen = std::make_unique<BiosScreen>(columns, rows);
        renderer = std::make_unique<Ecma48Renderer>(true, columns, rows, terminalColumns,
                                                    terminalRows, glyphsUtf8);
    }
    int columns() const { return screen->columns(); }
    int rows() const { return screen->rows(); }

    void scrolled(const ScrollStep& step) {
        if (screen->drawn()) renderer->scrolled(step);
    }
    void teletype(uint8_t byte) {
        const BiosScreen::Teletype effect = screen->teletype(byte);
        if (effect.beep) renderer->beep();
        scrolled(effect.scroll);
    }
    void put(int row, int column, ScreenCell cell) {
        screen->storeCell(static_cast<uint16_t>((row * columns() + column) * 2), cell.character,
                          cell.attribute);
    }
    ScreenCell at(int row, int column) const { return screen->row(row)[column]; }
    void resize(int terminalColumns, int terminalRows) {
        terminal.resize(terminalColumns, terminalRows);
        renderer->setTerminalSize(terminalColumns, terminalRows);
        renderer->forgetAll();
        screen->markDirty();
    }
    // A stop and a continue, as PosixDisplay::present takes them.
    void takenBack() {
        terminal.takenBackFromUser();
        renderer->forgetCursorModes();
        renderer->setUp();
        renderer->forgetAll();
        screen->markDirty();
    }
    // As PosixDisplay::present; the bytes are kept in sent and go to the terminal.
    void present() {
        if (screen->dirty() && screen->drawn()) {
            renderer->renderCells(*screen);
            screen->clean();
        }
        if (screen->drawn()) renderer->renderCursor(*screen);
        sent = renderer->takeOutput();
        terminal.feed(sent);
    }

    std::string glyph(uint8_t character) const {
        char g[3];
        return utf8 ? std::string(g, terminal::cp437Utf8(character, g))
                    : std::string(1, terminal::cp437Ascii(character));
    }
    // The terminal shows the screen: every cell of the screen it has room
    // for, blanks beyond, the cursor where the screen's is (on the terminal's
    // last row or column where the terminal is smaller), in its shape.
    ::testing::AssertionResult showsTheScreen() const {
        if (!terminal.fault().empty()) return ::testing::AssertionFailure() << terminal.fault();
        if (!screen->drawn()) return ::testing::AssertionSuccess();
        for (int r = 0; r < terminal.rows(); ++r)
            for (int c = 0; c < terminal.columns(); ++c) {
                Ecma48Terminal::Cell want;
                if (r < rows() && c < columns())
                    want = {glyph(at(r, c).character), at(r, c).attribute};
                const Ecma48Terminal::Cell& have = terminal.cell(r, c);
                if (!(have == want))
                    return ::testing::AssertionFailure()
                           << "row " << r << " column " << c << ": shows \"" << have.glyph
                           << "\" attribute " << have.attribute << ", the screen has \""
                           << want.glyph << "\" attribute " << want.attribute;
            }
        const BiosCursor cur = screen->cursor(screen->page());
        const int row = std::min<int>(cur.row, terminal.rows() - 1);
        const int column = std::min<int>(cur.column, terminal.columns() - 1);
        if (!terminal.cursorKnown() || terminal.cursorRow() != row ||
            terminal.cursorColumn() != column)
            return ::testing::AssertionFailure()
                   << "cursor at " << terminal.cursorRow() << "," << terminal.cursorColumn()
                   << ", the screen's at " << row << "," << column;
        const uint16_t shape = screen->shape();
        const bool visible = !(shape & 0x2000);
        if (terminal.cursorVisible() != visible)
            return ::testing::AssertionFailure() << "cursor shown: " << terminal.cursorVisible();
        const int wanted =
            shape == BiosScreen::startShape ? 0 : ((shape >> 8) == (shape & 0xFF) ? 3 : 1);
        if (visible && terminal.cursorShape() != wanted)
            return ::testing::AssertionFailure() << "cursor shape " << terminal.cursorShape();
        if (!terminal.altSendsEscape()) return ::testing::AssertionFailure() << "no set-up";
        return ::testing::AssertionSuccess();
    }

    bool utf8;
    Ecma48Terminal terminal;
    std::unique_ptr<BiosScreen> screen;
    std::unique_ptr<Ecma48Renderer> renderer;
    std::string sent;
};

// Random changes of the kinds the console makes, weighted to the edits of
// a line (typing, shifts of a row's tail, cut tails, moves), with scrolls,
// the teletype, attributes, shapes, the last column, pages, a mode set, a
// resize, a stop and continue and the kernel's echo among them. Every draw
// is a statement of its own, never one of several arguments of a call
// (whose order each compiler chooses), so that a seed makes the same run
// under every compiler.
void randomStep(Rig& rig, std::mt19937& random, std::string& log, bool terminalChanges = true) {
    auto pick = [&](int n) { return static_cast<int>(random() % unsigned(n)); };
    const uint8_t attributes[] = {7, 7, 7, 0x1F, 0x70, 0x0E, 0x8C, 0x07 | 0x80, 0x47};
    auto attribute = [&] { return attributes[pick(sizeof attributes)]; };
    auto character = [&] {
        const int k = pick(10);
        return static_cast<uint8_t>(k < 6 ? 'a' + pick(26) : k < 8 ? ' ' : pick(256));
    };
    BiosScreen& s = *rig.screen;
    const int columns = rig.columns(), rows = rig.rows();
    const BiosCursor cur = s.cursor(s.page());
    const int row = cur.row, column = cur.column;
    auto moveCursor = [&](int r, int c) {
        s.setCursorPosition(s.page(), static_cast<uint8_t>(std::clamp(r, 0, rows - 1)),
                            static_cast<uint8_t>(std::clamp(c, 0, columns - 1)));
    };
    const int op = pick(100);
    if (op < 24) {
        log += "type ";
        const uint8_t ch = character(), a = attribute();
        const auto count = static_cast<uint16_t>(1 + pick(2));
        s.writeCharAttr(s.page(), ch, a, count);
        moveCursor(row, column + 1);
    } else if (op < 38) {
        log += "move ";
        const int k = pick(4);
        if (k == 0) {
            const int r = pick(rows);
            moveCursor(r, pick(columns));
        } else if (k == 1)
            moveCursor(row, column + pick(13) - 6);
        else if (k == 2)
            moveCursor(row + pick(5) - 2, k == 2 ? 0 : column);
        else
            moveCursor(row, columns - 1);
    } else if (op < 48) {
        log += "delete ";
        const int n = 1 + pick(3);
        for (int c = column; c < columns; ++c)
            rig.put(row, c, c + n < columns ? rig.at(row, c + n) : ScreenCell{});
    } else if (op < 58) {
        log += "insert ";
        const int n = 1 + pick(2);
        for (int c = columns - 1; c >= column + n; --c) rig.put(row, c, rig.at(row, c - n));
        for (int c = column; c < column + n && c < columns; ++c)
            rig.put(row, c, ScreenCell{character(), attribute()});
    } else if (op < 63) {
        log += "cut ";
        for (int c = column; c < columns; ++c) rig.put(row, c, ScreenCell{});
    } else if (op < 68) {
        log += "row ";
        const int r = pick(rows), from = pick(columns), a = attribute();
        for (int c = from; c < columns; ++c)
            rig.put(r, c, ScreenCell{pick(3) ? character() : uint8_t(' '), uint8_t(a)});
    } else if (op < 74) {
        log += "scroll ";
        const int top = pick(rows), bottom = top + pick(rows - top);
        const bool whole = pick(3) != 0;
        const int left = whole ? 0 : pick(columns),
                  right = whole ? columns - 1 : left + pick(columns - left);
        const auto lines = static_cast<uint8_t>(pick(4));
        const uint8_t a = pick(4) ? 7 : attribute();
        rig.scrolled(s.scrollUp(lines, a, static_cast<uint8_t>(top), static_cast<uint8_t>(left),
                                static_cast<uint8_t>(bottom), static_cast<uint8_t>(right)));
    } else if (op < 82) {
        log += "teletype ";
        const char bytes[] = "abc XYZ\r\n\b\a";
        for (int i = 1 + pick(8); i > 0; --i) rig.teletype(uint8_t(bytes[pick(sizeof bytes - 1)]));
    } else if (op < 87) {
        log += "shape ";
        const uint16_t shapes[] = {BiosScreen::startShape, 0x0707, 0x000F, 0x2607, 0x2000};
        s.setCursorShape(shapes[pick(5)]);
    } else if (op < 92) {
        log += "last-column ";
        moveCursor(pick(rows), columns - 1);
        const uint8_t ch = character(), a = attribute();
        s.writeCharAttr(s.page(), ch, a, 1);
    } else if (op < 94) {
        log += "page ";
        const uint16_t pageBytes = static_cast<uint16_t>((columns * rows * 2 + 0xFF) & ~0xFF);
        for (int i = 0; i < 20; ++i) {
            const auto offset = static_cast<uint16_t>(pageBytes + 2 * pick(columns * rows));
            const uint8_t ch = character(), a = attribute();
            s.storeCell(offset, ch, a);
        }
        s.selectPage(static_cast<uint8_t>(pick(2)));
    } else if (op < 95) {
        log += "mode ";
        rig.scrolled(s.setMode());
    } else if (op < 98 && !terminalChanges) {
        log += "nothing ";
    } else if (op < 97) {
        log += "resize ";
        const int sizes[][2] = {{80, 25}, {100, 30}, {70, 20}, {30, 12}, {80, 24}, {40, 25}};
        const auto& size = sizes[pick(6)];
        if (pick(4))
            rig.resize(size[0], size[1]);
        else
            rig.takenBack();
    } else if (op < 98) {
        log += "echo ";
        if (rig.terminal.cursorKnown()) {
            rig.terminal.scribble("typed");
            rig.renderer->forgetCells();
            if (s.drawn()) s.markDirty();
        }
    } else {
        log += "beep ";
        rig.renderer->beep();
    }
}

TEST(PosixRenderer, TheTerminalShowsTheScreenAfterEveryRandomDrawing) {
    const int sizes[][2] = {{80, 25}, {100, 30}, {30, 20}, {80, 24}, {40, 25}};
    for (unsigned seed = 1; seed <= 60; ++seed) {
        const auto& size = sizes[seed % 5];
        Rig rig(size[0], size[1], seed & 1, (seed >> 1) & 1);
        std::mt19937 random(seed);
        std::string log;
        for (int step = 0; step < 400; ++step) {
            randomStep(rig, random, log);
            if (random() % 3 == 0) continue;  // some drawings take several changes
            rig.present();
            ASSERT_TRUE(rig.showsTheScreen())
                << "seed " << seed << " step " << step << " (terminal " << size[0] << "x" << size[1]
                << ", utf8 " << rig.utf8
                << "), the last changes: " << log.substr(log.size() > 200 ? log.size() - 200 : 0);
            log.clear();
        }
        EXPECT_GT(rig.terminal.beeps(), 0) << seed;
    }
}

// The tests' terminal held to a real one: the bytes of a long random run
// (no resize, no echo: those come from outside) replayed in tmux show the
// screen's rows and cursor there too.
TEST(PosixRenderer, TmuxShowsTheScreenToo) {
    for (unsigned seed : {7u, 8u}) {
        Rig rig(80, 25, true, true);
        std::mt19937 random(seed);
        std::string log, all;
        for (int step = 0; step < 300; ++step) {
            randomStep(rig, random, log, false);
            rig.present();
            all += rig.sent;
        }
        ASSERT_TRUE(rig.showsTheScreen()) << seed;
        test::TmuxTerminal term(80, 25);
        test::writeWholeFile(term.scratch() + "/bytes", all);
        term.start("cat bytes", term.scratch());
        ASSERT_TRUE(term.waitExit()) << seed;
        const std::vector<std::string> rows = term.screen();
        for (int r = 0; r < rig.rows(); ++r) {
            std::string want;
            for (int c = 0; c < rig.columns(); ++c) want += rig.glyph(rig.at(r, c).character);
            while (!want.empty() && want.back() == ' ') want.pop_back();
            EXPECT_EQ(rows[std::size_t(r)], want) << "seed " << seed << " row " << r + 1;
        }
        const BiosCursor cur = rig.screen->cursor(rig.screen->page());
        EXPECT_EQ(term.cursor(), std::make_pair(cur.row + 1, cur.column + 1)) << seed;
    }
}

// The bytes of one key at the name prompt, the whole program running on
// the simulated PC with the POSIX display on a terminal of 25 rows: the line
// typed ahead, then the keys that set the step up, then the key itself.
std::string bytesOfKey(const std::string& setUp, const std::string& key, int columns) {
    int fds[2];
    EXPECT_EQ(::pipe(fds), 0);
    ::fcntl(fds[0], F_SETFL, O_NONBLOCK);
    ::fcntl(fds[1], F_SETPIPE_SZ, 1 << 20);
    auto drain = [&] {
        std::string out;
        char buf[65536];
        ssize_t n;
        while ((n = ::read(fds[0], buf, sizeof buf)) > 0) out.append(buf, size_t(n));
        return out;
    };
    sim::SimPc pc;
    pc.files.addDirectory("C:\\BBS");
    pc.files.files["C:\\CONFIG.QDR"].bytes = std::string(204, ' ');
    pc.process.tail = " C:\\BBS\\";
    pc.keyboard.type("The quick brown fox jumps over lazy dogs" + setUp, true);
    pc.keyboard.type(key + "<Enter>", false);
    // The key arrives while the program waits for it: what was sent until
    // then is the set-up's, what is sent until Enter arrives the key's.
    std::string bytes;
    pc.keyboard.whileWaiting = [&] { bytes = drain(); };
    posix::PosixDisplay display(fds[1], columns, 25, true);
    Platform platform{pc.files, pc.stdio, display, pc.keyboard, pc.process};
    Run run(platform);
    try {
        startRun(run, pc.process);
    } catch (const sim::SimExit&) {
    }
    ::close(fds[0]);
    ::close(fds[1]);
    return bytes;
}

// The cheapest bytes for each editing step: backspaces and relative moves
// where the cursor stays on its row, the character under the cursor written
// again where that is shorter, the tail shifted by delete or insert
// character, a tail that becomes blank erased at once, and no hiding of the
// cursor. The line fills columns 38 to 77; the cursor is at 78 after it.
// On 40 columns it fills row 3 from column 38 and row 4 up to column 37.
TEST(PosixRenderer, EditingKeysSendTheirShortestBytes) {
    const std::string left20 = [] {
        std::string s;
        for (int i = 0; i < 20; ++i) s += "<Left>";
        return s;
    }();
    const struct {
        const char* what;
        std::string setUp, key, bytes;
        int columns = 80;
    } cases[] = {
        {"Left", "", "<Left>", "\b"},
        {"Right: the character under the cursor again", left20, "<Right>", "j"},
        {"Backspace at the end", "", "<BS>", "\b \b"},
        {"Backspace in the middle", left20, "<BS>", "\b\x1b[P"},
        {"Del in the middle", left20, "<Del>", "\x1b[P"},
        {"insert in the middle", left20 + "<Ins>", "x", "\x1b[@x"},
        {"overwrite in the middle", left20, "x", "x"},
        {"Ctrl-End cuts the tail", left20, "<C-End>", "\x1b[K"},
        {"Esc erases the line", "", "<Esc>", "\x1b[40D\x1b[K"},
        {"Ctrl-Left", "", "<C-Left>", "\x1b[4D"},
        {"Ctrl-Right", "<Home>", "<C-Right>", "\x1b[4C"},
        {"Home", "", "<Home>", "\x1b[40D"},
        {"End", "<Home>", "<End>", "\x1b[40C"},
        {"Home one row up", "", "<Home>", "\x1b[A", 40},
    };
    for (const auto& c : cases) EXPECT_EQ(bytesOfKey(c.setUp, c.key, c.columns), c.bytes) << c.what;
}

// The bytes of one change of the screen's cells, a row each where no key
// of the prompt makes the change: the change made at the cursor, in the
// top left corner of a screen drawn blank.
TEST(PosixRenderer, DrawingsSendTheirExactBytes) {
    const struct {
        const char* what;
        ScreenCell cell;
        std::string bytes;
    } cases[] = {
        // Red (CGA 4) on blue (CGA 1): ECMA-48 numbers them 1 and 4.
        {"the CGA's colour order reversed", {'x', 0x14}, "\x1b[0;31;44mx\b"},
        {"bright, blinking", {'x', 0x8E}, "\x1b[0;1;5;33;40mx\b"},
    };
    for (const auto& c : cases) {
        Rig rig(80, 25, true, true);
        rig.put(0, 1, ScreenCell{});  // drawn, and blank
        rig.present();
        rig.put(0, 0, c.cell);
        rig.present();
        EXPECT_EQ(rig.sent, c.bytes) << c.what;
        EXPECT_TRUE(rig.showsTheScreen()) << c.what;
    }
}

}  // namespace
}  // namespace kestrin
