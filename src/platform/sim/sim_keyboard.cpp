#include "platform/sim/sim_keyboard.h"

namespace kestrin::sim {

bool SimKeyboard::keyWaiting(bool) { return !keys.empty() && keys.front().typedAhead; }
uint16_t SimKeyboard::readKey(bool) {
    if (keys.empty()) return 0x1C0D;  // Enter, so a test that runs dry still ends
    uint16_t code = keys.front().code;
    keys.pop_front();
    return code;
}
uint8_t SimKeyboard::keyboardStatusByte() { return statusByte; }
uint8_t SimKeyboard::machineModel() { return model; }

}  // namespace kestrin::sim
