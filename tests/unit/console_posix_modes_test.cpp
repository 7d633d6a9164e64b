// The native program on a pseudo-terminal whose other end is the tests'
// own terminal (support/ecma48_terminal.h), with modes a user had set: at
// the end the terminal's Alt mode and cursor style are as they were,
// whether it answers the program's questions at once, late or never, and
// whether the name is typed or piped; keys typed among the answers are keys.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include "../support/ecma48_terminal.h"
#include "../support/host_files.h"

namespace kestrin {
namespace {

using test::Ecma48Terminal;

struct TerminalRun {
    enum class Answers { atOnce, late, never };
    Answers answers = Answers::atOnce;
    bool altBefore = false;
    int shapeBefore = 0;
    bool namePiped = false;  // standard input a pipe: the terminal only shows
    bool stalled = false;    // the pipe brings nothing: SIGTERM ends the run

    Ecma48Terminal terminal{80, 25, true};
    std::string dropFile;
    int status = -1;
    int leftUnread = -1;  // bytes typed or answered that the program did not read

    // Runs the program in a fresh folder; once its questions have come,
    // types "Ace" and Enter, the answers (when given) among the keys; or,
    // with the name piped, gives the answers alone.
    void run() {
        terminal.setModes(altBefore, shapeBefore);
        terminal.answering(answers != Answers::never);
        terminal.feed("\x1b[H");  // the user's shell left the cursor somewhere
        char dirTemplate[] = "/tmp/kestrin-modes-XXXXXX";
        const std::string dir = ::mkdtemp(dirTemplate);
        int master = -1, slave = -1;
        winsize size{25, 80, 0, 0};
        ASSERT_EQ(::openpty(&master, &slave, nullptr, nullptr, &size), 0);
        int name[2] = {-1, -1};
        ASSERT_EQ(::pipe(name), 0);
        const pid_t pid = ::fork();
        if (pid == 0) {
            ::setsid();
            ::ioctl(slave, TIOCSCTTY, 0);
            for (int fd = 0; fd < 3; ++fd) ::dup2(slave, fd);
            if (namePiped) ::dup2(name[0], 0);
            for (int fd = 3; fd < 64; ++fd) ::close(fd);
            if (::chdir(dir.c_str()) != 0) ::_exit(126);
            ::setenv("TERM", "xterm", 1);
            ::setenv("LANG", "C.UTF-8", 1);
            ::unsetenv("LC_ALL");
            // Every signal as a shell's job has it, whatever the test runs
            // under (a background job ignores SIGINT, nohup SIGHUP).
            for (int sig = 1; sig < NSIG; ++sig)
                if (sig != SIGKILL && sig != SIGSTOP) ::signal(sig, SIG_DFL);
            sigset_t none;
            sigemptyset(&none);
            ::sigprocmask(SIG_SETMASK, &none, nullptr);
            ::execl(KESTRIN_PROGRAM, KESTRIN_PROGRAM, static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(name[0]);
        if (namePiped && !stalled) {
            EXPECT_EQ(::write(name[1], "Ace\n", 4), 4);
        }
        if (!stalled) ::close(name[1]);
        const auto start = std::chrono::steady_clock::now();
        auto elapsedMs = [&] {
            return std::chrono::duration_cast<std::chrono::milliseconds>(
                       std::chrono::steady_clock::now() - start)
                .count();
        };
        long long askedAt = -1, typedAt = -1;
        bool typed = false, ended = false;
        int wstatus = 0;
        for (;;) {
            pollfd p{master, POLLIN, 0};
            if (::poll(&p, 1, 10) > 0) {
                char buf[4096];
                const ssize_t n = ::read(master, buf, sizeof buf);
                if (n > 0) terminal.feed(std::string(buf, std::size_t(n)));
            } else if (ended) {
                break;  // all it sent is read
            }
            if (!ended && ::waitpid(pid, &wstatus, WNOHANG) == pid) ended = true;
            // A program that asks nothing gets its keys a while after it starts.
            if (askedAt < 0 && (terminal.questions() == 3 || elapsedMs() > 1000))
                askedAt = elapsedMs();
            const bool due =
                answers != Answers::late || (askedAt >= 0 && elapsedMs() > askedAt + 300);
            if (stalled && typed && !ended && elapsedMs() > typedAt + 300) {
                ::kill(pid, SIGTERM);
                typedAt = 1 << 30;
            }
            if (!typed && askedAt >= 0 && due) {
                typed = true;
                typedAt = elapsedMs();
                // A key before, between and after the answers.
                const std::string r = terminal.replies();
                const std::size_t style = r.find("\x1bP"), attributes = r.find("\x1b[?62");
                std::string keys = r;
                if (!namePiped && r.empty()) keys = "Ace\r";
                if (!namePiped && !r.empty()) {
                    keys = std::string(1, 'A');
                    keys += r.substr(0, style);
                    keys += 'c';
                    keys += r.substr(style, attributes - style);
                    keys += 'e';
                    keys += r.substr(attributes);
                    keys += '\r';
                }
                ASSERT_EQ(::write(master, keys.data(), keys.size()), ssize_t(keys.size()));
            }
            if (!ended && elapsedMs() > 10000) {
                ::kill(pid, SIGKILL);
                ::waitpid(pid, &wstatus, 0);
                break;
            }
        }
        status = !ended                 ? -1
                 : WIFSIGNALED(wstatus) ? 128 + WTERMSIG(wstatus)
                                        : WEXITSTATUS(wstatus);
        if (stalled) ::close(name[1]);
        ::ioctl(slave, FIONREAD, &leftUnread);
        ::close(slave);
        ::close(master);
        dropFile = test::readWholeFile(dir + "/DOOR.SYS");
        std::system(("rm -rf '" + dir + "'").c_str());
    }

    // A line of the drop file from 1.
    std::string dropLine(int n) const {
        std::size_t at = 0;
        for (int i = 1; i < n && at != std::string::npos; ++i) at = dropFile.find("\r\n", at) + 2;
        if (at == std::string::npos || at > dropFile.size()) return "";
        return dropFile.substr(at, dropFile.find("\r\n", at) - at);
    }
};

TEST(PosixTerminalModes, TheUsersOwnComeBack) {
    using Answers = TerminalRun::Answers;
    const struct {
        const char* what;
        Answers answers;
        bool altBefore;
        int shapeBefore;
        int shapeAfter;  // where the terminal cannot say: the default, 0
        bool namePiped = false, stalled = false;
    } cases[] = {
        {"answered, Alt sends Esc already, a steady block", Answers::atOnce, true, 2, 2},
        {"answered, Alt off, a steady bar", Answers::atOnce, false, 6, 6},
        {"answered after the wait, in among the keys", Answers::late, true, 4, 4},
        {"no answers: the saved Alt mode, the default shape", Answers::never, true, 2, 0},
        {"the name piped, answered", Answers::atOnce, false, 4, 4, true},
        // The cursor waits for no key: its shape is never changed.
        {"the name piped, no answers", Answers::never, false, 4, 4, true},
        // Answered while the run waits on a pipe that a signal ends: taken
        // then, never left for the shell.
        {"the name piped, SIGTERM while it waits", Answers::atOnce, false, 4, 4, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TerminalRun t;
        t.answers = c.answers;
        t.altBefore = c.altBefore;
        t.shapeBefore = c.shapeBefore;
        t.namePiped = c.namePiped;
        t.stalled = c.stalled;
        t.run();
        EXPECT_EQ(t.terminal.fault(), "");
        EXPECT_EQ(t.status, c.stalled ? 128 + SIGTERM : 0);
        if (!c.stalled) {
            EXPECT_EQ(t.dropLine(10), "Ace");  // the keys among the answers, and nothing else
            EXPECT_EQ(t.dropLine(36), "Ace");
        }
        EXPECT_EQ(t.terminal.altSendsEscape(), c.altBefore);
        EXPECT_EQ(t.terminal.cursorShape(), c.shapeAfter);
        EXPECT_TRUE(t.terminal.cursorVisible());
        EXPECT_EQ(t.terminal.questions(), 3);  // asked once
        EXPECT_EQ(t.leftUnread, 0);            // no answer left for the shell
    }
}

}  // namespace
}  // namespace kestrin
