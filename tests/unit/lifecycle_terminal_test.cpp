// The native program's ways out under a real terminal (tmux): the report and
// the key prompt, the keys it drops, signals from outside, job control in an
// interactive shell, and the terminal's modes given back every time.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "../support/texts.h"
#include "../support/tmux_terminal.h"

namespace kestrin {
namespace {

using test::program;
using test::promptLine;
using test::TmuxTerminal;

// The program itself, the child of the pane's shell.
int programPid(TmuxTerminal& term) {
    const std::string shell = term.tmux("display -p '#{pane_pid}'");
    return std::atoi(
        test::runCapture("pgrep -P " + std::to_string(std::atoi(shell.c_str()))).c_str());
}

std::string modesNow(TmuxTerminal& term) {
    std::string tty = term.tmux("display -p '#{pane_tty}'");
    while (!tty.empty() && tty.back() == '\n') tty.pop_back();
    return test::runCapture("stty -g < " + tty);
}

// The state letter of /proc/PID/stat (R, S, T for stopped...); 0 once gone.
char processState(int pid) {
    const std::string stat = test::readWholeFile("/proc/" + std::to_string(pid) + "/stat");
    const size_t close = stat.rfind(')');
    return close == std::string::npos || close + 2 >= stat.size() ? 0 : stat[close + 2];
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
// drop file exists yet) and at the key prompt, with the terminal given back:
// the cursor at the start of the row below the text and the function-key row
// blank, so that what the shell writes next stands on a line of its own.
TEST(LifecycleTerminal, EndingSignalsGiveTheTerminalBack) {
    for (int sig : {SIGTERM, SIGHUP, SIGQUIT}) {
        for (bool atKeyPrompt : {false, true}) {
            SCOPED_TRACE(std::to_string(sig) +
                         (atKeyPrompt ? " at the key prompt" : " at the name prompt"));
            TmuxTerminal term(80, 25);
            ::mkdir((term.scratch() + "/bbs").c_str(), 0755);
            term.start(program() + (atKeyPrompt ? " nowhere/" : " bbs/"), term.scratch());
            ASSERT_TRUE(term.waitForText("What name"));
            term.type("Ace");
            if (atKeyPrompt) {
                term.key("Enter");
                ASSERT_TRUE(term.waitForText("Hit any key"));
            } else {
                term.key("C-t");
                ASSERT_TRUE(term.waitFor([&] { return !term.screen()[24].empty(); }));
            }
            EXPECT_NE(modesNow(term), term.modesBefore());  // raw while it runs
            ::kill(programPid(term), sig);
            ASSERT_TRUE(term.waitExit());
            EXPECT_EQ(term.exitStatus(), 128 + sig);
            EXPECT_EQ(term.modesAfter(), term.modesBefore());
            EXPECT_TRUE(term.cursorVisible());
            // The shell's own line for the signal ("Terminated", "Hangup", ...)
            // stands alone in the row below the text.
            const int below = atKeyPrompt ? 7 : 3;
            const std::vector<std::string> rows = term.screen();
            EXPECT_EQ(rows[2], promptLine + "Ace");
            EXPECT_FALSE(rows[size_t(below)].empty());
            EXPECT_EQ(rows[size_t(below)].find("Ace"), std::string::npos);
            EXPECT_EQ(rows[size_t(below) - 1],
                      atKeyPrompt ? "Hit any key to return to system" : promptLine + "Ace");
            EXPECT_EQ(term.cursor(), std::make_pair(below + 2, 1));
            EXPECT_EQ(rows[24], "");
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

// A pipe that brings nothing yet, in an interactive shell: the terminal's
// interrupt key ends the run as a break, the pipe's writer with it.
TEST(LifecycleTerminal, InterruptKeyEndsAStalledPipe) {
    TmuxTerminal term(80, 25);
    ::mkdir((term.scratch() + "/bbs").c_str(), 0755);
    term.startShell(term.scratch());
    // The shell waits for the program, its own child, and reports the
    // interrupted pipeline its own way: the program's status 1 is checked on
    // a pty of its own (PtyRun.InterruptKeyEndsAStalledPipe).
    term.command("clear; (sleep 30; echo Late) | " + program() + " bbs/");
    ASSERT_TRUE(term.waitForText("What name"));
    term.key("C-c");
    ASSERT_TRUE(term.waitExit());
    EXPECT_EQ(term.screen()[2], promptLine + "*Break*");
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

// In a shell with job control the suspend key stops the program and gives
// the user the terminal as it was; fg brings it back in raw mode with the
// screen drawn again, and the run goes on where it was.
TEST(LifecycleTerminal, SuspendKeyAndFg) {
    TmuxTerminal term(80, 25);
    ::mkdir((term.scratch() + "/bbs").c_str(), 0755);
    term.startShell(term.scratch());
    term.command("clear; " + program() + " bbs/");
    ASSERT_TRUE(term.waitForText("What name"));
    term.type("Ac");
    ASSERT_TRUE(term.waitForText("? Ac"));
    const std::vector<std::string> shown = term.screen();
    const int pid = programPid(term);
    term.key("C-z");
    ASSERT_TRUE(term.waitExit());  // the shell's prompt
    EXPECT_EQ(term.exitStatus(), 128 + SIGTSTP);
    EXPECT_EQ(processState(pid), 'T');
    EXPECT_EQ(term.modesAfter(), term.modesBefore());
    EXPECT_TRUE(term.waitForText("Stopped"));
    EXPECT_EQ(term.screen()[2], promptLine + "Ac");  // the shell writes below the text

    // Sent on in the background, it draws nothing and stops again as soon as
    // it would draw, until it is in the foreground once more.
    term.command("bg");
    ASSERT_TRUE(term.waitExit());
    EXPECT_TRUE(term.waitFor([&] { return processState(pid) == 'T'; }));
    EXPECT_TRUE(term.waitForText("$ bg"));  // not drawn over
    EXPECT_EQ(term.screen()[2], promptLine + "Ac");

    term.command("fg");
    EXPECT_TRUE(term.waitFor([&] { return term.screen() == shown; }));
    EXPECT_EQ(term.cursor(), std::make_pair(3, 40));
    EXPECT_NE(modesNow(term), term.modesBefore());
    term.type("e");
    term.key("Enter");
    ASSERT_TRUE(term.waitExit());
    EXPECT_EQ(term.exitStatus(), 0);
    EXPECT_EQ(term.screen()[2], promptLine + "Ace");
    EXPECT_EQ(term.modesAfter(), term.modesBefore());
    const std::string drop = test::readWholeFile(term.scratch() + "/bbs/DOOR.SYS");
    EXPECT_NE(drop.find("\r\nAce\r\n"), std::string::npos);
}

// Started in the background, the program stops when it first needs the
// terminal. The shell's kill (the signal, then SIGCONT) ends it, with the
// terminal left as the user had it; fg lets it begin as in the foreground.
TEST(LifecycleTerminal, BackgroundJob) {
    for (bool killed : {true, false}) {
        SCOPED_TRACE(killed ? "kill %1" : "fg");
        TmuxTerminal term(80, 25);
        ::mkdir((term.scratch() + "/bbs").c_str(), 0755);
        term.startShell(term.scratch());
        term.command(program() + " bbs/ &");
        ASSERT_TRUE(term.waitExit());
        const int pid = programPid(term);
        ASSERT_GT(pid, 0);
        EXPECT_TRUE(term.waitFor([&] { return processState(pid) == 'T'; }));
        EXPECT_FALSE(term.waitForText("What name", 300));
        if (killed) {
            term.command("kill %1");
            ASSERT_TRUE(term.waitExit());
            EXPECT_TRUE(
                term.waitFor([&] { return processState(pid) == 0 || processState(pid) == 'Z'; }));
            term.command("wait");
            ASSERT_TRUE(term.waitExit());
            EXPECT_TRUE(term.waitForText("Terminated"));
            EXPECT_FALSE(exists(term.scratch() + "/bbs/DOOR.SYS"));
        } else {
            term.command("fg");
            ASSERT_TRUE(term.waitForText("What name"));
            EXPECT_NE(modesNow(term), term.modesBefore());
            term.type("Ace");
            term.key("Enter");
            ASSERT_TRUE(term.waitExit());
            EXPECT_EQ(term.exitStatus(), 0);
            EXPECT_EQ(term.screen()[2], promptLine + "Ace");
            EXPECT_TRUE(exists(term.scratch() + "/bbs/DOOR.SYS"));
        }
        EXPECT_EQ(term.modesAfter(), term.modesBefore());
    }
}

// Under a shell without job control the program's process group is orphaned
// and the kernel discards the suspend key's stop: the program keeps the
// terminal raw, draws its screen again, and goes on.
TEST(LifecycleTerminal, DiscardedStopKeepsTheTerminalRaw) {
    TmuxTerminal term(80, 25);
    ::mkdir((term.scratch() + "/bbs").c_str(), 0755);
    term.start(program() + " bbs/", term.scratch());
    ASSERT_TRUE(term.waitForText("What name"));
    term.type("Ac");
    ASSERT_TRUE(term.waitForText("? Ac"));
    const int pid = programPid(term);
    const std::string raw = modesNow(term);
    term.key("C-z");
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_NE(processState(pid), 'T');
    EXPECT_EQ(modesNow(term), raw);
    EXPECT_EQ(term.screen()[2], promptLine + "Ac");
    EXPECT_EQ(term.cursor(), std::make_pair(3, 40));
    term.type("e");
    term.key("Enter");
    ASSERT_TRUE(term.waitExit());
    EXPECT_EQ(term.exitStatus(), 0);
    EXPECT_EQ(term.screen()[2], promptLine + "Ace");
    EXPECT_EQ(term.modesAfter(), term.modesBefore());
    EXPECT_TRUE(exists(term.scratch() + "/bbs/DOOR.SYS"));
}

// With no controlling terminal (setsid) but handles 0 and 1 on one, the
// program draws and reads keys there.
TEST(LifecycleTerminal, NoControllingTerminalUsesHandlesZeroAndOne) {
    TmuxTerminal term(80, 25);
    ::mkdir((term.scratch() + "/bbs").c_str(), 0755);
    term.start("setsid -w " + program() + " bbs/", term.scratch());
    ASSERT_TRUE(term.waitForText("What name"));
    EXPECT_EQ(term.screen()[0], "KESTRIN v1.01.  Runs Quandor #2 straight from DOS.");
    term.type("Ace");
    ASSERT_TRUE(term.waitForText("? Ace"));
    EXPECT_NE(modesNow(term), term.modesBefore());
    term.key("Enter");
    ASSERT_TRUE(term.waitExit());
    EXPECT_EQ(term.exitStatus(), 0);
    EXPECT_EQ(term.screen()[2], promptLine + "Ace");
    EXPECT_EQ(term.modesAfter(), term.modesBefore());
    EXPECT_TRUE(exists(term.scratch() + "/bbs/DOOR.SYS"));
}

}  // namespace
}  // namespace kestrin
