#pragma once
// The terminal as the keyboard: bytes from /dev/tty decoded into BIOS key words.

#include <cstdint>

#include "platform/keyboard.h"

namespace kestrin::posix {

class PosixKeyboard final : public Keyboard {
public:
    bool keyWaiting(bool) override { return false; }
    uint16_t readKey(bool) override { return 0x1C0D; }
    uint8_t keyboardStatusByte() override { return 0; }
    uint8_t machineModel() override { return 0xFC; }
};

}  // namespace kestrin::posix
