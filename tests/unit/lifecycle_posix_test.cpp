// The POSIX process: the command tail from the arguments, and the signals.
// Each signal case runs in a child process, so the test binary keeps its own.

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "platform/posix/posix_process.h"
#include "platform/posix/posix_signals.h"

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

// Arguments without a slash stay as typed (folders given with slashes: files_posix_test.cpp).
TEST(PosixCommandTail, EachArgumentAfterOneBlankNeverCut) {
    EXPECT_EQ(tailOf({}), "\r");
    EXPECT_EQ(tailOf({"c:\\bbs\\"}), " c:\\bbs\\\r");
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
        PosixProcess::installSignalHandlers();
        body();
        _exit(0);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return status;
}

TEST(PosixSignals, EndingSignalsEndTheProcessByTheSignal) {
    for (int sig : {SIGTERM, SIGHUP, SIGQUIT, SIGSEGV, SIGBUS, SIGILL, SIGABRT, SIGFPE, SIGALRM,
                    SIGUSR1}) {
        int status = inChild([sig] {
            raise(sig);
            _exit(7);
        });
        ASSERT_TRUE(WIFSIGNALED(status)) << sig;
        EXPECT_EQ(WTERMSIG(status), sig);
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

TEST(PosixSignals, HeldWhileTheDropFileIsOpen) {
    for (int sig : {SIGTERM, SIGHUP, SIGQUIT}) {
        // Held and never let through: the process ends its own way.
        int status = inChild([sig] {
            PosixProcess process(0, nullptr);
            process.holdInterruptions(true);
            raise(sig);
            _exit(7);
        });
        ASSERT_TRUE(WIFEXITED(status)) << sig;
        EXPECT_EQ(WEXITSTATUS(status), 7);
        // Let through: it ends the process at once, before anything after.
        status = inChild([sig] {
            PosixProcess process(0, nullptr);
            process.holdInterruptions(true);
            raise(sig);
            process.holdInterruptions(false);
            _exit(7);
        });
        ASSERT_TRUE(WIFSIGNALED(status)) << sig;
        EXPECT_EQ(WTERMSIG(status), sig);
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
        raise(SIGWINCH);
        if (redrawRequested != 1) _exit(2);
        raise(SIGPIPE);  // ignored: the process goes on
        _exit(0);
    });
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST(PosixSignals, StopAndContinueAskForARedraw) {
    pid_t pid = fork();
    if (pid == 0) {
        PosixProcess::installSignalHandlers();
        raise(SIGTSTP);  // stops until the parent continues it
        _exit(redrawRequested == 1 ? 0 : 1);
    }
    int status = 0;
    waitpid(pid, &status, WUNTRACED);
    ASSERT_TRUE(WIFSTOPPED(status));
    EXPECT_EQ(WSTOPSIG(status), SIGTSTP);
    kill(pid, SIGCONT);
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
}  // namespace kestrin::posix
