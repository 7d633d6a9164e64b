#pragma once
// Flags that the POSIX signal handlers set and the terminal code polls.

#include <csignal>

namespace kestrin::posix {

/// SIGINT from outside: the keyboard delivers it as the Ctrl-Break key (0000h).
extern volatile std::sig_atomic_t breakRequested;
/// SIGWINCH or SIGCONT: the display redraws from its shadow buffer at its next present.
extern volatile std::sig_atomic_t redrawRequested;
/// A stop gave the terminal back to the user: the display sends its set-up
/// again at its next present.
extern volatile std::sig_atomic_t setupLost;

}  // namespace kestrin::posix
