/*
 * Keeps a screen as an array of cells and answers the video calls from it. The BIOS-style calls
 * reach a cell through at() by page, row and column, while storeCell() takes a byte offset into
 * the same memory. The page size follows from columns and rows, so resize() rebuilds the array
 * when it changes them. A beam counter advances with stores and status reads, and on a CGA it
 * decides whether a store counts as outside a retrace.
 */
#include "platform/sim/sim_display.h"

namespace kestrin::sim {

namespace {

// The beam: each scan line shows for 6 ticks and retraces for 2; after 16
// lines a vertical retrace of 160 ticks, long enough for a whole row of stores.
constexpr unsigned long lineTicks = 8;
constexpr unsigned long lineShown = 6;
constexpr unsigned long frameLines = 16;
constexpr unsigned long verticalTicks = 160;
// 8 * 16 + 160 = 288 ticks: 0 to 127 are the lines, 128 to 287 the vertical retrace.
constexpr unsigned long frameTicks = lineTicks * frameLines + verticalTicks;

uint8_t columnsOfMode(uint8_t mode) {
    switch (mode) {
        case 0:
        case 1:
        case 4:
        case 5:
        case 0x0D:
        case 0x13: return 40;
        default: return 80;
    }
}

}  // namespace

SimDisplay::SimDisplay(uint8_t c, uint8_t r) : columns(c), rows(r) {
    mode = c == 40 ? 1 : 3;
    memory.assign(size_t(pageSize()) / 2 * pageCount, Cell{});
}

uint16_t SimDisplay::pageSize() const {
    unsigned bytes = unsigned(columns) * rows * 2;
    // Rounded up to a multiple of 256 bytes: 80 by 25 needs 4000 and takes 4096, 40 by 25 needs
    // 2000 and takes 2048.
    return static_cast<uint16_t>((bytes + 0xFF) & ~0xFFu);
}

void SimDisplay::resize(uint8_t c, uint8_t r) {
    columns = c;
    rows = r;
    // Only after columns and rows are set, as pageSize() reads them.
    memory.assign(size_t(pageSize()) / 2 * pageCount, Cell{});
    for (auto& cur : cursors) cur = BiosCursor{0, 0, 0};
}

VideoMode SimDisplay::getMode() {
    return VideoMode{mode, columns, page};
}
uint8_t SimDisplay::fontRows() {
    return fontRowsGiven < 0 ? rows : static_cast<uint8_t>(fontRowsGiven);
}
BiosCursor SimDisplay::getCursor(uint8_t pg) {
    BiosCursor c = cursors[pg % pageCount];
    // One shape serves every page, so it replaces whatever the page's own entry holds.
    c.shape = shape;
    return c;
}
Adapter SimDisplay::adapter() {
    return kind;
}

void SimDisplay::setMode(uint8_t m) {
    ++modeSets;
    mode = m;
    if (fixedSize) {
        for (auto& c : memory) c = Cell{};
        for (auto& cur : cursors) cur = BiosCursor{0, 0, 0};
    } else {
        resize(columnsOfMode(m), 25);
    }
    // -1 (the real rows) and 0 (no font information) outlast a mode set; a given count becomes 25.
    if (fontRowsGiven > 0) fontRowsGiven = 25;
    page = 0;
    shape = m == 7 ? 0x0B0C : 0x0607;
}

Cell& SimDisplay::at(uint8_t pg, int row, int column) {
    // A page number past the last wraps round, but row and column are not checked here. pageSize()
    // counts bytes and a cell stands for two, hence the half.
    return memory[size_t(pg % pageCount) * (pageSize() / 2) + size_t(row) * columns +
                  size_t(column)];
}

void SimDisplay::scrollPage(uint8_t pg, int lines, uint8_t attribute, int top, int left, int bottom,
                            int right) {
    if (bottom >= rows) bottom = rows - 1;
    if (right >= columns) right = columns - 1;
    if (top > bottom || left > right) return;
    const int height = bottom - top + 1;
    // Zero lines, or more than the window has, blanks the whole window.
    if (lines == 0 || lines > height) lines = height;
    for (int r = top; r <= bottom; ++r)
        for (int c = left; c <= right; ++c)
            at(pg, r, c) = r + lines <= bottom ? at(pg, r + lines, c) : Cell{' ', attribute, 0};
}

void SimDisplay::scrollUp(uint8_t lines, uint8_t attribute, uint8_t top, uint8_t left,
                          uint8_t bottom, uint8_t right) {
    scrollPage(page, lines, attribute, top, left, bottom, right);
}

void SimDisplay::setCursorPosition(uint8_t pg, uint8_t row, uint8_t column) {
    cursors[pg % pageCount].row = row;
    cursors[pg % pageCount].column = column;
}
void SimDisplay::setCursorShape(uint16_t s) {
    shape = s;
}

void SimDisplay::writeCharAttr(uint8_t pg, uint8_t character, uint8_t attribute, uint16_t count) {
    ++biosWrites;
    const bool graphics = !(mode <= 3 || mode == 7);
    // Copies: the page's cursor stays where it was, however many characters are written.
    int r = cursors[pg % pageCount].row, c = cursors[pg % pageCount].column;
    for (uint16_t i = 0; i < count && r < rows; ++i) {
        Cell& cell = at(pg, r, c);
        if (graphics && (attribute & 0x80)) {
            // Drawing the same character a second time takes it off again, as XOR does; the cell
            // beneath is untouched.
            cell.overlay = cell.overlay == character ? 0 : character;
        } else {
            cell = Cell{character, attribute, 0};
        }
        // A long run goes on in the next row, and the loop ends below the last row without
        // scrolling.
        if (++c == columns) c = 0, ++r;
    }
}

void SimDisplay::selectPage(uint8_t p) {
    page = p % pageCount;
}
uint16_t SimDisplay::pageOffset() {
    return static_cast<uint16_t>(page * pageSize());
}

void SimDisplay::storeCell(uint16_t offset, uint8_t character, uint8_t attribute) {
    ++stores;
    // Judged at the tick before the beam moves on. A stuck status port says nothing about a
    // retrace, so such stores are not judged.
    if (kind == Adapter::Cga && !stuckStatus && !inRetrace(beam))
        ++(verticalSeen_ ? storesOutsideRetraceAfterVertical : storesOutsideRetrace);
    ++beam;
    // The offset counts from the start of all pages, not of the active one; a store past the end
    // is counted but changes nothing.
    size_t i = offset / 2;
    if (i < memory.size()) memory[i] = Cell{character, attribute, 0};
}

void SimDisplay::setBiosCursor(uint8_t pg, uint8_t row, uint8_t column) {
    setCursorPosition(pg, row, column);
}

bool SimDisplay::inRetrace(unsigned long t) const {
    // Tick 300 is tick 12 of its frame, and 12 % 8 = 4 is below 6: the line is showing. Tick 302
    // gives 6, a retrace.
    unsigned long inFrame = t % frameTicks;
    if (inFrame >= lineTicks * frameLines) return true;
    return inFrame % lineTicks >= lineShown;
}

uint8_t SimDisplay::statusAt(unsigned long t) const {
    unsigned long inFrame = t % frameTicks;
    // Must split the frame exactly as inRetrace() does, or stores would be judged against a status
    // the caller never saw. Bit 3 marks the vertical retrace, bit 0 either kind.
    if (inFrame >= lineTicks * frameLines) return 0x09;
    return inFrame % lineTicks >= lineShown ? 0x01 : 0x00;
}

uint8_t SimDisplay::retraceStatus() {
    ++statusReads;
    if (stuckStatus) return statusValue;
    const uint8_t status = statusAt(beam++);
    // Holds only for the latest read: one that shows no vertical retrace clears it.
    verticalSeen_ = status & 0x08;
    return status;
}

void SimDisplay::present() {
    ++presents;
}

void SimDisplay::teletype(uint8_t byte) {
    BiosCursor& cur = cursors[page];
    auto lineFeed = [&] {
        // With 25 rows, rows 0 to 22 move down, row 23 scrolls rows 0 to 23 and leaves the last
        // row alone, and row 24 scrolls the whole screen.
        if (cur.row + 2 < rows) {
            ++cur.row;
        } else if (cur.row + 2 == rows) {
            scrollPage(page, 1, 7, 0, 0, rows - 2, columns - 1);  // the text window
        } else {
            scrollPage(page, 1, 7, 0, 0, rows - 1, columns - 1);
        }
    };
    switch (byte) {
        case 7: ++beeps; return;
        case 8:
            if (cur.column > 0) --cur.column;
            return;
        case 10: lineFeed(); return;
        case 13: cur.column = 0; return;
        default: break;
    }
    // Only the character changes; the cell keeps its attribute.
    at(page, cur.row, cur.column).character = byte;
    // The wrap comes at once when the last column is filled, not with the next character.
    if (++cur.column >= columns) {
        cur.column = 0;
        lineFeed();
    }
}

void SimDisplay::placeCursor(int row, int column) {
    cursors[page].row = static_cast<uint8_t>(row - 1);
    cursors[page].column = static_cast<uint8_t>(column - 1);
}

const Cell& SimDisplay::cell(int row, int column) const {
    return memory[size_t(page) * (pageSize() / 2) + size_t(row - 1) * columns + size_t(column - 1)];
}

std::string SimDisplay::rowText(int row) const {
    std::string s;
    for (int c = 1; c <= columns; ++c) s.push_back(static_cast<char>(cell(row, c).character));
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

}  // namespace kestrin::sim
