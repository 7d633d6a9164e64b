#include "platform/sim/sim_display.h"

namespace kestrin::sim {

SimDisplay::SimDisplay(uint8_t c, uint8_t r) : columns(c), rows(r), cells(size_t(c) * r) {}

VideoMode SimDisplay::getMode() { return VideoMode{mode, columns, page}; }
uint8_t SimDisplay::fontRows() { return rows; }
BiosCursor SimDisplay::getCursor(uint8_t) { return cursor; }
Adapter SimDisplay::adapter() { return Adapter::Vga; }
void SimDisplay::setMode(uint8_t m) { mode = m; }
void SimDisplay::scrollUp(uint8_t, uint8_t, uint8_t, uint8_t, uint8_t, uint8_t) {}
void SimDisplay::setCursorPosition(uint8_t, uint8_t row, uint8_t column) {
    cursor.row = row;
    cursor.column = column;
}
void SimDisplay::setCursorShape(uint16_t shape) { cursor.shape = shape; }
void SimDisplay::writeCharAttr(uint8_t, uint8_t, uint8_t, uint16_t) {}
void SimDisplay::selectPage(uint8_t p) { page = p; }
uint16_t SimDisplay::pageOffset() { return 0; }
void SimDisplay::storeCell(uint16_t offset, uint8_t character, uint8_t attribute) {
    size_t i = offset / 2;
    if (i < cells.size()) cells[i] = Cell{character, attribute};
}
void SimDisplay::setBiosCursor(uint8_t, uint8_t row, uint8_t column) {
    cursor.row = row;
    cursor.column = column;
}
uint8_t SimDisplay::retraceStatus() { return 0x09; }
void SimDisplay::present() {}

const Cell& SimDisplay::cell(int row, int column) const {
    return cells[size_t(row - 1) * columns + size_t(column - 1)];
}

std::string SimDisplay::rowText(int row) const {
    std::string s;
    for (int c = 1; c <= columns; ++c) s.push_back(static_cast<char>(cell(row, c).character));
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

}  // namespace kestrin::sim
