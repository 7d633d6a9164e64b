// The native program's ways out under a real terminal (tmux): the report and
// the key prompt, the keys it drops, signals from outside, and the terminal's
// modes given back every time.

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "../support/tmux_terminal.h"

namespace kestrin {
namespace {

using test::TmuxTerminal;

const std::string promptLine = "What name will you use for the game? ";

std::string program() { return test::shellQuote(KESTRIN_PROGRAM); }

// The program itself, the child of the pane's shell.
int programPid(TmuxTerminal& term) {
    const std::string shell = term.tmux("display -p '#{pane_pid}'");
    return std::atoi(test::runCapture("pgrep -P " + std::to_string(std::atoi(shell.c_str()))).c_str());
}

std::string modesNow(TmuxTerminal& term) {
    std::string tty = term.tmux("display -p '#{pane_tty}'");
    while (!tty.empty() && tty.back() == '\n') tty.pop_back();
    return test::runCapture("stty -g < " + tty);
}

bool exists(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0;
}

// Waits long enough for the key prompt's pause to have passed, then says
// whether the run is still going.
bool stillWaiting(TmuxTerminal& term) {
    std::this_thread::sleep_for(std::chrono::milliseconds(800));
    return !term.waitExit(0);
}

// The keys typed with the name's Enter are waiting before the prompt comes:
// they are dropped, and only a key pressed after the pause ends the run.
TEST(LifecycleTerminal, MissingFolderReportAndKeyPrompt) {
    TmuxTerminal term(80, 25);
    term.start(program() + " nowhere/", term.scratch());
    ASSERT_TRUE(term.waitForText("What name"));
    term.type("Ace");
    term.key("Enter z z");
    ASSERT_TRUE(term.waitForText("Hit any key"));
    const std::vector<std::string> rows = term.screen();
    EXPECT_EQ(rows[2], promptLine + "Ace");
    EXPECT_EQ(rows[3], "");
    EXPECT_EQ(rows[4], "Path not found in module KESTRIN  at address 0000:000A");
    EXPECT_EQ(rows[5], "");
    EXPECT_EQ(rows[6], "Hit any key to return to system");
    EXPECT_TRUE(stillWaiting(term));
    term.type("x");
    ASSERT_TRUE(term.waitExit());
    EXPECT_EQ(term.exitStatus(), 1);
    EXPECT_EQ(term.modesAfter(), term.modesBefore());
    EXPECT_EQ(term.screen()[7], "");  // the closing line end, and nothing after it
    EXPECT_EQ(term.cursor(), std::make_pair(8, 1));
}

// TERM, HUP and QUIT end the program by the signal, at the name prompt (where no
// drop file exists yet) and at the key prompt, with the terminal given back.
TEST(LifecycleTerminal, EndingSignalsGiveTheTerminalBack) {
    for (int sig : {SIGTERM, SIGHUP, SIGQUIT}) {
        for (bool atKeyPrompt : {false, true}) {
            SCOPED_TRACE(std::to_string(sig) + (atKeyPrompt ? " at the key prompt" : " at the name prompt"));
            TmuxTerminal term(80, 25);
            ::mkdir((term.scratch() + "/bbs").c_str(), 0755);
            term.start(program() + (atKeyPrompt ? " nowhere/" : " bbs/"), term.scratch());
            ASSERT_TRUE(term.waitForText("What name"));
            term.type("Ace");
            if (atKeyPrompt) {
                term.key("Enter");
                ASSERT_TRUE(term.waitForText("Hit any key"));
            }
            EXPECT_NE(modesNow(term), term.modesBefore());  // raw while it runs
            ::kill(programPid(term), sig);
            ASSERT_TRUE(term.waitExit());
            EXPECT_EQ(term.exitStatus(), 128 + sig);
            EXPECT_EQ(term.modesAfter(), term.modesBefore());
            EXPECT_TRUE(term.cursorVisible());
            EXPECT_FALSE(exists(term.scratch() + "/bbs/DOOR.SYS"));
        }
    }
}

// SIGINT from outside is the Ctrl-Break key at the name prompt.
TEST(LifecycleTerminal, InterruptFromOutsideIsABreak) {
    TmuxTerminal term(80, 25);
    ::mkdir((term.scratch() + "/bbs").c_str(), 0755);
    term.start(program() + " bbs/", term.scratch());
    ASSERT_TRUE(term.waitForText("What name"));
    term.type("Ac");
    ASSERT_TRUE(term.waitForText("? Ac"));
    ::kill(programPid(term), SIGINT);
    ASSERT_TRUE(term.waitForText("Hit any key"));
    EXPECT_EQ(term.screen()[2], promptLine + "Ac*Break*");
    EXPECT_EQ(term.screen()[3], "Hit any key to return to system");
    EXPECT_TRUE(stillWaiting(term));
    term.type("x");
    ASSERT_TRUE(term.waitExit());
    EXPECT_EQ(term.exitStatus(), 1);
    EXPECT_EQ(term.modesAfter(), term.modesBefore());
    EXPECT_FALSE(exists(term.scratch() + "/bbs/DOOR.SYS"));
}

// A break read from redirected input ends the run with no line end: the
// cursor is left right after "*Break*", so the shell's prompt follows it
// instead of covering it.
TEST(LifecycleTerminal, BreakFromRedirectedInputLeavesTheCursorAfterIt) {
    TmuxTerminal term(80, 25);
    ::mkdir((term.scratch() + "/bbs").c_str(), 0755);
    term.start("printf 'abcdef\\003' | " + program() + " bbs/; s=$?; printf 'PROMPT'; (exit $s)",
               term.scratch());
    ASSERT_TRUE(term.waitExit());
    EXPECT_EQ(term.exitStatus(), 1);
    EXPECT_EQ(term.screen()[2], promptLine + "abcdef*Break*PROMPT");
    EXPECT_EQ(term.cursor(), std::make_pair(3, 57));
    EXPECT_FALSE(exists(term.scratch() + "/bbs/DOOR.SYS"));
}

// A name that fills its row to the last column with Ctrl-C typed ahead: the
// typing cursor stepped back to column 1 of the next row, and "*Break*"
// starts there. The keys wait in the terminal before the program starts.
TEST(LifecycleTerminal, BreakAfterANameThatFillsTheRow) {
    struct Case {
        int columns;
        std::string name;
        int promptRow;  // the banner takes two rows of 40
    } cases[] = {{80, std::string(43, 'n'), 3}, {40, "Ace", 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.columns);
        TmuxTerminal term(c.columns, 25);
        ::mkdir((term.scratch() + "/bbs").c_str(), 0755);
        const std::string ready = test::shellQuote(term.scratch() + "/ready");
        term.start("stty raw -echo; touch " + ready + "; sleep 1; " + program() +
                       " bbs/; s=$?; stty sane; (exit $s)",
                   term.scratch());
        ASSERT_TRUE(term.waitFor([&] { return exists(term.scratch() + "/ready"); }));
        term.type(c.name + "\x03");  // one write: all of it waiting at once
        ASSERT_TRUE(term.waitForText("Hit any key"));
        const std::vector<std::string> rows = term.screen();
        const size_t at = size_t(c.promptRow - 1);
        EXPECT_EQ(rows[at], promptLine + c.name);
        EXPECT_EQ(rows[at + 1], "*Break*");
        EXPECT_EQ(rows[at + 2], "Hit any key to return to system");
        EXPECT_TRUE(stillWaiting(term));
        term.type("x");
        ASSERT_TRUE(term.waitExit());
        EXPECT_EQ(term.exitStatus(), 1);
        EXPECT_EQ(term.cursor(), std::make_pair(c.promptRow + 3, 1));
    }
}

// Stopped, the terminal is the user's; continued, the program takes it again
// and goes on where it was.
TEST(LifecycleTerminal, StopAndContinue) {
    TmuxTerminal term(80, 25);
    ::mkdir((term.scratch() + "/bbs").c_str(), 0755);
    term.start(program() + " bbs/", term.scratch());
    ASSERT_TRUE(term.waitForText("What name"));
    term.type("Ac");
    ASSERT_TRUE(term.waitForText("? Ac"));
    const int pid = programPid(term);
    const std::string raw = modesNow(term);
    EXPECT_NE(raw, term.modesBefore());
    ::kill(pid, SIGTSTP);
    EXPECT_TRUE(term.waitFor([&] { return modesNow(term) == term.modesBefore(); }));
    ::kill(pid, SIGCONT);
    EXPECT_TRUE(term.waitFor([&] { return modesNow(term) == raw; }));
    term.type("e");
    term.key("Enter");
    ASSERT_TRUE(term.waitExit());
    EXPECT_EQ(term.exitStatus(), 0);
    EXPECT_EQ(term.screen()[2], promptLine + "Ace");
    EXPECT_EQ(term.modesAfter(), term.modesBefore());
    EXPECT_TRUE(exists(term.scratch() + "/bbs/DOOR.SYS"));
}

}  // namespace
}  // namespace kestrin
