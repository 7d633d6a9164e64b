#pragma once
// The PC text screen as the BIOS keeps it, for the POSIX display: eight
// pages of character and attribute cells, a cursor for each page, the
// cursor shape and the active page, and the teletype that DOS's console
// device writes through (the rules are text_screen.h's, which the sim's
// display follows too). It knows nothing of the terminal: what it changes
// is drawn by the ECMA-48 renderer. A scroll step is reported back, so that
// the terminal can make the same step rather than redraw the rows.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/terminal/text_screen.h"
#include "platform/video.h"

namespace kestrin::terminal {

struct ScreenCell {
    uint8_t character = ' ';
    uint8_t attribute = 7;
    bool operator==(const ScreenCell&) const = default;
};

class BiosScreen {
public:
    static constexpr int pageCount = 8;
    static constexpr uint16_t startShape = 0x0607;  // reported at start; the user's own shape

    BiosScreen(uint8_t columns, uint8_t rows);

    uint8_t columns() const { return columns_; }
    uint8_t rows() const { return rows_; }
    uint8_t mode() const { return mode_; }
    uint8_t page() const { return page_; }
    uint16_t shape() const { return shape_; }
    BiosCursor cursor(uint8_t page) const;
    uint16_t pageOffset() const { return static_cast<uint16_t>(page_ * pageSize()); }
    /// The active page's cells of a row from 0.
    const ScreenCell* row(int row) const;

    /// The active page has changed since the last clean(), and has changed at all.
    bool dirty() const { return dirty_; }
    bool drawn() const { return drawn_; }
    void clean() { dirty_ = false; }
    void markDirty() { dirty_ = true; }

    /// A mode set clears the display and keeps its size.
    ScrollStep setMode();
    ScrollStep scrollUp(uint8_t lines, uint8_t attribute, uint8_t top, uint8_t left, uint8_t bottom,
                        uint8_t right);
    void setCursorPosition(uint8_t page, uint8_t row, uint8_t column);
    void setCursorShape(uint16_t shape) { shape_ = shape; }
    void writeCharAttr(uint8_t page, uint8_t character, uint8_t attribute, uint16_t count);
    void selectPage(uint8_t page);
    void storeCell(uint16_t offset, uint8_t character, uint8_t attribute);

    /// What one byte written as a teletype does beyond the cells and cursor.
    struct Teletype {
        bool beep = false;
        ScrollStep scroll;
    };
    /// One byte at the active page's cursor as a teletype writes it (CR, LF,
    /// BS, BEL; a line feed on the text window's bottom row scrolls the
    /// window, the last row stays).
    Teletype teletype(uint8_t byte);

private:
    uint16_t pageSize() const { return pageBytes(columns_, rows_); }
    std::size_t pageCells() const { return pageSize() / 2u; }
    /// A page's cells, made blank when it is first written.
    ScreenCell* cells(int page);
    TextPage<ScreenCell> textPage(int page) { return {cells(page), columns_, rows_}; }
    void touched(int page);

    uint8_t columns_, rows_, mode_, page_ = 0;
    // Each page is made only when it is first written: a run keeps to one
    // page, and one without a terminal writes none.
    std::vector<ScreenCell> pages_[pageCount];
    BiosCursor cursors_[pageCount]{};
    uint16_t shape_ = startShape;
    bool dirty_ = false;
    bool drawn_ = false;
};

}  // namespace kestrin::terminal
