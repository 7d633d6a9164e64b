#pragma once
// The PC BIOS keyboard services (int 16h) and the enhanced-keyboard bytes.

#include "platform/keyboard.h"

namespace kestrin::dos {

class DosKeyboard final : public Keyboard {
public:
    bool keyWaiting(bool enhanced) override;
    uint16_t readKey(bool enhanced) override;
    uint8_t keyboardStatusByte() override;
    uint8_t machineModel() override;
};

}  // namespace kestrin::dos
