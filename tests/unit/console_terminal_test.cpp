// The native program under a real terminal (tmux): the screen it leaves
// equals the simulated PC's for the same run, cell for cell; the terminal's
// modes come back; redirected standard output stays off the display.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../support/screen_rows.h"
#include "../support/texts.h"
#include "../support/tmux_terminal.h"
#include "main/sim_main.h"

namespace kestrin {
namespace {

using test::banner;
using test::program;
using test::prompt;
using test::TmuxTerminal;

struct SimScreen {
    std::vector<std::string> rows;  // UTF-8, trailing blanks dropped
    int cursorRow, cursorColumn;
};

SimScreen simRun(uint8_t columns, uint8_t rows, const std::string& name) {
    sim::SimPc pc(columns, rows);
    pc.display.fixedSize = true;  // as a terminal is
    pc.stdio.input = name + "\r";
    for (char c : name)
        pc.keyboard.keys.push_back({static_cast<uint16_t>(static_cast<uint8_t>(c)), true});
    pc.keyboard.keys.push_back({0x1C0D, true});
    pc.run();
    SimScreen s;
    s.rows = test::utf8Rows(pc.display);
    s.cursorRow = pc.display.cursorRow();
    s.cursorColumn = pc.display.cursorColumn();
    return s;
}

TEST(ConsoleTerminal, DialogueScreenEqualsTheSims) {
    struct Case {
        int terminalColumns, terminalRows;
        uint8_t columns, rows;  // the display the size rule gives
    } cases[] = {
        {80, 25, 80, 25},  {80, 24, 80, 24}, {100, 30, 80, 25}, {60, 25, 40, 25},
        {132, 52, 80, 50}, {30, 20, 40, 20},  // narrower than the display: clipped, never wrapped
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.terminalColumns) + "x" + std::to_string(c.terminalRows));
        TmuxTerminal term(c.terminalColumns, c.terminalRows);
        term.start(program(), term.scratch());
        ASSERT_TRUE(term.waitForText("What name"));
        term.type("Ace");
        term.key("Enter");
        ASSERT_TRUE(term.waitExit());
        EXPECT_EQ(term.exitStatus(), 0);
        const auto shown = term.screen();
        const SimScreen sim = simRun(c.columns, c.rows, "Ace");
        for (int r = 0; r < c.terminalRows; ++r) {
            if (r < c.rows) {
                std::string expected = sim.rows[size_t(r)].substr(0, size_t(c.terminalColumns));
                while (!expected.empty() && expected.back() == ' ') expected.pop_back();
                EXPECT_EQ(shown[size_t(r)], expected) << "row " << r + 1;
            } else {
                EXPECT_EQ(shown[size_t(r)], "") << "row " << r + 1;  // below the display
            }
        }
        EXPECT_EQ(term.cursor(), std::make_pair(sim.cursorRow, sim.cursorColumn));
        EXPECT_TRUE(term.cursorVisible());
        EXPECT_EQ(term.modesAfter(), term.modesBefore());
        EXPECT_FALSE(term.modesBefore().empty());
    }
}

// A resize while the prompt waits redraws from the shadow buffer: clipped on
// a smaller terminal, whole again on a larger one.
TEST(ConsoleTerminal, ResizeRedrawsFromTheShadow) {
    TmuxTerminal term(80, 25);
    term.start(program(), term.scratch());
    ASSERT_TRUE(term.waitForText("game?"));
    term.resize(30, 20);
    EXPECT_TRUE(term.waitFor([&] {
        auto s = term.screen();
        return s[0] == banner.substr(0, 30) && s[1].empty() && s[2] == prompt.substr(0, 30) &&
               s[3].empty();
    })) << term.screen()[0]
        << "|" << term.screen()[2] << "|" << term.screen()[3];
    term.resize(80, 25);
    EXPECT_TRUE(term.waitFor([&] {
        auto s = term.screen();
        return s[0] == banner && s[2] == prompt + "?" && s[3].empty();
    }));
    EXPECT_EQ(term.cursor(), std::make_pair(3, 38));
    term.type("Ace");
    term.key("Enter");
    ASSERT_TRUE(term.waitExit());
    EXPECT_EQ(term.screen()[2], prompt + "? Ace");
}

TEST(ConsoleTerminal, AsciiTerminalGetsPlainCharacters) {
    TmuxTerminal term(80, 25);
    term.start(program(), term.scratch(), "");
    ASSERT_TRUE(term.waitForText("game?"));
    EXPECT_EQ(term.screen()[0], banner);
    term.type("Ace");
    term.key("Enter");
    ASSERT_TRUE(term.waitExit());
}

TEST(ConsoleTerminal, RedirectedOutputStaysOffTheDisplay) {
    TmuxTerminal term(80, 25);
    term.start(program() + " > out.txt", term.scratch());
    ASSERT_TRUE(term.waitFor([&] {
        return test::readWholeFile(term.scratch() + "/out.txt").find("game?") != std::string::npos;
    }));
    for (const auto& row : term.screen()) EXPECT_EQ(row, "");  // cleared, and nothing shown
    term.type("Ace");
    term.key("Enter");
    ASSERT_TRUE(term.waitExit());
    const std::string out = test::readWholeFile(term.scratch() + "/out.txt");
    EXPECT_EQ(out.substr(0, banner.size() + 4 + prompt.size() + 2),
              banner + "\r\n\r\n" + prompt + "? ");
    for (const auto& row : term.screen()) {
        EXPECT_EQ(row.find("KESTRIN"), std::string::npos);
        EXPECT_EQ(row.find(prompt), std::string::npos);
    }
    EXPECT_EQ(term.modesAfter(), term.modesBefore());
}

// Without a controlling terminal the display is the shadow buffer alone.
TEST(ConsoleTerminal, NoTerminalAtAll) {
    TmuxTerminal scratch(80, 25);  // only for its directory
    const std::string dir = scratch.scratch();
    const int rc = std::system(("cd " + test::shellQuote(dir) + " && printf 'Ace\\n' | setsid " +
                                program() + " > out.txt 2> err.txt")
                                   .c_str());
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(test::readWholeFile(dir + "/out.txt").substr(0, banner.size() + 4),
              banner + "\r\n\r\n");
    EXPECT_EQ(test::readWholeFile(dir + "/err.txt"), "");
}

}  // namespace
}  // namespace kestrin
