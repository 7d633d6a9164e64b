#include "platform/terminal/bios_screen.h"

namespace kestrin::terminal {

BiosScreen::BiosScreen(uint8_t columns, uint8_t rows)
    : columns_(columns), rows_(rows), mode_(columns == 40 ? 1 : 3) {
    memory_.assign(std::size_t(pageSize()) / 2 * pageCount, ScreenCell{});
    for (auto& c : cursors_) c = BiosCursor{0, 0, startShape};
}

// A page takes whole 256-byte steps of the display memory, as the BIOS lays them out.
uint16_t BiosScreen::pageSize() const {
    unsigned bytes = unsigned(columns_) * rows_ * 2;
    return static_cast<uint16_t>((bytes + 0xFF) & ~0xFFu);
}

ScreenCell& BiosScreen::at(int page, int row, int column) {
    return memory_[std::size_t(page) * (pageSize() / 2) + std::size_t(row) * columns_ +
                   std::size_t(column)];
}
const ScreenCell& BiosScreen::at(int page, int row, int column) const {
    return memory_[std::size_t(page) * (pageSize() / 2) + std::size_t(row) * columns_ +
                   std::size_t(column)];
}

void BiosScreen::touched(int page) {
    if (page != page_) return;
    dirty_ = true;
    drawn_ = true;
}

BiosCursor BiosScreen::cursor(uint8_t page) const {
    BiosCursor c = cursors_[page % pageCount];
    c.shape = shape_;
    return c;
}

ScrollStep BiosScreen::setMode() {
    page_ = 0;
    for (auto& c : cursors_) c.row = c.column = 0;
    const ScrollStep cleared =
        scrollUp(0, 7, 0, 0, static_cast<uint8_t>(rows_ - 1), static_cast<uint8_t>(columns_ - 1));
    for (auto& c : memory_) c = ScreenCell{};
    return cleared;
}

ScrollStep BiosScreen::scrollUp(uint8_t lines, uint8_t attribute, uint8_t top, uint8_t left,
                                uint8_t bottom, uint8_t right) {
    const int b = bottom >= rows_ ? rows_ - 1 : bottom;
    const int r = right >= columns_ ? columns_ - 1 : right;
    if (top > b || left > r) return ScrollStep{};
    const int height = b - top + 1;
    const int n = lines == 0 || lines > height ? height : lines;
    for (int row = top; row <= b; ++row)
        for (int c = left; c <= r; ++c)
            at(page_, row, c) = row + n <= b ? at(page_, row + n, c) : ScreenCell{' ', attribute};
    touched(page_);
    return ScrollStep{top, b, n, left == 0 && r == columns_ - 1};
}

void BiosScreen::setCursorPosition(uint8_t page, uint8_t row, uint8_t column) {
    BiosCursor& c = cursors_[page % pageCount];
    c.row = row < rows_ ? row : static_cast<uint8_t>(rows_ - 1);
    c.column = column < columns_ ? column : static_cast<uint8_t>(columns_ - 1);
}

void BiosScreen::writeCharAttr(uint8_t page, uint8_t character, uint8_t attribute, uint16_t count) {
    const int pg = page % pageCount;
    int row = cursors_[pg].row, column = cursors_[pg].column;
    for (uint16_t i = 0; i < count && row < rows_; ++i) {
        at(pg, row, column) = ScreenCell{character, attribute};
        if (++column == columns_) column = 0, ++row;
    }
    touched(pg);
}

void BiosScreen::selectPage(uint8_t page) {
    if (page % pageCount == page_) return;
    page_ = page % pageCount;
    touched(page_);
}

void BiosScreen::storeCell(uint16_t offset, uint8_t character, uint8_t attribute) {
    const std::size_t i = offset / 2;
    if (i >= memory_.size()) return;
    memory_[i] = ScreenCell{character, attribute};
    touched(static_cast<int>(i / (pageSize() / 2)));
}

// ---- the console device ----------------------------------------------------

ScrollStep BiosScreen::lineFeed() {
    BiosCursor& cur = cursors_[page_];
    if (cur.row + 2 < rows_) {
        ++cur.row;
        return ScrollStep{};
    }
    // The text window's bottom row is the one above the function-key row,
    // which moves only when the cursor stands on it.
    const uint8_t bottom = static_cast<uint8_t>(cur.row + 2 == rows_ ? rows_ - 2 : rows_ - 1);
    return scrollUp(1, 7, 0, 0, bottom, static_cast<uint8_t>(columns_ - 1));
}

BiosScreen::Teletype BiosScreen::teletype(uint8_t byte) {
    BiosCursor& cur = cursors_[page_];
    Teletype effect;
    switch (byte) {
        case 7: effect.beep = true; return effect;
        case 8:
            if (cur.column > 0) --cur.column;
            return effect;
        case 10: effect.scroll = lineFeed(); return effect;
        case 13: cur.column = 0; return effect;
        default: break;
    }
    at(page_, cur.row, cur.column).character = byte;
    touched(page_);
    if (++cur.column >= columns_) {
        cur.column = 0;
        effect.scroll = lineFeed();
    }
    return effect;
}

}  // namespace kestrin::terminal
