#pragma once
// Standard input and output by handle and the DOS console calls (int 21h).

#include "platform/standard_io.h"

namespace kestrin::dos {

class DosStdio final : public StandardIo {
public:
    DosResult readInputByte(uint8_t& byte) override;
    DosResult writeOutput(const void* bytes, uint16_t count) override;
    DosResult deviceInformation(uint16_t handle) override;
    void directOutput(uint8_t byte) override;
    void flushKeyboard() override;
    uint8_t flushAndReadKey() override;
};

}  // namespace kestrin::dos
