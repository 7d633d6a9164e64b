#pragma once
// The simulated display: cells of character and attribute in display memory
// (several pages), cursor position per page, shape and visibility, the video
// mode and adapter kind, and a CGA's status port when asked to behave as one.
// The text screen's rules (page layout, scroll, repeated write, teletype) are
// the ones the POSIX display keeps too (platform/terminal/text_screen.h);
// the sim counts around them.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/terminal/text_screen.h"
#include "platform/video.h"

namespace kestrin::sim {

struct Cell {
    uint8_t character = ' ';
    uint8_t attribute = 7;
    uint8_t overlay = 0;  // a glyph XOR-drawn over the cell in a graphics mode (09h, bit 7)
};

class SimDisplay final : public Video {
public:
    explicit SimDisplay(uint8_t columns = 80, uint8_t rows = 25);

    VideoMode getMode() override;
    uint8_t fontRows() override;
    BiosCursor getCursor(uint8_t page) override;
    Adapter adapter() override;
    void setMode(uint8_t mode) override;
    void scrollUp(uint8_t lines, uint8_t attribute, uint8_t top, uint8_t left, uint8_t bottom,
                  uint8_t right) override;
    void setCursorPosition(uint8_t page, uint8_t row, uint8_t column) override;
    void setCursorShape(uint16_t shape) override;
    void writeCharAttr(uint8_t page, uint8_t character, uint8_t attribute, uint16_t count) override;
    void selectPage(uint8_t page) override;
    uint16_t pageOffset() override;
    void storeCell(uint16_t offset, uint8_t character, uint8_t attribute) override;
    void setBiosCursor(uint8_t page, uint8_t row, uint8_t column) override;
    uint8_t retraceStatus() override;
    void present() override;

    // DOS's console device writing one byte at the active page's cursor, as a
    // teletype: CR, LF, BS, BEL; a full row wraps; a line feed on the text
    // window's bottom row (the row above the last) scrolls the window only.
    void teletype(uint8_t byte);

    // Reshapes the display (clears it), as a mode set of that size would.
    void resize(uint8_t columns, uint8_t rows);

    // For tests: row and column from 1, on the active page.
    const Cell& cell(int row, int column) const;
    std::string rowText(int row) const;  // the characters of a row, trailing blanks dropped
    bool cursorVisible() const { return !(shape & 0x2000); }
    // The active page's cursor, row and column from 1.
    int cursorRow() const { return cursors[page].row + 1; }
    int cursorColumn() const { return cursors[page].column + 1; }
    // Places the cursor of the active page (from 1), as found at start.
    void placeCursor(int row, int column);

    static constexpr int pageCount = 8;
    uint16_t pageSize() const;

    uint8_t columns;
    uint8_t rows;
    uint8_t mode = 3;
    uint8_t page = 0;
    Adapter kind = Adapter::vga;
    // A display whose size no mode set changes (a terminal's): a mode set
    // only clears it.
    bool fixedSize = false;
    int fontRowsGiven = -1;  // what 1130h reports: -1 the real rows, 0 no font information
    uint16_t shape = 0x0607;
    BiosCursor cursors[pageCount]{};
    std::vector<Cell> memory;  // pageCount pages of pageSize() bytes

    // A CGA's port 3DAh: a beam that moves with every status read and every
    // store, so tests can see whether a store fell into a retrace.
    bool stuckStatus = false;  // the port reads statusValue always (a Hercules reads FFh)
    uint8_t statusValue = 0xFF;
    unsigned long beam = 0;
    unsigned long statusReads = 0;
    unsigned long stores = 0;
    // Stores outside a retrace, counted only on a CGA. Those that follow a
    // status read that showed a vertical retrace are counted apart: the rest
    // of a text goes at once then, and may run past the retrace's end.
    unsigned long storesOutsideRetrace = 0;
    unsigned long storesOutsideRetraceAfterVertical = 0;
    unsigned long modeSets = 0;
    unsigned long biosWrites = 0;  // 09h calls
    int beeps = 0;
    int presents = 0;

private:
    bool inRetrace(unsigned long at) const;
    bool verticalSeen_ = false;
    uint8_t statusAt(unsigned long at) const;
    Cell& at(uint8_t pg, int row, int column);
    terminal::TextPage<Cell> textPage(uint8_t pg);
};

}  // namespace kestrin::sim
