#pragma once
// The simulated display: cells of character and attribute, cursor position,
// shape and visibility, as the BIOS video services and display memory give them.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/video.h"

namespace kestrin::sim {

struct Cell {
    uint8_t character = ' ';
    uint8_t attribute = 7;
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
    void writeCharAttr(uint8_t page, uint8_t character, uint8_t attribute,
                       uint16_t count) override;
    void selectPage(uint8_t page) override;
    uint16_t pageOffset() override;
    void storeCell(uint16_t offset, uint8_t character, uint8_t attribute) override;
    void setBiosCursor(uint8_t page, uint8_t row, uint8_t column) override;
    uint8_t retraceStatus() override;
    void present() override;

    // For tests: row and column from 1.
    const Cell& cell(int row, int column) const;
    std::string rowText(int row) const;  // the characters of a row, trailing blanks dropped

    uint8_t columns;
    uint8_t rows;
    uint8_t mode = 3;
    uint8_t page = 0;
    BiosCursor cursor{};
    std::vector<Cell> cells;
};

}  // namespace kestrin::sim
