#pragma once
// The one way the POSIX platform writes: the terminal's drawing and its
// restore string, standard output, the file calls and the program's own
// texts all go through writeAll.

#include <cstddef>

namespace kestrin::posix {

struct Written {
    std::size_t count = 0;  // bytes that went out, in order from the first
    int error = 0;          // what ended it early: an errno, or 0 for a write that took nothing
    unsigned calls = 0;     // write() calls made, the interrupted ones included
};

/// Async-signal-safe. Writes count bytes to fd, write() after write() until
/// all are out: a write interrupted by a signal before it wrote anything
/// (EINTR) is made again; any other error, or a write that takes nothing,
/// ends it. Written::count is then the short count DOS gives. errno is left
/// as the last write() set it.
Written writeAll(int fd, const void* bytes, std::size_t count);

}  // namespace kestrin::posix
