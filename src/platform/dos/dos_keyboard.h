#pragma once
// The PC BIOS keyboard services (int 16h) and the enhanced-keyboard bytes.

#include "platform/keyboard.h"

namespace kestrin::dos {

// The services' Keyboard in the DOS build (binding/platform_binding.h): the
// operations of abstract::Keyboard, called directly.
class DosKeyboard {
public:
    bool keyWaiting(bool enhanced);
    uint16_t readKey(bool enhanced);
    uint8_t keyboardStatusByte();
    uint8_t machineModel();
};

}  // namespace kestrin::dos
