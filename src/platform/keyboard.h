#pragma once
// The PC BIOS keyboard services (int 16h) and the bytes of the enhanced-keyboard test.

#include <cstdint>

namespace kestrin {

// The contract of every platform; the sim and POSIX implement it as such.
namespace abstract {

class Keyboard {
public:
    /// 16h 01h (11h when enhanced): is a key waiting?
    virtual bool keyWaiting(bool enhanced) = 0;
    /// 16h 00h (10h when enhanced): wait for a key and read it; scan code in the
    /// high byte, character byte in the low byte; 0000h for Ctrl-Break.
    virtual uint16_t readKey(bool enhanced) = 0;
    /// BIOS data area 0040:0096 (bit 4: an enhanced keyboard is fitted).
    virtual uint8_t keyboardStatusByte() = 0;
    /// The machine model byte at F000:FFFE.
    virtual uint8_t machineModel() = 0;

protected:
    ~Keyboard() = default;
};

}  // namespace abstract

}  // namespace kestrin

// Which class the services call by this name: the abstract one, or the
// build's one platform (platform_binding.h on the build's include path).
#include "platform_binding.h"
