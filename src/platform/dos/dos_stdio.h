#pragma once
// Standard input and output by handle and the DOS console calls (int 21h).

#include "platform/standard_io.h"

namespace kestrin::dos {

// The services' StandardIo in the DOS build (binding/platform_binding.h): the
// operations of abstract::StandardIo, called directly.
class DosStdio {
public:
    DosResult readInputByte(uint8_t& byte);
    DosResult writeOutput(const void* bytes, uint16_t count);
    DosResult deviceInformation(uint16_t handle);
    void directOutput(uint8_t byte);
    void flushKeyboard();
    uint8_t flushAndReadKey();
};

}  // namespace kestrin::dos
