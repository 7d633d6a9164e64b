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
    // Device information reported for a redirected handle: 0002h a file,
    // 8084h the NUL device.
    uint16_t redirectedInfo = 0x0002;
    std::string input;  // what redirected standard input holds
    std::size_t inputPos = 0;
    // Every byte written to handle 1 or by direct console output, wherever it
    // went: the file when output is redirected, else a transcript of what the
    // console device showed on the display.
    std::string output;
    int writes = 0;    // handle-1 writes
    int flushes = 0;   // 0C00h and 0C07h
    int keyReads = 0;  // keys read by 0C07h

private:
    SimDisplay& display_;
    SimKeyboard& keyboard_;
};

}  // namespace kestrin::sim
