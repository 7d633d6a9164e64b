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
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <stddef.h>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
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

// The calls that put a terminal back into its line mode (TCSETS with ICANON
// on), failed by the test: a seccomp filter in the child passes every TCSETS
// to the test (a listener), which reads the modes being set from the child's
// memory and fails the first `times` of those that turn ICANON on (-1: all).
struct CookedModesFault {
    int error = 0;  // 0: none
    int times = -1;
};

namespace pty_detail {

// One byte and room for one descriptor: what passes the listener between
// the child and the parent.
struct DescriptorMessage {
    char byte = 'l';
    iovec io{&byte, 1};
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int))]{};
    msghdr message{};
    DescriptorMessage() {
        message.msg_iov = &io;
        message.msg_iovlen = 1;
        message.msg_control = control;
        message.msg_controllen = sizeof control;
    }
    DescriptorMessage(const DescriptorMessage&) = delete;
    DescriptorMessage& operator=(const DescriptorMessage&) = delete;
};

// In the child: the filter, and its listener handed to the parent over sock.
inline bool listenForTcsets(int sock) {
    sock_filter code[] = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_ioctl, 0, 3),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, args) + sizeof(uint64_t)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, TCSETS, 0, 1),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_USER_NOTIF),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
    };
    sock_fprog program{static_cast<unsigned short>(sizeof code / sizeof code[0]), code};
    if (::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0) return false;
    const int listener = static_cast<int>(::syscall(SYS_seccomp, SECCOMP_SET_MODE_FILTER,
                                                    SECCOMP_FILTER_FLAG_NEW_LISTENER, &program));
    if (listener < 0) return false;
    DescriptorMessage m;
    cmsghdr* c = CMSG_FIRSTHDR(&m.message);
    c->cmsg_level = SOL_SOCKET;
    c->cmsg_type = SCM_RIGHTS;
    c->cmsg_len = CMSG_LEN(sizeof(int));
    std::memcpy(CMSG_DATA(c), &listener, sizeof listener);
    const bool sent = ::sendmsg(sock, &m.message, 0) == 1;
    ::close(listener);
    return sent;
}

inline int receiveListener(int sock) {
    DescriptorMessage m;
    if (::recvmsg(sock, &m.message, 0) != 1) return -1;
    cmsghdr* c = CMSG_FIRSTHDR(&m.message);
    if (c == nullptr || c->cmsg_type != SCM_RIGHTS) return -1;
    int fd = -1;
    std::memcpy(&fd, CMSG_DATA(c), sizeof fd);
    return fd;
}

// One TCSETS of the child: failed or let through.
inline void answerTcsets(int listener, pid_t pid, CookedModesFault& fault) {
    seccomp_notif request{};
    if (::ioctl(listener, SECCOMP_IOCTL_NOTIF_RECV, &request) != 0) return;
    // The kernel's termios: four flag words, c_lflag the fourth.
    uint32_t flags[4]{};
    const int mem = ::open(("/proc/" + std::to_string(pid) + "/mem").c_str(), O_RDONLY);
    const bool read =
        mem >= 0 && ::pread(mem, flags, sizeof flags, static_cast<off_t>(request.data.args[2])) ==
                        static_cast<ssize_t>(sizeof flags);
    if (mem >= 0) ::close(mem);
    seccomp_notif_resp response{};
    response.id = request.id;
    if (read && (flags[3] & ICANON) && fault.times != 0) {
        response.error = -fault.error;
        if (fault.times > 0) --fault.times;
    } else {
        response.flags = SECCOMP_USER_NOTIF_FLAG_CONTINUE;
    }
    ::ioctl(listener, SECCOMP_IOCTL_NOTIF_SEND, &response);
}

}  // namespace pty_detail

struct PtyRun {
    std::vector<std::string> args;  // after the program's name
    std::string cwd;
    std::vector<std::string> env;  // NAME=value, over the test's own
    std::vector<std::pair<std::string, std::string>>
        keys;                           // when this text has appeared, type that
    bool inputFromStalledPipe = false;  // standard input a pipe that never brings a byte
    std::vector<int> closedHandles;     // standard handles closed when the program starts
    std::string inputFile, outputFile;  // absolute paths: standard input and output redirected
    // The program a background job of the terminal's session, started by a
    // stand-in for a shell that leads it; a stop ends the run with status
    // stoppedInBackground. With stopBackgroundWrites, as under `stty tostop`.
    bool inBackground = false;
    bool stopBackgroundWrites = false;
    static constexpr int stoppedInBackground = 124;
    std::function<void()> beforeExec;               // in the child, last before the program starts
    std::pair<std::string, int> signalWhen{"", 0};  // when this text has appeared, send that signal
    CookedModesFault cookedModesFault;
    int milliseconds = 10000;

    std::string output;
    int status = -1;  // the exit status; 128 + n for a signal; -1: still running at the limit
    std::string modesBefore, modesAfter;

    PtyRun(std::vector<std::string> a, std::string dir) : args(std::move(a)), cwd(std::move(dir)) {}

    // In the session's leader: the program as a job in a process group of
    // its own, which is not the terminal's foreground group; the leader ends
    // as the job did.
    [[noreturn]] static void runInBackground(std::vector<char*>& argv) {
        const pid_t job = ::fork();
        if (job == 0) {
            ::setpgid(0, 0);
            ::execv(argv[0], argv.data());
            ::_exit(127);
        }
        ::setpgid(job, job);
        int st = 0;
        while (::waitpid(job, &st, WUNTRACED) < 0 && errno == EINTR) {
        }
        if (WIFSTOPPED(st)) {
            ::kill(job, SIGKILL);
            ::waitpid(job, nullptr, 0);
            ::_exit(stoppedInBackground);
        }
        if (WIFSIGNALED(st)) {
            ::signal(WTERMSIG(st), SIG_DFL);
            ::kill(::getpid(), WTERMSIG(st));
        }
        ::_exit(WIFEXITED(st) ? WEXITSTATUS(st) : 127);
    }

    void start() {
        int master = -1, slave = -1;
        if (::openpty(&master, &slave, nullptr, nullptr, nullptr) != 0) return;
        int pipeEnds[2] = {-1, -1};
        if (inputFromStalledPipe && ::pipe(pipeEnds) != 0) return;
        int sockets[2] = {-1, -1};
        if (cookedModesFault.error != 0 && ::socketpair(AF_UNIX, SOCK_STREAM, 0, sockets) != 0)
            return;
        if (stopBackgroundWrites) {
            termios t{};
            ::tcgetattr(slave, &t);
            t.c_lflag |= TOSTOP;
            ::tcsetattr(slave, TCSANOW, &t);
        }
        modesBefore = termiosBytes(slave);
        const pid_t pid = ::fork();
        if (pid == 0) {
            ::setsid();
            ::ioctl(slave, TIOCSCTTY, 0);
            ::dup2(inputFromStalledPipe ? pipeEnds[0] : slave, 0);
            ::dup2(slave, 1);
            ::dup2(slave, 2);
            if (sockets[1] >= 0 && !pty_detail::listenForTcsets(sockets[1])) ::_exit(125);
            for (int fd = 3; fd < 64; ++fd) ::close(fd);
            for (int fd : closedHandles) ::close(fd);
            const auto redirect = [](const std::string& path, int handle, int flags) {
                const int fd = ::open(path.c_str(), flags, 0644);
                if (fd < 0 || ::dup2(fd, handle) < 0) ::_exit(126);
                ::close(fd);
            };
            if (!inputFile.empty()) redirect(inputFile, 0, O_RDONLY);
            if (!outputFile.empty()) redirect(outputFile, 1, O_WRONLY | O_CREAT | O_TRUNC);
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
            if (inBackground) runInBackground(argv);
            ::execv(argv[0], argv.data());
            ::_exit(127);
        }
        if (pipeEnds[0] >= 0) ::close(pipeEnds[0]);
        int listener = -1;
        if (sockets[0] >= 0) {
            ::close(sockets[1]);
            listener = pty_detail::receiveListener(sockets[0]);
            ::close(sockets[0]);
        }
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
        std::size_t nextKey = 0;
        int wstatus = 0;
        bool ended = false;
        while (std::chrono::steady_clock::now() < end) {
            pollfd p{master, POLLIN, 0};
            pollfd both[2] = {p, {listener, POLLIN, 0}};
            if (::poll(both, listener >= 0 ? 2 : 1, 20) > 0) {
                if (both[0].revents & POLLIN) {
                    char buf[4096];
                    const ssize_t n = ::read(master, buf, sizeof buf);
                    if (n > 0) output.append(buf, static_cast<std::size_t>(n));
                }
                if (listener >= 0 && (both[1].revents & POLLIN))
                    pty_detail::answerTcsets(listener, pid, cookedModesFault);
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
        if (listener >= 0) ::close(listener);
        if (pipeEnds[1] >= 0) ::close(pipeEnds[1]);
        ::close(master);
        ::close(slave);
    }
};

}  // namespace kestrin::test
