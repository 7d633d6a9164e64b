#pragma once
// Name input: the prompt, key reading, the line editor and the item scanner.
//
// Relies on the console's putChar, putText, drawFunctionKeyRow and visible
// cursor, on the keyboard's key-waiting test and key read, and on one-byte
// reads of standard input.

#include <cstdint>

#include "text.h"

namespace kestrin {

class Run;

struct LineEditor {
    uint8_t line[256] = {};  // the typed characters, a zero byte behind the last
    uint8_t length = 0;
    uint8_t position = 0;
    bool insertMode = false;
    uint8_t pending[16] = {};
    uint8_t pendingCount = 0;
};

class NameInput {
public:
    constexpr explicit NameInput(Run& run) : run_(run) {}

    Text promptForText(const Text& prompt);

    LineEditor editor{};

private:
    Run& run_;
};

}  // namespace kestrin
