// The POSIX platform's one write loop: every byte out in order across a
// signal that interrupts the write, and the first real error ends it at
// once with the count of what went out.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <pthread.h>
#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <fstream>
#include <string>
#include <thread>

#include "platform/posix/posix_write.h"

namespace kestrin::posix {
namespace {

std::atomic<int> interruptions{0};
void onInterrupt(int) {
    ++interruptions;
}

// A signal handler for the test's life, installed without SA_RESTART so
// that a write it interrupts fails with EINTR, as SIGINT's does in the program.
struct Interrupting {
    Interrupting() {
        struct sigaction action {};
        action.sa_handler = onInterrupt;
        sigemptyset(&action.sa_mask);
        ::sigaction(SIGUSR1, &action, &old);
    }
    ~Interrupting() { ::sigaction(SIGUSR1, &old, nullptr); }
    struct sigaction old {};
};

// The scheduler's state of a thread of this process: 'S' while it waits.
char threadState(pid_t tid) {
    std::ifstream stat("/proc/self/task/" + std::to_string(tid) + "/stat");
    std::string line;
    std::getline(stat, line);
    const std::size_t close = line.rfind(')');
    return close == std::string::npos || close + 2 >= line.size() ? '?' : line[close + 2];
}

std::string pattern(std::size_t n) {
    std::string s(n, '\0');
    for (std::size_t i = 0; i < n; ++i) s[i] = static_cast<char>('a' + i % 23);
    return s;
}

int pipeCapacity(int fd) {
    return ::fcntl(fd, F_GETPIPE_SZ);
}

TEST(PosixWrite, AnInterruptedWriteIsMadeAgainAndLosesNothing) {
    Interrupting handler;
    interruptions = 0;
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    // The pipe is full before the write begins, so the write waits with
    // nothing written, and the signal makes it fail with EINTR.
    const std::string filler(static_cast<std::size_t>(pipeCapacity(fds[1])), 'f');
    ::fcntl(fds[1], F_SETFL, O_NONBLOCK);
    ASSERT_EQ(::write(fds[1], filler.data(), filler.size()), static_cast<ssize_t>(filler.size()));
    ::fcntl(fds[1], F_SETFL, 0);

    const std::string text = pattern(3000);
    std::atomic<pid_t> writerTid{0};
    Written got;
    std::thread writer([&] {
        writerTid = static_cast<pid_t>(::syscall(SYS_gettid));
        got = writeAll(fds[1], text.data(), text.size());
        ::close(fds[1]);
    });
    while (writerTid == 0) std::this_thread::yield();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (threadState(writerTid) != 'S' && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ::pthread_kill(writer.native_handle(), SIGUSR1);
    while (interruptions == 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));

    std::string received;
    char buffer[4096];
    for (ssize_t n; (n = ::read(fds[0], buffer, sizeof buffer)) > 0;)
        received.append(buffer, static_cast<std::size_t>(n));
    writer.join();
    ::close(fds[0]);

    EXPECT_EQ(interruptions.load(), 1);
    EXPECT_EQ(got.count, text.size());
    EXPECT_EQ(got.error, 0);
    EXPECT_GE(got.calls, 2u) << "the signal came before the write waited";
    EXPECT_EQ(received.size(), filler.size() + text.size());
    EXPECT_TRUE(received == filler + text) << "the bytes came out of order";
}

TEST(PosixWrite, AFailingDescriptorEndsItAtOnceWithTheCountWritten) {
    struct sigaction ignore {
    }, old{};
    ignore.sa_handler = SIG_IGN;
    ::sigaction(SIGPIPE, &ignore, &old);

    int full[2], closed[2];
    ASSERT_EQ(::pipe(full), 0);
    ASSERT_EQ(::pipe(closed), 0);
    ::fcntl(full[1], F_SETFL, O_NONBLOCK);
    ::close(closed[0]);
    const int readOnly = ::open("/dev/null", O_RDONLY);
    const int devFull = ::open("/dev/full", O_WRONLY);
    ASSERT_GE(readOnly, 0);
    const std::size_t capacity = static_cast<std::size_t>(pipeCapacity(full[1]));
    const std::string text = pattern(capacity + 1000);

    struct Case {
        const char* what;
        int fd;
        std::size_t count;  // asked
        std::size_t written;
        int error;
        unsigned calls;
    } cases[] = {
        {"nothing to write", -1, 0, 0, 0, 0},
        {"no descriptor", -1, 10, 0, EBADF, 1},
        {"open for reading only", readOnly, 10, 0, EBADF, 1},
        {"a full device", devFull, 10, 0, ENOSPC, 1},
        {"a pipe with no reader", closed[1], 10, 0, EPIPE, 1},
        // What fits goes out, then the full pipe refuses the rest.
        {"a pipe that fills", full[1], text.size(), capacity, EAGAIN, 2},
    };
    for (const Case& c : cases) {
        if (c.fd == devFull && devFull < 0) continue;  // a container without /dev/full
        const Written w = writeAll(c.fd, text.data(), c.count);
        EXPECT_EQ(w.count, c.written) << c.what;
        EXPECT_EQ(w.error, c.error) << c.what;
        EXPECT_EQ(w.calls, c.calls) << c.what;
    }
    std::string received(capacity, '\0');
    EXPECT_EQ(::read(full[0], received.data(), received.size()), static_cast<ssize_t>(capacity));
    EXPECT_EQ(received, text.substr(0, capacity));

    for (int fd : {full[0], full[1], closed[1], readOnly, devFull})
        if (fd >= 0) ::close(fd);
    ::sigaction(SIGPIPE, &old, nullptr);
}

}  // namespace
}  // namespace kestrin::posix
