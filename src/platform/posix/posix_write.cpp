#include "platform/posix/posix_write.h"

#include <errno.h>
#include <unistd.h>

namespace kestrin::posix {

// One policy for every caller, the signal handlers that put the terminal
// back included. EINTR means that a handler ran while the write waited and
// nothing went out, never that the descriptor failed: each retry needs one
// more signal delivered, and a descriptor that keeps failing ends the loop
// with its first error, so a handler cannot spin here. Giving up at the first
// EINTR instead would leave the terminal's cursor hidden whenever another
// signal came at that moment.
Written writeAll(int fd, const void* bytes, std::size_t count) {
    const auto* at = static_cast<const char*>(bytes);
    Written w;
    while (w.count < count) {
        ++w.calls;
        const ssize_t n = ::write(fd, at + w.count, count - w.count);
        if (n < 0) {
            if (errno == EINTR) continue;
            w.error = errno;
            break;
        }
        if (n == 0) break;
        w.count += static_cast<std::size_t>(n);
    }
    return w;
}

}  // namespace kestrin::posix
