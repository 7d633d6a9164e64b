#pragma once
// Standard input and output of the process, as DOS handles 0 and 1.

#include <cstdint>

#include "platform/standard_io.h"

namespace kestrin::posix {

class PosixDisplay;
class PosixKeyboard;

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
