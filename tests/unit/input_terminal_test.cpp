// The name prompt of the native program under a real terminal (tmux): keys
// as the terminal sends them give the same screen, cursor and drop file as
// the same keys on the simulated PC; Ctrl-C shows "*Break*" after the text.

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "../support/screen_rows.h"
#include "../support/tmux_terminal.h"
#include "main/sim_main.h"

namespace kestrin {
namespace {

using test::TmuxTerminal;

struct SimResult {
    std::vector<std::string> rows;  // UTF-8 glyphs, trailing blanks dropped
    int cursorRow, cursorColumn;
    std::string dropFile;
};

SimResult simRun(const std::string& keys) {
    sim::SimPc pc(80, 25);
    pc.display.fixedSize = true;  // as a terminal is
    pc.keyboard.type(keys, false);
    pc.run();
    SimResult s;
    s.rows = test::utf8Rows(pc.display);
    s.cursorRow = pc.display.cursorRow();
    s.cursorColumn = pc.display.cursorColumn();
    for (const auto& [name, file] : pc.files.files)
        if (name.size() >= 8 && name.compare(name.size() - 8, 8, "DOOR.SYS") == 0)
            s.dropFile = file.bytes;
    return s;
}

// Sends each step to the terminal a little apart: "=text" literally, else a
// tmux key name. A lone Escape waits out the program's Esc timeout.
void send(TmuxTerminal& term, const std::vector<std::string>& steps) {
    for (const std::string& s : steps) {
        if (s[0] == '=')
            term.type(s.substr(1));
        else
            term.key(s);
        std::this_thread::sleep_for(std::chrono::milliseconds(s == "Escape" ? 150 : 30));
    }
}

TEST(InputTerminal, SameScreenAndDropFileAsTheSim) {
    struct Case {
        std::string simKeys;
        std::vector<std::string> steps;
    } cases[] = {
        {"Ace<Left><Left><Ins>x<Enter>", {"=Ace", "Left", "Left", "IC", "=x", "Enter"}},
        {"ab cd ef<C-Left><C-Left><Del><Home>X<End>!<Enter>",
         {"=ab cd ef", "C-Left", "C-Left", "DC", "Home", "=X", "End", "=!", "Enter"}},
        {"hello world<Home><C-Right><C-End><BS><Enter>",
         {"=hello world", "Home", "C-Right", "C-End", "BSpace", "Enter"}},
        {"wxyz<BS><Esc>qr<Tab>s<Enter>",
         {"=wxyz", "BSpace", "Escape", "=qr", "Tab", "=s", "Enter"}},
        {"\x82t\xe0<C-t><Up>!<Enter>", {"=ét", "=α", "C-t", "Up", "=!", "Enter"}},
        {"a,b<Enter>\"a,b\"<Enter>", {"=a,b", "Enter", "=\"a,b\"", "Enter"}},
        {std::string(90, 'n') + "<Home><Right>m<Enter>",
         {"=" + std::string(90, 'n'), "Home", "Right", "=m", "Enter"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.simKeys);
        TmuxTerminal term(80, 25);
        term.start(test::program(), term.scratch());
        ASSERT_TRUE(term.waitForText("What name"));
        send(term, c.steps);
        ASSERT_TRUE(term.waitExit());
        EXPECT_EQ(term.exitStatus(), 0);
        const SimResult sim = simRun(c.simKeys);
        EXPECT_EQ(term.screen(), sim.rows);
        EXPECT_EQ(term.cursor(), std::make_pair(sim.cursorRow, sim.cursorColumn));
        EXPECT_EQ(test::readWholeFile(term.scratch() + "/DOOR.SYS"), sim.dropFile);
        EXPECT_FALSE(sim.dropFile.empty());
        EXPECT_EQ(term.modesAfter(), term.modesBefore());
    }
}

TEST(InputTerminal, CtrlCShowsBreakThenTheKeyPrompt) {
    TmuxTerminal term(80, 25);
    term.start(test::program(), term.scratch());
    ASSERT_TRUE(term.waitForText("What name"));
    send(term, {"=Ace", "Home", "C-c"});
    ASSERT_TRUE(term.waitForText("Hit any key"));
    const auto rows = term.screen();
    EXPECT_EQ(rows[2], "What name will you use for the game? Ace*Break*");
    EXPECT_EQ(rows[3], "Hit any key to return to system");
    std::this_thread::sleep_for(std::chrono::milliseconds(300));  // past the key prompt's pause
    term.key("z");
    ASSERT_TRUE(term.waitExit());
    EXPECT_EQ(term.exitStatus(), 1);
    EXPECT_NE(::access((term.scratch() + "/DOOR.SYS").c_str(), F_OK), 0);
    EXPECT_EQ(term.modesAfter(), term.modesBefore());
}

}  // namespace
}  // namespace kestrin
