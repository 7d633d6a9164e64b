#pragma once
// The terminal as the display: a shadow buffer of cells, sent to the
// terminal of PosixTty (/dev/tty, never standard output, unless there is no
// controlling terminal) by present(), which appends what changed to one
// buffer and sends it in one write(). A background job sends nothing: it
// stops until the shell brings it back, and then draws it all anew.
//
// Sequences relied on (ECMA-48 / xterm, no terminal library, no queries):
//   CSI r;c H        position                CSI H CSI 2J   clear the screen
//   CSI 2K           clear a row             CSI m / CSI ...m  attributes
//   CSI t;b r, then ESC D on the bottom margin, then CSI r: scroll rows t..b
//                    (the region lives for that one step only)
//   CSI ?25l / ?25h  hide / show the cursor
//   CSI 3 SP q, CSI 1 SP q, CSI 0 SP q   underline, block, the user's own shape
//   CSI ?1036h / l   Alt sends Esc + key     BEL  the beep
// Never the alternate screen: the text stays after the program ends.
//
// Size, fixed at start: 80 columns when the terminal has at least 80, else
// 40; rows the largest of 50, 43 and 25 that fits, on a terminal of fewer
// than 25 rows its own rows. Cells beyond a smaller terminal are clipped.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/video.h"

namespace kestrin::posix {

class PosixDisplay final : public Video {
public:
    /// On the controlling terminal; with none, the display is the shadow buffer alone.
    PosixDisplay();
    /// On a given descriptor (-1: none) with a fixed terminal size: tests and benchmarks.
    PosixDisplay(int fd, int terminalColumns, int terminalRows, bool utf8);

    VideoMode getMode() override;
    uint8_t fontRows() override;
    BiosCursor getCursor(uint8_t page) override;
    Adapter adapter() override;
    void setMode(uint8_t mode) override;
    void scrollUp(uint8_t lines, uint8_t attribute, uint8_t top, uint8_t left, uint8_t bottom,
                  uint8_t right) override;
    void setCursorPosition(uint8_t page, uint8_t row, uint8_t column) override;
    void setCursorShape(uint16_t shape) override;
    void writeCharAttr(uint8_t page, uint8_t character, uint8_t attribute,
                       uint16_t count) override;
    void selectPage(uint8_t page) override;
    uint16_t pageOffset() override;
    void storeCell(uint16_t offset, uint8_t character, uint8_t attribute) override;
    void setBiosCursor(uint8_t page, uint8_t row, uint8_t column) override;
    uint8_t retraceStatus() override;
    void present() override;

    /// A terminal is there and the console has drawn on it: standard output at
    /// the terminal then goes through teletype().
    bool live() const { return fd_ >= 0 && drawn_; }
    /// DOS's console device: bytes at the display's cursor as a teletype
    /// writes them (CR, LF, BS, BEL; a line feed on the text window's bottom
    /// row scrolls the window, the last row stays). Sent at the next present.
    void teletype(const uint8_t* bytes, std::size_t count);

    /// The terminal shows what the shadow does not know (the kernel's echo of
    /// a line typed at standard input): the next drawing redraws it all.
    void forgetTerminal();

    /// The size rule above.
    static void displaySize(int terminalColumns, int terminalRows, uint8_t& columns, uint8_t& rows);
    /// UTF-8 by the first of LC_ALL, LC_CTYPE, LANG that is set and not empty.
    static bool utf8Locale(const char* lcAll, const char* lcCtype, const char* lang);

    uint8_t columns() const { return columns_; }
    uint8_t rows() const { return rows_; }
    /// The shadow buffer's character at a row and column from 1, active page.
    uint8_t character(int row, int column) const;

    unsigned long bytesSent = 0;
    unsigned long writeCalls = 0;

private:
    struct Cell {
        uint8_t character = ' ';
        uint8_t attribute = 7;
        bool operator==(const Cell&) const = default;
    };
    static constexpr int pageCount = 8;
    static constexpr uint16_t userShape = 0x0607;  // reported at start; the user's own shape

    void init(int terminalColumns, int terminalRows);
    uint16_t pageSize() const;
    Cell& at(int page, int row, int column);
    const Cell& at(int page, int row, int column) const;
    void touched(int page);
    void hideForOutput();
    bool typingAtCursor() const;
    void position(int row, int column);
    void setAttribute(uint8_t attribute);
    void emitCell(int row, int column, const Cell& cell);
    void renderCells();
    void renderCursor();
    void flushOut();
    void readTerminalSize();
    void lineFeed();
    void prepareLeave();
    void drawAllAgain();

    int fd_ = -1;
    bool onTerminal_ = false;  // fd_ is PosixTty's terminal: job control applies
    bool utf8_ = false;
    int terminalColumns_ = 80, terminalRows_ = 25;
    uint8_t columns_ = 80, rows_ = 25, mode_ = 3, page_ = 0;
    std::vector<Cell> memory_;  // pageCount pages
    std::vector<Cell> screen_;  // what the terminal shows, where known
    bool screenKnown_ = false;
    bool drawn_ = false;
    bool dirty_ = false;
    BiosCursor cursors_[pageCount]{};
    uint16_t shape_ = userShape;
    bool terminalCursorVisible_ = true;
    bool typing_ = false;  // this present draws at a visible cursor without hiding it
    int terminalShape_ = 0;  // the CSI n SP q last sent; 0 the user's own
    int terminalRow_ = -1, terminalColumn_ = -1;  // -1: unknown
    int terminalAttribute_ = -1;                  // -1: unknown
    std::string out_;
};

}  // namespace kestrin::posix
