// The native program on a pseudo-terminal of its own, every byte it sends
// kept: a terminal that names itself dumb, a standard input that never
// brings a byte, and terminal calls that fail (a seccomp filter).

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <iterator>
#include <string>

#include "../support/failing_call.h"
#include "../support/host_files.h"
#include "../support/pty_run.h"
#include "../support/texts.h"

namespace kestrin {
namespace {

using test::PtyRun;

struct Scratch {
    std::string dir;
    Scratch() {
        char tmpl[] = "/tmp/kestrin-pty-XXXXXX";
        dir = ::mkdtemp(tmpl);
        ::mkdir((dir + "/bbs").c_str(), 0755);
    }
    ~Scratch() { std::system(("rm -rf '" + dir + "'").c_str()); }
    bool dropFile() const {
        const std::string drop = test::readWholeFile(dir + "/bbs/DOOR.SYS");
        return drop.find("\r\nAce\r\n") != std::string::npos;
    }
    bool anyDropFile() const {
        struct stat st;
        return ::stat((dir + "/bbs/DOOR.SYS").c_str(), &st) == 0;
    }
};

// TERM=dumb: the dialogue as plain lines, the name read as a line in the
// terminal's cooked mode (which echoes it; the program then writes the name
// as it does to a redirected output), no screen control, no key prompt.
TEST(PtyRun, DumbTerminalGetsPlainLines) {
    // The terminal's output processing makes each line feed CR LF: the
    // program's CR LF arrives as CR CR LF, the echo of Enter as CR LF.
    const std::string opening = test::banner + "\r\r\n\r\r\n" + test::promptLine;
    struct Case {
        const char* what;
        std::string prefix;
        std::vector<std::pair<std::string, std::string>> keys;
        int status;
        std::string after;  // what follows the opening, the terminal's echo included
        bool dropFile;
    } cases[] = {
        {"a typical run", "bbs/", {{"game? ", "Ace\r"}}, 0, "Ace\r\nAce\r\r\n", true},
        {"a failure: no key prompt",
         "nowhere/",
         {{"game? ", "Ace\r"}},
         1,
         "Ace\r\nAce\r\r\n\r\r\nPath not found in module KESTRIN  at address 0000:000A\r\r\n",
         false},
        {"the interrupt key",
         "bbs/",
         {{"game? ", "Ac"}, {"? Ac", "\x03"}},
         1,
         "Ac^C*Break*",
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Scratch s;
        PtyRun run({c.prefix}, s.dir);
        run.env = {"TERM=dumb"};
        run.keys = c.keys;
        run.start();
        EXPECT_EQ(run.status, c.status);
        EXPECT_EQ(run.output, opening + c.after);
        EXPECT_EQ(run.output.find('\x1b'), std::string::npos);
        EXPECT_EQ(run.modesAfter, run.modesBefore);
        EXPECT_EQ(s.anyDropFile(), c.dropFile);
        if (c.dropFile) {
            EXPECT_TRUE(s.dropFile());
        }
    }
}

// Standard input a pipe that never brings a byte, the display on the
// terminal: the terminal's interrupt key ends the run as a break does.
TEST(PtyRun, InterruptKeyEndsAStalledPipe) {
    Scratch s;
    PtyRun run({"bbs/"}, s.dir);
    run.env = {"TERM=xterm"};
    run.inputFromStalledPipe = true;
    run.keys = {{"game?", "\x03"}};
    run.start();
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.output.find("*Break*"), std::string::npos);
    EXPECT_EQ(run.modesAfter, run.modesBefore);
    EXPECT_FALSE(s.anyDropFile());
}

// Every signal of the kernel's set that ends a process, the two that the C
// library keeps for threads and the real-time ones included, sent at the name
// prompt: the run ends by it, with the terminal's modes as they were.
TEST(PtyRun, EveryEndingSignalGivesTheTerminalBack) {
    const int notEnding[] = {SIGKILL, SIGSTOP,  SIGTSTP, SIGTTIN, SIGTTOU, SIGCONT,
                             SIGCHLD, SIGWINCH, SIGURG,  SIGPIPE, SIGXFSZ, SIGINT};
    for (int sig = 1; sig <= SIGRTMAX; ++sig) {
        if (std::find(std::begin(notEnding), std::end(notEnding), sig) != std::end(notEnding))
            continue;
        SCOPED_TRACE(sig);
        Scratch s;
        PtyRun run({"bbs/"}, s.dir);
        // A sanitizer's own fault handlers would answer before the program's.
        run.env = {"TERM=xterm", "ASAN_OPTIONS=handle_segv=0:handle_sigbus=0:handle_sigfpe=0"};
        run.signalWhen = {"game? ", sig};
        run.start();
        EXPECT_EQ(run.status, 128 + sig);
        EXPECT_EQ(run.modesAfter, run.modesBefore);
        EXPECT_FALSE(s.anyDropFile());
    }
}

// A closed standard handle is the terminal, as the console's handles are
// under DOS: nothing the program opens takes its place, and the run shows
// the dialogue and writes DOOR.SYS. With no folder in the name, and with one
// (the held folder must not take the handle's place either).
TEST(PtyRun, ClosedStandardHandles) {
    for (const char* prefix : {"", "bbs/"}) {
        for (int closed : {0, 1, 2}) {
            SCOPED_TRACE(std::string(prefix) + " handle " + std::to_string(closed) + " closed");
            Scratch s;
            PtyRun run(*prefix ? std::vector<std::string>{prefix} : std::vector<std::string>{},
                       s.dir);
            run.env = {"TERM=xterm"};
            run.closedHandles = {closed};
            run.keys = {{"game? ", "Ace\r"}};
            run.start();
            EXPECT_EQ(run.status, 0);
            EXPECT_NE(run.output.find(test::banner), std::string::npos);
            EXPECT_NE(run.output.find("Ace"), std::string::npos);
            const std::string drop = test::readWholeFile(s.dir + "/" + prefix + "DOOR.SYS");
            EXPECT_NE(drop.find("\r\nAce\r\n"), std::string::npos);
            EXPECT_EQ(run.modesAfter, run.modesBefore);
        }
    }
}

// The program with no terminal at all (a session of its own), standard
// input and output the given files: the reference for a redirected run.
int runWithoutTerminal(const std::string& dir, const std::string& in, const std::string& out) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::setsid();
        const int i = ::open(in.c_str(), O_RDONLY);
        const int o = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (i < 0 || o < 0 || ::dup2(i, 0) < 0 || ::dup2(o, 1) < 0 || ::chdir(dir.c_str()) != 0)
            ::_exit(126);
        ::execl(KESTRIN_PROGRAM, KESTRIN_PROGRAM, "bbs/", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// With standard input and output both redirected nothing of the dialogue
// would show on the terminal but its clear: the terminal is left alone (no
// byte, no change of modes), a run in the background (under tostop) never
// stops, and standard output and DOOR.SYS are those of a run with no
// terminal at all. With one of the two redirected the terminal is used as
// ever, and a background run stops when it first needs it.
TEST(PtyRun, BothStandardStreamsRedirectedLeaveTheTerminalAlone) {
    Scratch reference;
    const std::string in = reference.dir + "/in.txt";
    test::writeWholeFile(in, "Ace\n");
    ASSERT_EQ(runWithoutTerminal(reference.dir, in, reference.dir + "/out.txt"), 0);
    const std::string referenceOut = test::readWholeFile(reference.dir + "/out.txt");
    const std::string referenceDrop = test::readWholeFile(reference.dir + "/bbs/DOOR.SYS");
    ASSERT_NE(referenceDrop.find("\r\nAce\r\n"), std::string::npos);

    struct Case {
        const char* what;
        bool inputRedirected, outputRedirected, inBackground;
        bool terminalUsed;
    } cases[] = {
        {"both redirected", true, true, false, false},
        {"both redirected, in the background", true, true, true, false},
        {"input redirected", true, false, false, true},
        {"output redirected", false, true, false, true},
        {"input redirected, in the background", true, false, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Scratch s;
        PtyRun run({"bbs/"}, s.dir);
        run.env = {"TERM=xterm"};
        if (c.inputRedirected) run.inputFile = in;
        if (c.outputRedirected) run.outputFile = s.dir + "/out.txt";
        if (!c.inputRedirected) run.keys = {{"\x1b[2J", "Ace\r"}};
        run.inBackground = c.inBackground;
        run.stopBackgroundWrites = true;
        run.start();
        EXPECT_EQ(run.modesAfter, run.modesBefore);
        if (!c.terminalUsed) {
            EXPECT_EQ(run.status, 0);
            EXPECT_EQ(run.output, "");
            EXPECT_EQ(test::readWholeFile(s.dir + "/out.txt"), referenceOut);
            EXPECT_EQ(test::readWholeFile(s.dir + "/bbs/DOOR.SYS"), referenceDrop);
        } else if (c.inBackground) {
            EXPECT_EQ(run.status, PtyRun::stoppedInBackground);
            EXPECT_FALSE(s.anyDropFile());
        } else {
            EXPECT_EQ(run.status, 0);
            EXPECT_NE(run.output.find("\x1b[2J"), std::string::npos);
            EXPECT_TRUE(s.dropFile());
        }
    }
}

// A terminal whose output processing changes a carriage return (OCRNL) or
// drops one at what the kernel counts as column 0 (ONOCR) is never sent
// one: the renderer moves to a row's start by other means. The modes are the
// terminal's own, as found at start.
TEST(PtyRun, OutputProcessingThatChangesCarriageReturns) {
    struct Case {
        const char* what;
        tcflag_t flags;
        bool carriageReturns;
    } cases[] = {
        {"as set up", 0, true},
        {"CR to NL", OPOST | OCRNL, false},
        {"no CR at column 0", OPOST | ONOCR, false},
        {"without output processing", OCRNL | ONOCR, true},
    };
    std::vector<std::string> outputs;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Scratch s;
        PtyRun run({"bbs/"}, s.dir);
        run.env = {"TERM=xterm"};
        // A name past the prompt's row end, so that a row is begun again
        // below a written one.
        run.keys = {{"game? ", std::string(50, 'A') + "\r"}};
        run.beforeExec = [flags = c.flags] {
            termios t{};
            ::tcgetattr(0, &t);
            t.c_oflag &= ~tcflag_t(OPOST | OCRNL | ONOCR | ONLCR);
            t.c_oflag |= flags;
            ::tcsetattr(0, TCSANOW, &t);
        };
        run.start();
        EXPECT_EQ(run.status, 0);
        const std::string drop = test::readWholeFile(s.dir + "/bbs/DOOR.SYS");
        EXPECT_NE(drop.find("\r\n" + std::string(50, 'A') + "\r\n"), std::string::npos);
        EXPECT_EQ(run.output.find('\r') != std::string::npos, c.carriageReturns);
        outputs.push_back(run.output);
    }
    // With no CR sent, the two kinds of processing leave the same bytes; a CR
    // sent would be a line feed under one and dropped or kept under the other.
    EXPECT_EQ(outputs[1], outputs[2]);
}

// A terminal whose modes cannot be read or set at start is no terminal: the
// run goes on with the handles that are terminals, or as with redirected
// input and output, and the name can always be ended. A terminal whose owner
// cannot be read at the end is put back all the same. A restore of the
// modes that is interrupted or asked to wait is made again; one that fails
// for good is said on standard error, and the run keeps its status.
TEST(PtyRun, TerminalCallsThatFail) {
    const test::FailingCall none{-1, 0};
    struct Case {
        const char* what;
        test::FailingCall call;
        test::CookedModesFault restore;
        bool drawn;     // the screen is drawn: raw mode and keys
        bool restored;  // the modes are as before at the end
    } cases[] = {
        {"the terminal's modes cannot be read (handles 0 and 1 serve)",
         {SYS_ioctl, EIO, TCGETS, 3},
         {},
         true,
         true},
        {"no terminal's modes can be set", {SYS_ioctl, EIO, TCSETS, 0}, {}, false, true},
        {"no terminal's modes can be set (not allowed)",
         {SYS_ioctl, EPERM, TCSETS, 0},
         {},
         false,
         true},
        {"the terminal's owner cannot be read", {SYS_ioctl, EIO, TIOCGPGRP, 0}, {}, true, true},
        {"the restore is interrupted once", none, {EINTR, 1}, true, true},
        {"the restore is asked to wait once", none, {EAGAIN, 1}, true, true},
        {"the restore is interrupted every time", none, {EINTR, -1}, true, false},
        {"the restore fails for good", none, {EIO, -1}, true, false},
        {"the restore finds no memory", none, {ENOMEM, -1}, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Scratch s;
        PtyRun run({"bbs/"}, s.dir);
        run.env = {"TERM=xterm"};
        run.keys = {{"game?", "Ace\r"}};
        const test::FailingCall call = c.call;
        if (call.call >= 0)
            run.beforeExec = [call] {
                if (!test::failCall(call)) ::_exit(125);
            };
        run.cookedModesFault = c.restore;
        run.start();
        ASSERT_NE(run.status, 125) << "no seccomp filter";
        EXPECT_EQ(run.status, 0);
        EXPECT_TRUE(s.dropFile());
        EXPECT_EQ(run.output.find('\x1b') != std::string::npos, c.drawn);
        EXPECT_EQ(run.modesAfter == run.modesBefore, c.restored);
        const std::string said =
            std::string("kestrin: cannot restore the terminal: ") + std::strerror(c.restore.error);
        const std::size_t at = run.output.find("kestrin: cannot restore");
        EXPECT_EQ(at != std::string::npos, !c.restored);
        if (!c.restored && at != std::string::npos) {
            EXPECT_EQ(run.output.compare(at, said.size() + 2, said + "\r\n"), 0)
                << run.output.substr(at);
            EXPECT_EQ(run.output.find("kestrin:", at + 1), std::string::npos);  // once
        }
    }
}

}  // namespace
}  // namespace kestrin
