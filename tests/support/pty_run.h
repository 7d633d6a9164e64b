#pragma once
// The native program on a pseudo-terminal of its own, as the controlling
// terminal of a new session: every byte it sends to the terminal is kept,
// keys are written when a text has appeared, and the terminal's modes are
// read before and after. Works with or without a terminal around the test.
//
//   PtyRun run({"bbs/"}, dir);
//   run.env = {"TERM=dumb"};
//   run.keys = {{"game? ", "Ace\r"}};
//   run.signalWhen = {"game? ", SIGTERM};
//   run.start();                                 // runs to the end, 10 s at most
//   run.status; run.output; run.modesBefore == run.modesAfter

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace kestrin::test {

inline std::string termiosBytes(int fd) {
    termios t{};
    if (::tcgetattr(fd, &t) != 0) return "";
    return std::string(reinterpret_cast<const char*>(&t), sizeof t);
}

struct PtyRun {
    std::vector<std::string> args;  // after the program's name
    std::string cwd;
    std::vector<std::string> env;  // NAME=value, over the test's own
    std::vector<std::pair<std::string, std::string>>
        keys;                           // when this text has appeared, type that
    bool inputFromStalledPipe = false;  // standard input a pipe that never brings a byte
    std::function<void()> beforeExec;   // in the child, last before the program starts
    std::pair<std::string, int> signalWhen{"", 0};  // when this text has appeared, send that signal
    int milliseconds = 10000;

    std::string output;
    int status = -1;  // the exit status; 128 + n for a signal; -1: still running at the limit
    std::string modesBefore, modesAfter;

    PtyRun(std::vector<std::string> a, std::string dir) : args(std::move(a)), cwd(std::move(dir)) {}

    void start() {
        int master = -1, slave = -1;
        if (::openpty(&master, &slave, nullptr, nullptr, nullptr) != 0) return;
        int pipeEnds[2] = {-1, -1};
        if (inputFromStalledPipe && ::pipe(pipeEnds) != 0) return;
        modesBefore = termiosBytes(slave);
        const pid_t pid = ::fork();
        if (pid == 0) {
            ::setsid();
            ::ioctl(slave, TIOCSCTTY, 0);
            ::dup2(inputFromStalledPipe ? pipeEnds[0] : slave, 0);
            ::dup2(slave, 1);
            ::dup2(slave, 2);
            for (int fd = 3; fd < 64; ++fd) ::close(fd);
            if (::chdir(cwd.c_str()) != 0) ::_exit(126);
            for (const std::string& e : env) ::putenv(const_cast<char*>(e.c_str()));
            std::vector<char*> argv{const_cast<char*>(KESTRIN_PROGRAM)};
            for (std::string& a : args) argv.push_back(a.data());
            argv.push_back(nullptr);
            // Every signal at its default action, whatever the test was
            // started under (a background job ignores SIGINT, nohup SIGHUP).
            for (int sig = 1; sig < NSIG; ++sig)
                if (sig != SIGKILL && sig != SIGSTOP) ::signal(sig, SIG_DFL);
            sigset_t none;
            sigemptyset(&none);
            ::sigprocmask(SIG_SETMASK, &none, nullptr);
            if (beforeExec) beforeExec();
            ::execv(argv[0], argv.data());
            ::_exit(127);
        }
        if (pipeEnds[0] >= 0) ::close(pipeEnds[0]);
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
        std::size_t nextKey = 0;
        int wstatus = 0;
        bool ended = false;
        while (std::chrono::steady_clock::now() < end) {
            pollfd p{master, POLLIN, 0};
            if (::poll(&p, 1, 20) > 0 && (p.revents & POLLIN)) {
                char buf[4096];
                const ssize_t n = ::read(master, buf, sizeof buf);
                if (n > 0) output.append(buf, static_cast<std::size_t>(n));
            }
            if (nextKey < keys.size() && output.find(keys[nextKey].first) != std::string::npos) {
                const std::string& typed = keys[nextKey].second;
                if (::write(master, typed.data(), typed.size()) < 0) break;
                ++nextKey;
            }
            if (signalWhen.second != 0 && output.find(signalWhen.first) != std::string::npos) {
                ::kill(pid, signalWhen.second);
                signalWhen.second = 0;
            }
            if (!ended && ::waitpid(pid, &wstatus, WNOHANG) == pid) ended = true;
            if (ended && ::poll(&p, 1, 0) <= 0) break;  // all read
        }
        if (!ended) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
        } else {
            status = WIFSIGNALED(wstatus) ? 128 + WTERMSIG(wstatus) : WEXITSTATUS(wstatus);
        }
        modesAfter = termiosBytes(slave);
        if (pipeEnds[1] >= 0) ::close(pipeEnds[1]);
        ::close(master);
        ::close(slave);
    }
};

}  // namespace kestrin::test
