// The POSIX process: the command tail from the arguments, the signals, and
// job control on a terminal. Each signal case runs in a child process, so the
// test binary keeps its own; each job-control case makes its own session on a
// pseudo-terminal, so it runs the same with or without a terminal around it.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "platform/posix/posix_display.h"
#include "platform/posix/posix_process.h"
#include "platform/posix/posix_signals.h"
#include "platform/posix/posix_stdio.h"
#include "platform/posix/posix_tty.h"

namespace kestrin::posix {
namespace {

std::string tailOf(std::vector<std::string> args) {
    std::vector<char*> argv;
    std::string name = "kestrin";
    argv.push_back(name.data());
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    PosixNames names;
    const CommandTail tail(static_cast<int>(argv.size() - 1), argv.data(), names);
    if (!tail.fits) return "refused";
    std::string s;
    for (uint8_t b : tail.bytes) {
        s.push_back(static_cast<char>(b));
        if (b == 13) break;
    }
    return s;
}

// Arguments without a slash or backslash stay as typed; a folder becomes the
// form of its held handle (the folders themselves: files_posix_test.cpp).
TEST(PosixCommandTail, EachArgumentAfterOneBlankNeverCut) {
    EXPECT_EQ(tailOf({}), "\r");
    const std::string held = tailOf({"c:\\bbs\\x"});
    EXPECT_TRUE(held.size() == 15 && held.compare(0, 5, " C:\\~") == 0 &&
                held.compare(12, 3, "\\x\r") == 0)
        << held;
    EXPECT_EQ(tailOf({"d:\\bbs\\"}), " d:\\bbs\\\r");  // no such drive: as typed
    EXPECT_EQ(tailOf({"a", "", "b c"}), " a  b c\r");
    EXPECT_EQ(tailOf({std::string(125, 'x')}), " " + std::string(125, 'x') + "\r");
    EXPECT_EQ(tailOf({std::string(126, 'x')}), "refused");
    EXPECT_EQ(tailOf({std::string(123, 'x'), "y"}), " " + std::string(123, 'x') + " y\r");
    EXPECT_EQ(tailOf({std::string(124, 'x'), "y"}), "refused");
}

// Runs body in a child with the program's handlers; returns its wait status.
template <typename F>
int inChild(F body) {
    pid_t pid = fork();
    if (pid == 0) {
        const rlimit noCore{0, 0};  // the crash signals would leave core files
        setrlimit(RLIMIT_CORE, &noCore);
        // Every signal at its default action, whatever the test was started
        // under (nohup ignores SIGHUP) and whatever a sanitizer installed.
        for (int sig = 1; sig < NSIG; ++sig)
            if (sig != SIGKILL && sig != SIGSTOP) signal(sig, SIG_DFL);
        PosixProcess::installSignalHandlers();
        body();
        _exit(0);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return status;
}

TEST(PosixSignals, EndingSignalsEndTheProcessByTheSignal) {
    for (int sig :
         {SIGTERM, SIGHUP, SIGQUIT, SIGSEGV, SIGBUS, SIGILL, SIGABRT, SIGFPE, SIGALRM, SIGUSR1}) {
        int status = inChild([sig] {
            raise(sig);
            _exit(7);
        });
        ASSERT_TRUE(WIFSIGNALED(status)) << sig;
        EXPECT_EQ(WTERMSIG(status), sig);
    }
}

// The two signals the C library keeps for its threads are ignored and sent
// by the system calls themselves, in the kernel's own layout of an action.
void ignoreSignal(int sig) {
    if (sig < __SIGRTMIN || sig >= SIGRTMIN) {
        signal(sig, SIG_IGN);
        return;
    }
    struct {
        void (*handler)(int);
        unsigned long flags;
        void (*restorer)();
        unsigned long mask;
    } ignore{SIG_IGN, 0, nullptr, 0};
    syscall(SYS_rt_sigaction, sig, &ignore, nullptr, sizeof ignore.mask);
}

// What the caller chose to ignore stays ignored: nohup's hangup, the
// interrupt of a job started in the background without job control, and
// the same for the signals the C library refuses.
TEST(PosixSignals, InheritedIgnoreIsKept) {
    for (int sig : {SIGHUP, SIGINT, SIGTERM, __SIGRTMIN, __SIGRTMIN + 1}) {
        const pid_t pid = fork();
        if (pid == 0) {
            for (int s = 1; s < NSIG; ++s)
                if (s != SIGKILL && s != SIGSTOP) signal(s, SIG_DFL);
            ignoreSignal(sig);
            PosixProcess::installSignalHandlers();
            PosixProcess::installTerminalSignalHandlers();
            kill(getpid(), sig);
            _exit(breakRequested ? 3 : 7);
        }
        int status = 0;
        waitpid(pid, &status, 0);
        ASSERT_TRUE(WIFEXITED(status)) << sig;
        EXPECT_EQ(WEXITSTATUS(status), 7) << sig;
    }
}

// A file-size limit makes a short write, never a killed run.
TEST(PosixSignals, FileSizeLimitIsIgnored) {
    const int status = inChild([] {
        raise(SIGXFSZ);
        _exit(7);
    });
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 7);
}

// Sent from another process, as kill does: the fault handler tells those
// apart from the program's own faults.
void sendFromOutside(int sig) {
    const pid_t self = getpid();
    const pid_t sender = fork();
    if (sender == 0) {
        kill(self, sig);
        _exit(0);
    }
    waitpid(sender, nullptr, 0);
}

// The two signals the C library keeps for its threads (32 and 33 on Linux)
// and will not block, and the real-time ones, are held too.
TEST(PosixSignals, HeldWhileTheDropFileIsOpen) {
    for (int sig :
         {SIGTERM, SIGHUP, SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF, SIGXCPU, SIGSYS,
          SIGTRAP, SIGSEGV, SIGABRT, __SIGRTMIN, __SIGRTMIN + 1, SIGRTMIN, SIGRTMAX}) {
        // Held and never let through: the process ends its own way.
        int status = inChild([sig] {
            PosixProcess process(0, nullptr);
            process.holdInterruptions(true);
            sendFromOutside(sig);
            _exit(7);
        });
        ASSERT_TRUE(WIFEXITED(status)) << sig;
        EXPECT_EQ(WEXITSTATUS(status), 7);
        // Let through: it ends the process at once, before anything after.
        status = inChild([sig] {
            PosixProcess process(0, nullptr);
            process.holdInterruptions(true);
            sendFromOutside(sig);
            process.holdInterruptions(false);
            _exit(7);
        });
        ASSERT_TRUE(WIFSIGNALED(status)) << sig;
        EXPECT_EQ(WTERMSIG(status), sig);
    }
    // With a terminal's handlers the faults are never blocked: one sent from
    // outside waits all the same, one the program raises itself ends it now.
    enum class Way { outsideHeld, outsideLetThrough, raisedByItself };
    for (int sig : {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT, SIGTRAP, SIGSYS}) {
        for (Way way : {Way::outsideHeld, Way::outsideLetThrough, Way::raisedByItself}) {
            const int status = inChild([sig, way] {
                PosixProcess::installTerminalSignalHandlers();
                PosixProcess process(0, nullptr);
                process.holdInterruptions(true);
                if (way == Way::raisedByItself) {
                    raise(sig);
                    _exit(3);
                }
                sendFromOutside(sig);
                if (way == Way::outsideLetThrough) process.holdInterruptions(false);
                _exit(7);
            });
            const int w = static_cast<int>(way);
            if (way == Way::outsideHeld) {
                ASSERT_TRUE(WIFEXITED(status)) << sig << " " << w;
                EXPECT_EQ(WEXITSTATUS(status), 7);
            } else {
                ASSERT_TRUE(WIFSIGNALED(status)) << sig << " " << w;
                EXPECT_EQ(WTERMSIG(status), sig);
            }
        }
    }
    // SIGINT is held too: the break is seen only once the file is closed.
    int status = inChild([] {
        PosixProcess process(0, nullptr);
        process.holdInterruptions(true);
        raise(SIGINT);
        if (breakRequested) _exit(1);
        process.holdInterruptions(false);
        _exit(breakRequested ? 0 : 2);
    });
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST(PosixSignals, FlagsAndIgnoredPipe) {
    int status = inChild([] {
        raise(SIGINT);
        if (breakRequested != 1) _exit(1);
        raise(SIGWINCH);  // with no terminal: ignored, as by default
        if (redrawRequested != 0) _exit(3);
        PosixProcess::installTerminalSignalHandlers();
        raise(SIGWINCH);
        if (redrawRequested != 1) _exit(2);
        raise(SIGPIPE);  // ignored: the process goes on
        _exit(0);
    });
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

// A stop in a process group of its own, whose parent stands in the same
// session (so that the kernel does not discard the stop), and a continue.
TEST(PosixSignals, StopAndContinueAskForARedraw) {
    pid_t pid = fork();
    if (pid == 0) {
        setpgid(0, 0);
        PosixProcess::installSignalHandlers();
        PosixProcess::installTerminalSignalHandlers();
        raise(SIGTSTP);  // stops until the parent continues it
        _exit(redrawRequested == 1 && setupLost == 1 ? 0 : 1);
    }
    setpgid(pid, pid);
    int status = 0;
    waitpid(pid, &status, WUNTRACED);
    ASSERT_TRUE(WIFSTOPPED(status));
    EXPECT_EQ(WSTOPSIG(status), SIGTSTP);
    kill(pid, SIGCONT);
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

// ---- job control on a terminal of the test's own ---------------------------

// The outcomes a job-control case reports through its exit status.
enum Outcome : int {
    done = 0,
    noTerminal = 10,
    notRawAtStart,
    notCookedWhileStopped,
    notRawAfterContinue,
    noRedraw,
    notStopped,
    stoppedAgain,
    notEndedBySignal,
    modesChanged,
    stillRunning,
};

bool raw(int fd) {
    termios t{};
    return tcgetattr(fd, &t) == 0 && !(t.c_lflag & ICANON) && !(t.c_lflag & ECHO);
}

// Waits for a child to stop or end, at most five seconds.
bool waitChange(pid_t pid, int& status) {
    for (int i = 0; i < 500; ++i) {
        if (waitpid(pid, &status, WNOHANG | WUNTRACED) == pid) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

// Runs leader(terminal) as the leader of a new session whose controlling
// terminal is a new pseudo-terminal, as a login shell is; returns the
// leader's exit status, or -1 when it did not end in time.
template <typename F>
int inSession(F leader) {
    const int master = posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) return -2;
    const std::string slave = ptsname(master);
    pid_t pid = fork();
    if (pid == 0) {
        setsid();
        const int terminal = open(slave.c_str(), O_RDWR);  // becomes the controlling terminal
        if (terminal < 0) _exit(noTerminal);
        _exit(leader(terminal));
    }
    int status = 0;
    const bool ended = waitChange(pid, status);
    if (!ended) {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
    }
    close(master);
    return ended && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Starts job() in a process group of its own, as a shell starts a job, in the
// foreground or in the background; it begins once its place is set.
template <typename F>
pid_t startJob(int terminal, bool foreground, F job) {
    int ready[2];
    if (pipe(ready) != 0) return -1;
    pid_t pid = fork();
    if (pid == 0) {
        setpgid(0, 0);
        char c;
        close(ready[1]);
        if (read(ready[0], &c, 1) != 1) _exit(noTerminal);
        _exit(job());
    }
    setpgid(pid, pid);
    if (foreground) tcsetpgrp(terminal, pid);
    close(ready[0]);
    if (write(ready[1], "g", 1) != 1) return -1;
    close(ready[1]);
    return pid;
}

// The program's side of every case: its handlers, the terminal, raw mode.
// Standard input is the terminal, as for a command typed at it: with both
// standard handles elsewhere the program would leave the terminal alone.
void takeTerminal(int terminal) {
    dup2(terminal, 0);
    PosixProcess::installSignalHandlers();
    PosixTty::open();
    PosixTty::enterRaw();
}

// The suspend key's stop: the terminal is the user's while the program is
// stopped, and the program's again, redrawn, once it is continued.
TEST(PosixJobControl, StopGivesTheTerminalBackAndContinueTakesItAgain) {
    const int outcome = inSession([](int terminal) {
        const pid_t job = startJob(terminal, true, [terminal] {
            takeTerminal(terminal);
            if (!raw(PosixTty::inputFd())) return int(notRawAtStart);
            raise(SIGTSTP);
            if (!raw(PosixTty::inputFd())) return int(notRawAfterContinue);
            return redrawRequested && setupLost ? int(done) : int(noRedraw);
        });
        int status = 0;
        if (!waitChange(job, status)) return int(stillRunning);
        if (!WIFSTOPPED(status)) return int(notStopped);
        if (raw(terminal)) return int(notCookedWhileStopped);
        kill(job, SIGCONT);
        if (!waitChange(job, status)) return int(stillRunning);
        return WIFEXITED(status) ? WEXITSTATUS(status) : int(notEndedBySignal);
    });
    EXPECT_EQ(outcome, done);
}

// A stop that the kernel discards (the session leader's own group has no
// parent in the session to continue it): the terminal stays as the program
// needs it, and the screen is drawn again.
TEST(PosixJobControl, DiscardedStopLeavesTheTerminalRaw) {
    const int outcome = inSession([](int terminal) {
        takeTerminal(terminal);
        raise(SIGTSTP);
        if (!raw(PosixTty::inputFd())) return int(notRawAfterContinue);
        return redrawRequested && setupLost ? int(done) : int(noRedraw);
    });
    EXPECT_EQ(outcome, done);
}

// A job started in the background stops when it first needs the terminal;
// the shell's kill (the signal, then SIGCONT) must end it, not stop it again
// while it puts the terminal back, and the user's modes stay as they were.
TEST(PosixJobControl, BackgroundJobEndsOnTerminate) {
    for (int sig : {SIGTERM, SIGHUP}) {
        SCOPED_TRACE(sig);
        const int outcome = inSession([sig](int terminal) {
            termios before{};
            tcgetattr(terminal, &before);
            const pid_t job = startJob(terminal, false, [terminal] {
                takeTerminal(terminal);
                return int(done);
            });
            int status = 0;
            if (!waitChange(job, status)) return int(stillRunning);
            if (!WIFSTOPPED(status) || WSTOPSIG(status) != SIGTTOU) return int(notStopped);
            kill(job, sig);
            kill(job, SIGCONT);
            if (!waitChange(job, status)) return int(stillRunning);
            if (WIFSTOPPED(status)) {
                kill(job, SIGKILL);
                return int(stoppedAgain);
            }
            if (!WIFSIGNALED(status) || WTERMSIG(status) != sig) return int(notEndedBySignal);
            termios after{};
            tcgetattr(terminal, &after);
            return after.c_lflag == before.c_lflag && after.c_iflag == before.c_iflag
                       ? int(done)
                       : int(modesChanged);
        });
        EXPECT_EQ(outcome, done);
    }
}

// The same with the terminal set to stop background writers (tostop) and
// standard output on it, with bytes still to go out, on each way out: the
// normal end, and SIGTERM with and without the terminal's handlers (which
// write out what standard output collected). The job ends as it would, and
// is never stopped on its way out.
TEST(PosixJobControl, BackgroundJobEndsWithOutputPending) {
    enum class Way { normalEnd, terminate, terminateWithTerminalHandlers };
    for (Way way : {Way::normalEnd, Way::terminate, Way::terminateWithTerminalHandlers}) {
        SCOPED_TRACE(static_cast<int>(way));
        const int outcome = inSession([way](int terminal) {
            termios modes{};
            tcgetattr(terminal, &modes);
            modes.c_lflag |= TOSTOP;
            tcsetattr(terminal, TCSANOW, &modes);
            const pid_t job = startJob(terminal, false, [terminal, way] {
                PosixProcess::installSignalHandlers();
                if (way == Way::terminateWithTerminalHandlers)
                    PosixProcess::installTerminalSignalHandlers();
                dup2(terminal, 1);
                const uint8_t bytes[] = "last words";
                PosixStdout::put(bytes, sizeof bytes - 1);
                if (way == Way::normalEnd) {
                    PosixProcess process(0, nullptr);
                    process.exit(0);
                }
                raise(SIGTERM);
                return int(notEndedBySignal);
            });
            int status = 0;
            if (!waitChange(job, status)) return int(stillRunning);
            if (WIFSTOPPED(status)) {
                kill(job, SIGKILL);
                return int(stoppedAgain);
            }
            if (way == Way::normalEnd)
                return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? int(done)
                                                                     : int(notEndedBySignal);
            return WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM ? int(done)
                                                                      : int(notEndedBySignal);
        });
        EXPECT_EQ(outcome, done);
    }
}

// After a continue the display sends again what it sent at the start (Alt as
// Esc + key), as well as the whole screen.
TEST(PosixJobControl, ContinueSendsTheSetUpAgain) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    fcntl(fds[0], F_SETFL, O_NONBLOCK);
    auto sent = [&] {
        std::string out;
        char buf[4096];
        ssize_t n;
        while ((n = read(fds[0], buf, sizeof buf)) > 0) out.append(buf, size_t(n));
        return out;
    };
    {
        PosixDisplay display(fds[1], 80, 25, false);
        display.setCursorPosition(0, 2, 0);
        display.writeCharAttr(0, 'A', 7, 3);
        display.present();
        const std::string start = sent();
        ASSERT_NE(start.find("\x1b[?1036h"), std::string::npos);
        display.present();
        EXPECT_EQ(sent(), "");
        setupLost = 1;
        redrawRequested = 1;
        display.present();
        const std::string again = sent();
        EXPECT_NE(again.find("\x1b[?1036h"), std::string::npos);
        EXPECT_NE(again.find("\x1b[2J"), std::string::npos);
        EXPECT_NE(again.find("AAA"), std::string::npos);
        EXPECT_EQ(setupLost, 0);
    }
    close(fds[0]);
    close(fds[1]);
}

// The environment as DOS hands it out: each string by its index, without its
// zero, cut to what a Text holds, and none past the last (nor with no
// environment at all).
TEST(PosixProcess, EnvironmentStringsByIndex) {
    std::string longEntry = "PATH=" + std::string(300, 'x');
    std::string a = "NO87=", b = "TERM=xterm";
    char* strings[] = {a.data(), longEntry.data(), b.data(), nullptr};
    char* none[] = {nullptr};
    char** const saved = environ;
    PosixProcess process(0, nullptr);
    Text out;
    environ = strings;
    std::vector<std::string> seen;
    for (uint16_t i = 0; process.environmentString(i, out); ++i)
        seen.emplace_back(out.begin(), out.end());
    const bool pastLast = process.environmentString(7, out);
    environ = none;
    const bool empty = process.environmentString(0, out);
    environ = nullptr;
    const bool absent = process.environmentString(0, out);
    environ = saved;
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0], a);
    EXPECT_EQ(seen[1], longEntry.substr(0, Text::capacity));
    EXPECT_EQ(seen[2], b);
    EXPECT_FALSE(pastLast);
    EXPECT_FALSE(empty);
    EXPECT_FALSE(absent);
}

}  // namespace
}  // namespace kestrin::posix
