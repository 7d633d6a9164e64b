#pragma once
// Fault injection by a seccomp filter: in the calling process (and what it
// runs next), one system call fails with a chosen errno. For ioctl, the
// filter can fail one request alone, and only on descriptors from a given
// number up (so that, say, isatty on handles 0 to 2 still works while the
// terminal opened after them fails).

#include <linux/filter.h>
#include <linux/seccomp.h>
#include <stddef.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <iterator>

namespace kestrin::test {

struct FailingCall {
    long call;
    int error;
    long request = -1;  // ioctl's request to fail; -1: every use of the call
    int fromFd = 0;     // with request: only on descriptors from this one up
};

// Installs the filter; false when the kernel refuses it.
inline bool failCall(const FailingCall& f) {
    constexpr uint32_t argLow0 = offsetof(seccomp_data, args);  // the low half on little-endian
    constexpr uint32_t argLow1 = argLow0 + sizeof(uint64_t);
    const sock_filter fail = BPF_STMT(
        BPF_RET | BPF_K, SECCOMP_RET_ERRNO | (static_cast<uint32_t>(f.error) & SECCOMP_RET_DATA));
    const sock_filter allow = BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW);
    const auto nr = static_cast<uint32_t>(f.call);
    const auto request = static_cast<uint32_t>(f.request);
    const auto fromFd = static_cast<uint32_t>(f.fromFd);
    sock_filter any[] = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, nr, 0, 1),
        fail,
        allow,
    };
    sock_filter one[] = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, nr, 0, 5),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, argLow1),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, request, 0, 3),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, argLow0),
        BPF_JUMP(BPF_JMP | BPF_JGE | BPF_K, fromFd, 0, 1),
        fail,
        allow,
    };
    sock_fprog program = f.request < 0
                             ? sock_fprog{static_cast<unsigned short>(std::size(any)), any}
                             : sock_fprog{static_cast<unsigned short>(std::size(one)), one};
    return ::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 &&
           ::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) == 0;
}

// Runs body in a child in which every call of one system call fails with
// the given errno, and gives back what body returned (255: no filter).
template <class F>
int withFailingCall(long call, int error, F body) {
    const pid_t child = ::fork();
    if (child == 0) {
        if (!failCall(FailingCall{call, error})) ::_exit(255);
        ::_exit(body());
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 256;
}

}  // namespace kestrin::test
