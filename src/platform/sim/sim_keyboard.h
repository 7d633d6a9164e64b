#pragma once
// The simulated keyboard: a queue of BIOS key words. Each key says whether it
// was typed ahead (already waiting) or arrives only after the previous read.

#include <cstdint>
#include <deque>

#include "platform/keyboard.h"

namespace kestrin::sim {

struct SimKey {
    uint16_t code;          // scan code high, character byte low; 0000h Ctrl-Break
    bool typedAhead = true;
};

class SimKeyboard final : public Keyboard {
public:
    bool keyWaiting(bool enhanced) override;
    uint16_t readKey(bool enhanced) override;
    uint8_t keyboardStatusByte() override;
    uint8_t machineModel() override;

    std::deque<SimKey> keys;
    uint8_t statusByte = 0;
    uint8_t model = 0xFC;
};

}  // namespace kestrin::sim
