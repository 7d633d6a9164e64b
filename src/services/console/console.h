#pragma once
// Screen output: the console's display, cursor and redirection.
//
// Relies on the platform's video operations (get mode, font rows, cursor,
// scroll a row range, set cursor position and shape, write char/attribute,
// store a cell, BIOS cursor record, retrace status) and on standard output by
// handle (write, device information, direct console output).

#include <cstdint>

#include "text.h"

namespace kestrin {

class Run;

struct ConsoleState {
    uint8_t cursorRow = 1;     // counted from 1
    uint8_t cursorColumn = 1;  // counted from 1; width + 1 while a wrap is pending
    uint8_t width = 80;
    uint8_t rows = 25;
    uint8_t windowTop = 1;
    uint8_t windowBottom = 24;
    uint8_t textAttribute = 7;
    uint8_t blankAttribute = 7;
    uint8_t page = 0;
    bool outputRedirected = false;
    bool inputRedirected = false;
    uint8_t redirectedColumn = 1;
    bool barShown = false;
    bool editing = false;
    uint16_t normalShape = 0x0707;
    uint16_t insertShape = 0x0407;
    uint16_t startShape = 0x0607;
};

class Console {
public:
    constexpr explicit Console(Run& run) : run_(run) {}

    // Used by the launcher.
    void clearScreen();
    void showLine(const Text& text);

    // Steps beneath them, also used by name input and the SCRN device.
    void putChar(uint8_t byte);
    void putText(const Text& text);
    void drawFunctionKeyRow();
    // Shows the hardware cursor at the console's cursor while a key is awaited.
    void showCursor(bool insertShape);
    void hideCursor();

    // Life cycle, run by start-up and termination.
    void setUpConsole();
    void testRedirection();
    void restoreConsole();

    // Direct console output (a report, "*Break*", the key prompt) just wrote a
    // line end: keep the cursor record in step with what DOS wrote.
    void followDirectLineEnd();

    ConsoleState state{};

private:
    Run& run_;
};

}  // namespace kestrin
