#include "platform/posix/posix_tty.h"

namespace kestrin::posix {

// Least form until the terminal display lands: no terminal.
bool PosixTty::open() { return false; }
int PosixTty::fd() { return -1; }
void PosixTty::enterRaw() {}
void PosixTty::leaveRaw() {}
void PosixTty::setRestoreSequence(const char*, std::size_t) {}
void PosixTty::restore() {}

}  // namespace kestrin::posix
