#pragma once
// File access through numbered channels, and the DOS file-name rules.
//
// Relies on the platform's file services (open, create, close, seek, read,
// write, extended error, disk reset, current drive and directory) and on the
// console for the SCRN device.

#include <cstdint>

#include "text.h"

namespace kestrin {

class Run;

enum class FileMode : uint8_t { Output = 2, Record = 4 };

class FileChannels {
public:
    constexpr explicit FileChannels(Run& run) : run_(run) {}

    void openFile(const Text& name, uint16_t channel, int16_t recordLength, uint16_t mode);
    void readRecord(uint16_t channel, int32_t recordNumber, uint8_t* destination,
                    uint16_t length);
    void writeLine(uint16_t channel, const Text& text);
    void closeAll();

private:
    Run& run_;
};

}  // namespace kestrin
