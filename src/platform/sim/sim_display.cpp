/*
 * Keeps a text display in memory and counts what is done to it. All pages lie one after another in
 * a single cell array, which both the cursor-based calls and the direct stores by byte offset
 * change; the 1-based calls at the end place the cursor and read back the current page. A
 * simulated beam, moved one tick by each store and by each status read that is not stuck, decides
 * whether a store falls in a retrace.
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
// 8 * 16 + 160 = 288 ticks: 0 to 127 are the scan lines, 128 to 287 the vertical retrace.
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
    return terminal::pageBytes(columns, rows);
}

// The new columns and rows must be set before the allocation, since pageSize() computes from them.
// Old contents are lost and every page's cursor goes home.
void SimDisplay::resize(uint8_t c, uint8_t r) {
    columns = c;
    rows = r;
    memory.assign(size_t(pageSize()) / 2 * pageCount, Cell{});
    for (auto& cur : cursors) cur = BiosCursor{0, 0, 0};
}

VideoMode SimDisplay::getMode() {
    return VideoMode{mode, columns, page};
}
// A negative fontRowsGiven means that the font follows the screen's rows; zero is reported as it
// is.
uint8_t SimDisplay::fontRows() {
    return fontRowsGiven < 0 ? rows : static_cast<uint8_t>(fontRowsGiven);
}
// The shape is shared by all pages, so it replaces whatever the page's stored cursor holds.
BiosCursor SimDisplay::getCursor(uint8_t pg) {
    BiosCursor c = cursors[pg % pageCount];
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
    // Only a positive value is reset: zero and the negative "follow the rows" setting outlive a
    // mode change.
    if (fontRowsGiven > 0) fontRowsGiven = 25;
    page = 0;
    shape = m == 7 ? 0x0B0C : 0x0607;
}

Cell& SimDisplay::at(uint8_t pg, int row, int column) {
    return memory[size_t(pg % pageCount) * (pageSize() / 2) + size_t(row) * columns +
                  size_t(column)];
}

terminal::TextPage<Cell> SimDisplay::textPage(uint8_t pg) {
    return terminal::TextPage<Cell>{&at(pg, 0, 0), columns, rows};
}

void SimDisplay::scrollUp(uint8_t lines, uint8_t attribute, uint8_t top, uint8_t left,
                          uint8_t bottom, uint8_t right) {
    textPage(page).scrollUp(lines, attribute, top, left, bottom, right);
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
    textPage(pg).writeRun(cursors[pg % pageCount], count, [&](Cell& cell) {
        // In a graphics mode, attribute bit 7 toggles an overlay and leaves the cell beneath
        // intact: writing 0xDB twice sets the overlay, then clears it to 0. A different character
        // replaces the overlay.
        if (graphics && (attribute & 0x80)) {
            cell.overlay = cell.overlay == character ? 0 : character;
        } else {
            cell = Cell{character, attribute, 0};
        }
    });
}

void SimDisplay::selectPage(uint8_t p) {
    page = p % pageCount;
}
uint16_t SimDisplay::pageOffset() {
    return static_cast<uint16_t>(page * pageSize());
}

void SimDisplay::storeCell(uint16_t offset, uint8_t character, uint8_t attribute) {
    ++stores;
    // Judged at the tick of the store itself, before the beam moves on. The last status read picks
    // the counter.
    if (kind == Adapter::cga && !stuckStatus && !inRetrace(beam))
        ++(verticalSeen_ ? storesOutsideRetraceAfterVertical : storesOutsideRetrace);
    ++beam;
    size_t i = offset / 2;
    // Two bytes make a cell, so offsets 6 and 7 both reach cell 3. A store past the last page is
    // dropped, though already counted and timed.
    if (i < memory.size()) memory[i] = Cell{character, attribute, 0};
}

void SimDisplay::setBiosCursor(uint8_t pg, uint8_t row, uint8_t column) {
    setCursorPosition(pg, row, column);
}

bool SimDisplay::inRetrace(unsigned long t) const {
    unsigned long inFrame = t % frameTicks;
    if (inFrame >= lineTicks * frameLines) return true;
    // Tick 13 is 5 into its line and still shown; tick 14 is 6 into it and in retrace.
    return inFrame % lineTicks >= lineShown;
}

uint8_t SimDisplay::statusAt(unsigned long t) const {
    unsigned long inFrame = t % frameTicks;
    if (inFrame >= lineTicks * frameLines) return 0x09;
    return inFrame % lineTicks >= lineShown ? 0x01 : 0x00;
}

uint8_t SimDisplay::retraceStatus() {
    ++statusReads;
    if (stuckStatus) return statusValue;
    // The read takes a tick too: after a status of 1 read at tick 6, a store lands at tick 7,
    // still in retrace, and a second at tick 8, outside it.
    const uint8_t status = statusAt(beam++);
    verticalSeen_ = status & 0x08;
    return status;
}

void SimDisplay::present() {
    ++presents;
}

void SimDisplay::teletype(uint8_t byte) {
    if (textPage(page).teletype(cursors[page], byte).beep) ++beeps;
}

void SimDisplay::placeCursor(int row, int column) {
    cursors[page].row = static_cast<uint8_t>(row - 1);
    cursors[page].column = static_cast<uint8_t>(column - 1);
}

const Cell& SimDisplay::cell(int row, int column) const {
    return memory[size_t(page) * (pageSize() / 2) + size_t(row - 1) * columns + size_t(column - 1)];
}

// Only trailing spaces are cut, so a row of spaces gives an empty string.
std::string SimDisplay::rowText(int row) const {
    std::string s;
    for (int c = 1; c <= columns; ++c) s.push_back(static_cast<char>(cell(row, c).character));
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

}  // namespace kestrin::sim
