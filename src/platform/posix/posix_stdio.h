#pragma once
// Standard input and output of the process, as DOS handles 0 and 1.

#include <cstddef>
#include <cstdint>

#include "platform/standard_io.h"

namespace kestrin::posix {

class PosixDisplay;
class PosixKeyboard;

// Standard output collected and written in larger pieces, one write() where
// the program made one a byte: every byte is out before the program draws,
// waits for input or ends (the display's present, the exit and the signal
// handlers flush it). Process-wide, so that signal handlers reach it.
class PosixStdout {
public:
    static void put(const uint8_t* bytes, std::size_t count);
    /// Async-signal-safe: writes out what is collected. A write that fails
    /// (a closed pipe) drops the bytes, as DOS's write whose result is not
    /// looked at would.
    static void flush();
};

class PosixStdio final : public StandardIo {
public:
    PosixStdio(PosixDisplay& display, PosixKeyboard& keyboard);

    DosResult readInputByte(uint8_t& byte) override;
    DosResult writeOutput(const void* bytes, uint16_t count) override;
    DosResult deviceInformation(uint16_t handle) override;
    void directOutput(uint8_t byte) override;
    void flushKeyboard() override;
    uint8_t flushAndReadKey() override;

private:
    PosixDisplay& display_;
    PosixKeyboard& keyboard_;
    bool outputAtTerminal_;
    bool inputAtTerminal_;
    bool lastWasCarriageReturn_ = false;
};

}  // namespace kestrin::posix
