#pragma once
// Simulated standard input and output: byte streams with redirection flags.
// When standard output is not redirected it is the console device, which
// writes at the display's cursor as DOS's console does.

#include <cstdint>
#include <string>

#include "platform/standard_io.h"

namespace kestrin::sim {

class SimDisplay;
class SimKeyboard;

class SimStdio final : public StandardIo {
public:
    SimStdio(SimDisplay& display, SimKeyboard& keyboard) : display_(display), keyboard_(keyboard) {}

    DosResult readInputByte(uint8_t& byte) override;
    DosResult writeOutput(const void* bytes, uint16_t count) override;
    DosResult deviceInformation(uint16_t handle) override;
    void directOutput(uint8_t byte) override;
    void flushKeyboard() override;
    uint8_t flushAndReadKey() override;

    bool inputRedirected = false;
    bool outputRedirected = false;
    std::string input;         // what redirected standard input holds
    std::size_t inputPos = 0;
    std::string output;        // everything written to standard output

private:
    SimDisplay& display_;
    SimKeyboard& keyboard_;
};

}  // namespace kestrin::sim
