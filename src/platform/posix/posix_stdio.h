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
    // The next byte of standard input as it is, from what was looked at
    // ahead first: 1, 0 at its end, -1 for an error (errno).
    int readRaw(uint8_t& byte);
    // Standard input a regular file: a block read, and the file's offset put
    // back to just after the byte at which a byte-by-byte reading would stop
    // for now (a line end, or the break byte), so that whatever reads the
    // file after the program finds it where it would have.
    int readBlock();
    // In a UTF-8 locale: the CP437 byte of the character that begins with
    // lead; false for one that CP437 has not (dropped).
    bool decodeUtf8(uint8_t& lead);
    void lookAgain(const uint8_t* bytes, std::size_t count);

    PosixDisplay& display_;
    PosixKeyboard& keyboard_;
    bool outputAtTerminal_;
    bool inputAtTerminal_;
    bool utf8_;  // the locale's encoding, of both streams
    bool lastWasCarriageReturn_ = false;
    uint8_t again_[8] = {};  // bytes read and to be looked at again, in order
    std::size_t againCount_ = 0;
    uint8_t block_[512] = {};
    std::size_t blockAt_ = 0, blockCount_ = 0;
};

}  // namespace kestrin::posix
