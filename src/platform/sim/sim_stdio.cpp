#include "platform/sim/sim_stdio.h"

#include "platform/sim/sim_display.h"
#include "platform/sim/sim_keyboard.h"

namespace kestrin::sim {

DosResult SimStdio::readInputByte(uint8_t& byte) {
    if (inputPos >= input.size()) return DosResult::success(0);
    byte = static_cast<uint8_t>(input[inputPos++]);
    return DosResult::success(1);
}

DosResult SimStdio::writeOutput(const void* bytes, uint16_t count) {
    output.append(static_cast<const char*>(bytes), count);
    return DosResult::success(count);
}

DosResult SimStdio::deviceInformation(uint16_t handle) {
    bool redirected = handle == 0 ? inputRedirected : outputRedirected;
    return DosResult::success(redirected ? 0x0002 : 0x80D3);
}

void SimStdio::directOutput(uint8_t byte) { output.push_back(static_cast<char>(byte)); }
void SimStdio::flushKeyboard() {}
uint8_t SimStdio::flushAndReadKey() { return 13; }

}  // namespace kestrin::sim
