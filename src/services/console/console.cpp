#include "services/console/console.h"

namespace kestrin {

namespace {

constexpr uint16_t hiddenShape = 0x2707;  // start line with bit 5 set: not shown
constexpr uint8_t lineEndByte = 13;

constexpr bool isTextMode(uint8_t mode) {
    return mode <= 3 || mode == 7;
}
// The BIOS graphics modes from the CGA to the VGA; anything above is a
// vendor's mode, handled like a text display of a size the console does not adopt.
constexpr bool isGraphicsMode(uint8_t mode) {
    return (mode >= 4 && mode <= 6) || (mode >= 8 && mode <= 0x13);
}
// An underline for overwrite, the lower half of the cell for insert; a
// monochrome adapter's cell has 14 scan lines instead of 8.
void chooseCursorShapes(ConsoleState& s) {
    const bool mono = s.mode == 7;
    s.normalShape = mono ? 0x0C0C : 0x0707;
    s.insertShape = mono ? 0x040C : 0x0407;
}

constexpr bool adoptedSize(uint8_t width, uint8_t rows) {
    return (width == 40 || width == 80) && (rows == 25 || rows == 43 || rows == 50);
}

// The vectors the console saves at start and puts back at the end: the timer
// tick (1Ch), and two spare vectors (EFh, F0h) that get copies of the
// keyboard (09h) and timer (08h) interrupts as found; the console installs
// no handler of its own, and the keyboard vector is set back from its copy.
namespace vector {
constexpr uint8_t timer = 0x08;
constexpr uint8_t keyboard = 0x09;
constexpr uint8_t timerTick = 0x1C;
constexpr uint8_t spareKeyboard = 0xEF;
constexpr uint8_t spareTimer = 0xF0;
}  // namespace vector

// Status reads allowed per wait: many more than a scan line takes, so that a
// port that never changes cannot hang the program.
constexpr uint16_t retraceReadLimit = 0xFFFF;

}  // namespace

// ---- life cycle -----------------------------------------------------------

void Console::setUpConsole() {
    ConsoleState& s = state_;
    const VideoMode found = video_.getMode();
    s.mode = s.startMode = static_cast<uint8_t>(found.mode & 0x7F);  // bit 7: "memory not cleared"
    s.page = s.startPage = found.page;
    s.width = found.columns;
    const uint8_t fontRows = video_.fontRows();
    s.rows = fontRows ? fontRows : 25;
    s.startWidth = s.width;
    s.startRows = s.rows;
    s.graphics = isGraphicsMode(s.mode);
    if (s.graphics) {
        if (s.width < 8) s.width = 80;
        if (s.rows < 2) s.rows = 25;
    } else if (!isTextMode(s.mode) || !adoptedSize(s.width, s.rows)) {
        s.ownModePending = true;
    }
    const BiosCursor cursor = video_.getCursor(s.page);
    s.startShape = cursor.shape;
    s.cga = video_.adapter() == Adapter::cga && !s.graphics;
    s.pageOffset = video_.pageOffset();

    s.textAttribute = s.blankAttribute = 7;
    s.barShown = false;
    s.windowTop = 1;
    s.windowBottom = static_cast<uint8_t>(s.rows - 1);
    s.redirectedColumn = 1;
    chooseCursorShapes(s);

    s.cursorColumn = cursor.column < s.width ? static_cast<uint8_t>(cursor.column + 1) : s.width;
    if (cursor.row + 1 >= s.rows) {
        s.cursorRow = s.windowBottom;
        s.scrollPending = true;
    } else {
        s.cursorRow = static_cast<uint8_t>(cursor.row + 1);
    }

    s.savedTimerTick = process_.getVector(vector::timerTick);
    s.savedSpareEF = process_.getVector(vector::spareKeyboard);
    s.savedSpareF0 = process_.getVector(vector::spareTimer);
    process_.setVector(vector::spareKeyboard, process_.getVector(vector::keyboard));
    process_.setVector(vector::spareTimer, process_.getVector(vector::timer));
    s.vectorsSaved = true;
}

void Console::testRedirection() {
    auto redirected = [this](uint16_t handle) {
        const uint16_t info = stdio_.deviceInformation(handle).value;
        if (!(info & deviceInfo::characterDevice)) return true;  // a file
        // A device that is not the console (NUL).
        return (info & (deviceInfo::consoleInput | deviceInfo::consoleOutput)) == 0;
    };
    state_.outputRedirected = redirected(1);
    state_.inputRedirected = redirected(0);
}

void Console::restoreConsole() {
    ConsoleState& s = state_;
    if (s.used) {
        eraseOwnCursor();
        if (s.barShown) {
            s.barShown = false;
            drawFunctionKeyRow();
        }
        if (s.ownModeSet) {
            // Setting the found mode back clears the screen; the cursor then
            // starts at the top.
            video_.setMode(s.startMode);
            s.ownModeSet = false;
            s.cursorRow = s.cursorColumn = 1;
        }
        video_.selectPage(s.startPage);
        const uint8_t column = s.cursorColumn > s.width ? s.width : s.cursorColumn;
        video_.setCursorPosition(s.startPage, static_cast<uint8_t>(s.cursorRow - 1),
                                 static_cast<uint8_t>(column - 1));
        video_.setCursorShape(s.startShape);
    }
    if (s.vectorsSaved) {
        process_.setVector(vector::timerTick, s.savedTimerTick);
        process_.setVector(vector::keyboard, process_.getVector(vector::spareKeyboard));
        process_.setVector(vector::spareKeyboard, s.savedSpareEF);
        process_.setVector(vector::spareTimer, s.savedSpareF0);
        s.vectorsSaved = false;
    }
    video_.present();
}

// DOS's console device writes at the BIOS's cursor, which the console keeps
// in step with its own record; what DOS wrote moved it, so the record takes
// it over. On a redirected standard output the display did not change.
void Console::directOutput(std::string_view text) {
    for (char c : text) stdio_.directOutput(static_cast<uint8_t>(c));
    if (state_.outputRedirected) return;
    const BiosCursor bios = video_.getCursor(state_.page);
    state_.cursorRow = static_cast<uint8_t>(bios.row + 1);
    state_.cursorColumn = static_cast<uint8_t>(bios.column + 1);
}

// The first display operation takes the display over: a size the console does
// not adopt gets a text mode of its own, the hardware cursor is hidden, and a
// cursor found on the last row has its window scrolled up.
void Console::prepareDisplay() {
    if (state_.used) return;
    state_.used = true;
    if (state_.ownModePending) adoptOwnMode();
    if (!state_.graphics) video_.setCursorShape(hiddenShape);
    if (state_.scrollPending) {
        state_.scrollPending = false;
        scrollWindow();
    }
}

void Console::adoptOwnMode() {
    ConsoleState& s = state_;
    s.ownModePending = false;
    s.scrollPending = false;
    // The nearest standard text mode: monochrome stays monochrome, 40 columns stay 40.
    uint8_t own = s.width == 40 ? 1 : 3;
    if (video_.adapter() == Adapter::mda || s.startMode == 7) own = 7;
    video_.setMode(own);
    const VideoMode now = video_.getMode();
    s.mode = static_cast<uint8_t>(now.mode & 0x7F);
    s.page = now.page;
    s.width = now.columns;
    const uint8_t fontRows = video_.fontRows();
    s.rows = fontRows ? fontRows : 25;
    s.windowBottom = static_cast<uint8_t>(s.rows - 1);
    s.pageOffset = video_.pageOffset();
    s.cursorRow = s.cursorColumn = 1;
    // A display that cannot change (a terminal of its own size) has nothing
    // to be set back at the end.
    s.ownModeSet = s.mode != s.startMode || s.width != s.startWidth || s.rows != s.startRows;
    chooseCursorShapes(s);
}

// ---- output ---------------------------------------------------------------

void Console::putChar(uint8_t byte) {
    if (!state_.outputRedirected) {
        toDisplay(byte);
    } else if (!state_.editing) {
        toStandardOutput(byte);
    } else if (!state_.inputRedirected) {
        toDisplay(byte);
    }
}

void Console::toStandardOutput(uint8_t byte) {
    StandardIo& out = stdio_;
    if (byte == lineEndByte) {
        const uint8_t lineEnd[2] = {13, 10};
        out.writeOutput(lineEnd, 2);
        state_.redirectedColumn = 1;
        return;
    }
    out.writeOutput(&byte, 1);
    // Held at 255 rather than wrapped to 0, so the room check never sees room
    // that is not there.
    if (state_.redirectedColumn < 255) ++state_.redirectedColumn;
}

void Console::toDisplay(uint8_t byte) {
    prepareDisplay();
    if (byte == lineEndByte) {
        lineEnd();
    } else if (state_.editing || byte >= 32 ||
               !(byte == 7 || byte == 9 || byte == 10 || byte == 11 || byte == 12 || byte >= 28)) {
        showCharacter(byte);
    } else {
        controlByte(byte);
    }
}

void Console::controlByte(uint8_t byte) {
    ConsoleState& s = state_;
    switch (byte) {
        case 7: stdio_.directOutput(7); break;
        case 9:
            do showCharacter(' ');
            while (s.cursorColumn % 8 != 1);
            break;
        case 10: lineEnd(); break;
        case 11: moveCursor(s.windowTop, 1); break;
        case 12: clearScreen(); break;
        case 28:
            if (s.cursorColumn < s.width)
                moveCursor(s.cursorRow, static_cast<uint8_t>(s.cursorColumn + 1));
            else if (s.cursorRow < s.windowBottom)
                moveCursor(static_cast<uint8_t>(s.cursorRow + 1), 1);
            break;
        case 29:
            if (s.cursorColumn > 1)
                moveCursor(s.cursorRow, static_cast<uint8_t>(s.cursorColumn - 1));
            else if (s.cursorRow > s.windowTop)
                moveCursor(static_cast<uint8_t>(s.cursorRow - 1), s.width);
            break;
        case 30:
            if (s.cursorRow > s.windowTop)
                moveCursor(static_cast<uint8_t>(s.cursorRow - 1), s.cursorColumn);
            break;
        case 31:
            if (s.cursorRow < s.windowBottom)
                moveCursor(static_cast<uint8_t>(s.cursorRow + 1), s.cursorColumn);
            break;
        default: break;
    }
}

void Console::showCharacter(uint8_t byte) {
    if (state_.cursorColumn > state_.width) lineEnd();
    putCell(state_.cursorRow, state_.cursorColumn, byte);
    ++state_.cursorColumn;
    syncBiosCursor();
}

void Console::lineEnd() {
    if (state_.cursorRow >= state_.windowBottom) {
        scrollWindow();
        moveCursor(state_.windowBottom, 1);
    } else {
        moveCursor(static_cast<uint8_t>(state_.cursorRow + 1), 1);
    }
}

void Console::scrollWindow() {
    video_.scrollUp(1, fillAttribute(), static_cast<uint8_t>(state_.windowTop - 1), 0,
                    static_cast<uint8_t>(state_.windowBottom - 1),
                    static_cast<uint8_t>(state_.width - 1));
}

// Line ends and cursor moves go through the BIOS.
void Console::moveCursor(uint8_t row, uint8_t column) {
    state_.cursorRow = row;
    state_.cursorColumn = column;
    const uint8_t shown = column > state_.width ? state_.width : column;
    video_.setCursorPosition(state_.page, static_cast<uint8_t>(row - 1),
                             static_cast<uint8_t>(shown - 1));
}

// While the cursor is hidden the BIOS record is written directly; a pending
// wrap is recorded on the last column, so that DOS's own output of a line end
// starts the next row rather than leaving an empty one.
void Console::syncBiosCursor() {
    const uint8_t shown = state_.cursorColumn > state_.width ? state_.width : state_.cursorColumn;
    video_.setBiosCursor(state_.page, static_cast<uint8_t>(state_.cursorRow - 1),
                         static_cast<uint8_t>(shown - 1));
}

void Console::stepBack() {
    if (state_.cursorColumn > 1) {
        --state_.cursorColumn;
    } else if (state_.cursorRow > state_.windowTop) {
        --state_.cursorRow;
        state_.cursorColumn = state_.width;
    }
    syncBiosCursor();
}

void Console::displayLineEnd() {
    prepareDisplay();
    lineEnd();
}

void Console::putCursorBack(CursorPosition at) {
    state_.cursorRow = at.row;
    state_.cursorColumn = at.column;
    syncBiosCursor();
}

void Console::toggleFunctionKeyBar() {
    state_.barShown = !state_.barShown;
    drawFunctionKeyRow();
}

void Console::putText(const Text& text) {
    ConsoleState& s = state_;
    const std::size_t length = text.length();
    bool onePass =
        !s.outputRedirected && !s.editing && !s.graphics && s.cursorColumn - 1 + length <= s.width;
    for (std::size_t i = 0; onePass && i < length; ++i)
        if (text[i] < 32) onePass = false;
    if (!onePass) {
        for (uint8_t b : text) putChar(b);
        return;
    }
    if (length == 0) return;
    prepareDisplay();
    storeRun(s.cursorRow, s.cursorColumn, text.data(), static_cast<uint8_t>(length));
    s.cursorColumn = static_cast<uint8_t>(s.cursorColumn + length);
    syncBiosCursor();
}

void Console::showLine(const Text& text) {
    const int column = state_.outputRedirected ? state_.redirectedColumn : state_.cursorColumn;
    const int room = state_.width - column + 1;
    if (static_cast<int>(text.length()) > room && column != 1) putChar(lineEndByte);
    putText(text);
    putChar(lineEndByte);
}

void Console::clearScreen() {
    prepareDisplay();
    video_.scrollUp(0, fillAttribute(), static_cast<uint8_t>(state_.windowTop - 1), 0,
                    static_cast<uint8_t>(state_.windowBottom - 1),
                    static_cast<uint8_t>(state_.width - 1));
    state_.cursorDrawn = false;  // whatever the console drew is gone with the window
    drawFunctionKeyRow();
    moveCursor(state_.windowTop, 1);
}

void Console::drawFunctionKeyRow() {
    prepareDisplay();
    const uint8_t row = state_.rows;
    if (state_.cursorDrawn && state_.drawnRow == row) eraseOwnCursor();
    video_.setCursorPosition(state_.page, static_cast<uint8_t>(row - 1), 0);
    video_.writeCharAttr(state_.page, ' ', state_.blankAttribute, state_.width);
    if (state_.barShown) {
        const uint8_t fields = static_cast<uint8_t>(state_.width / 8);
        for (uint8_t n = 1; n <= fields; ++n) {
            const uint8_t column = static_cast<uint8_t>(8 * (n - 1) + 1);
            if (n < 10) {
                putCell(row, column, static_cast<uint8_t>('0' + n));
            } else {
                putCell(row, column, static_cast<uint8_t>('0' + n / 10));
                putCell(row, static_cast<uint8_t>(column + 1), static_cast<uint8_t>('0' + n % 10));
            }
        }
    }
    const uint8_t column = state_.cursorColumn > state_.width ? state_.width : state_.cursorColumn;
    video_.setCursorPosition(state_.page, static_cast<uint8_t>(state_.cursorRow - 1),
                             static_cast<uint8_t>(column - 1));
}

// ---- cells ----------------------------------------------------------------

void Console::putCell(uint8_t row, uint8_t column, uint8_t character) {
    if (!state_.graphics) {
        storeRun(row, column, &character, 1);
        return;
    }
    video_.setCursorPosition(state_.page, static_cast<uint8_t>(row - 1),
                             static_cast<uint8_t>(column - 1));
    video_.writeCharAttr(state_.page, character, state_.textAttribute, 1);
}

// One pass into display memory. On a CGA each cell waits for a horizontal
// retrace; once a vertical retrace is seen there is time for all the rest.
void Console::storeRun(uint8_t row, uint8_t column, const uint8_t* bytes, uint8_t count) {
    uint16_t offset =
        static_cast<uint16_t>(state_.pageOffset + 2 * ((row - 1) * state_.width + (column - 1)));
    bool atOnce = !state_.cga;
    for (uint8_t i = 0; i < count; ++i) {
        if (!atOnce) atOnce = waitForRetrace();
        video_.storeCell(offset, bytes[i], state_.textAttribute);
        offset = static_cast<uint16_t>(offset + 2);
    }
}

// Waits while a retrace is under way, then until the next one begins.
// Returns true as soon as a vertical retrace is seen.
bool Console::waitForRetrace() {
    uint16_t n = retraceReadLimit;
    for (; n; --n) {
        const uint8_t status = video_.retraceStatus();
        if (status & retrace::vertical) return true;
        if (!(status & retrace::horizontal)) break;
    }
    for (n = retraceReadLimit; n; --n) {
        const uint8_t status = video_.retraceStatus();
        if (status & retrace::vertical) return true;
        if (status & retrace::horizontal) return false;
    }
    return false;
}

uint8_t Console::fillAttribute() const {
    return state_.graphics ? 0 : state_.blankAttribute;
}

// ---- the visible cursor ---------------------------------------------------

void Console::showCursor(bool insertShape) {
    prepareDisplay();
    ConsoleState& s = state_;
    const uint8_t column = s.cursorColumn > s.width ? s.width : s.cursorColumn;
    video_.setCursorPosition(s.page, static_cast<uint8_t>(s.cursorRow - 1),
                             static_cast<uint8_t>(column - 1));
    if (s.graphics) {
        // No hardware cursor in a graphics mode: an underline or a lower
        // half block, drawn with the BIOS's XOR so that drawing it again
        // takes it away and leaves the character under it.
        eraseOwnCursor();
        s.drawnRow = s.cursorRow;
        s.drawnColumn = column;
        s.drawnGlyph = insertShape ? 220 : '_';
        video_.writeCharAttr(s.page, s.drawnGlyph, static_cast<uint8_t>(0x80 | s.textAttribute), 1);
        s.cursorDrawn = true;
    } else {
        video_.setCursorShape(insertShape ? s.insertShape : s.normalShape);
    }
    video_.present();
}

void Console::hideCursor() {
    if (state_.graphics) {
        eraseOwnCursor();
    } else {
        prepareDisplay();
        video_.setCursorShape(hiddenShape);
    }
}

void Console::eraseOwnCursor() {
    if (!state_.cursorDrawn) return;
    video_.setCursorPosition(state_.page, static_cast<uint8_t>(state_.drawnRow - 1),
                             static_cast<uint8_t>(state_.drawnColumn - 1));
    video_.writeCharAttr(state_.page, state_.drawnGlyph,
                         static_cast<uint8_t>(0x80 | state_.textAttribute), 1);
    state_.cursorDrawn = false;
    syncBiosCursor();
}

}  // namespace kestrin
