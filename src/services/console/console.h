#pragma once
// Screen output: the console's display, cursor and redirection. Rows and
// columns here count from 1; the platform's from 0.

#include <cstdint>
#include <string_view>

#include "platform/process.h"
#include "platform/standard_io.h"
#include "platform/video.h"
#include "text.h"

namespace kestrin {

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

    // How the display was found, and what the console has done to it.
    uint8_t mode = 3;       // BIOS video mode in use
    uint8_t startMode = 3;  // as found at start
    uint8_t startPage = 0;
    uint8_t startWidth = 80;
    uint8_t startRows = 25;
    bool graphics = false;        // a graphics mode: characters through BIOS 09h
    bool cga = false;             // stores wait for a retrace
    bool used = false;            // a display operation has run
    bool scrollPending = false;   // cursor found on the last row
    bool ownModePending = false;  // a text size the console does not adopt
    bool ownModeSet = false;
    bool cursorDrawn = false;  // the console's own cursor in a graphics mode
    uint8_t drawnRow = 0, drawnColumn = 0, drawnGlyph = 0;
    uint16_t pageOffset = 0;
    bool vectorsSaved = false;
    uint32_t savedTimerTick = 0;  // vector 1Ch
    uint32_t savedSpareEF = 0;
    uint32_t savedSpareF0 = 0;
};

// A place on the display, rows and columns from 1; the column may be
// width + 1 while a wrap is pending.
struct CursorPosition {
    uint8_t row = 1;
    uint8_t column = 1;
};

// Only the console writes its state: everyone else asks it to act.
class Console {
public:
    // The vectors are those the console takes over for its run (the timer
    // tick and the two spare vectors it keeps the keyboard and timer in).
    constexpr Console(Video& video, StandardIo& stdio, Process& process)
        : video_(video), stdio_(stdio), process_(process) {}
    Console(const Console&) = delete;
    Console& operator=(const Console&) = delete;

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

    // Direct console output (a report, "*Break*", the key prompt), written
    // by DOS at the BIOS's cursor; the console's record of the cursor then
    // follows what DOS wrote.
    void directOutput(std::string_view text);

    // For the line editor. While editing, every byte shows as its glyph and
    // goes to the display unless both streams are redirected.
    void beginEditing() { state_.editing = true; }
    void endEditing() { state_.editing = false; }
    // One column left, or from column 1 to the last column of the row above;
    // the display is never scrolled back.
    void stepBack();
    // A line end on the display alone, wherever standard output goes.
    void displayLineEnd();
    CursorPosition cursor() const { return {state_.cursorRow, state_.cursorColumn}; }
    void putCursorBack(CursorPosition at);
    bool wrapPending() const { return state_.cursorColumn > state_.width; }
    // Ctrl-T: the bar on or off, the row redrawn at once.
    void toggleFunctionKeyBar();

    uint8_t width() const { return state_.width; }
    bool outputRedirected() const { return state_.outputRedirected; }
    bool inputRedirected() const { return state_.inputRedirected; }
    // The whole record, to be looked at (tests, the fuzz targets).
    const ConsoleState& state() const { return state_; }

private:
    void prepareDisplay();
    void adoptOwnMode();
    void toStandardOutput(uint8_t byte);
    void toDisplay(uint8_t byte);
    void controlByte(uint8_t byte);
    void showCharacter(uint8_t byte);
    void lineEnd();
    void scrollWindow();
    void moveCursor(uint8_t row, uint8_t column);
    void syncBiosCursor();
    void storeRun(uint8_t row, uint8_t column, const uint8_t* bytes, uint8_t count);
    void putCell(uint8_t row, uint8_t column, uint8_t character);
    bool waitForRetrace();
    void eraseOwnCursor();
    uint8_t fillAttribute() const;

    Video& video_;
    StandardIo& stdio_;
    Process& process_;
    ConsoleState state_{};
};

}  // namespace kestrin
