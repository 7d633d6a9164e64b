/*
 * Serves input from a string and collects output in another, echoing it to the display unless
 * output is redirected. Keyboard calls go to the simulated keyboard, so they share its queue with
 * direct key reads.
 */
#include "platform/sim/sim_stdio.h"

#include "platform/sim/sim_display.h"
#include "platform/sim/sim_keyboard.h"

namespace kestrin::sim {

DosResult SimStdio::readInputByte(uint8_t& byte) {
    // The end of input is a success with value 0, and the caller's byte is left unchanged.
    if (inputPos >= input.size()) return DosResult::success(0);
    byte = static_cast<uint8_t>(input[inputPos++]);
    return DosResult::success(1);
}

DosResult SimStdio::writeOutput(const void* bytes, uint16_t count) {
    ++writes;
    const auto* p = static_cast<const uint8_t*>(bytes);
    output.append(reinterpret_cast<const char*>(p), count);
    if (!outputRedirected)
        for (uint16_t i = 0; i < count; ++i) display_.teletype(p[i]);
    return DosResult::success(count);
}

DosResult SimStdio::deviceInformation(uint16_t handle) {
    bool redirected = handle == 0 ? inputRedirected : outputRedirected;
    return DosResult::success(redirected ? redirectedInfo : deviceInfo::console);
}

void SimStdio::directOutput(uint8_t byte) {
    output.push_back(static_cast<char>(byte));
    if (!outputRedirected) display_.teletype(byte);
}

// The keys already in the buffer (typed ahead, or arrived while the program
// polled) are dropped; keys still to come stay.
void SimStdio::flushKeyboard() {
    ++flushes;
    keyboard_.discardWaiting();
}

uint8_t SimStdio::flushAndReadKey() {
    flushKeyboard();
    ++keyReads;
    // Only the character byte is returned, so an extended key such as 4B00h reads as 0 and its
    // scan code is lost.
    return static_cast<uint8_t>(keyboard_.readKey(false) & 0xFF);
}

}  // namespace kestrin::sim
