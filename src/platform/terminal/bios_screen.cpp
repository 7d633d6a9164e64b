/*
 * Keeps the pages, cursors and shown page of a BIOS text screen in memory. Scrolls, repeated
 * writes and teletype output go through the text page's shared rules, and scroll steps go back to
 * the caller. Changes to the shown page are flagged through touched.
 */
#include "platform/terminal/bios_screen.h"

namespace kestrin::terminal {

BiosScreen::BiosScreen(uint8_t columns, uint8_t rows)
    : columns_(columns), rows_(rows), mode_(columns == 40 ? 1 : 3) {
    for (auto& c : cursors_) c = BiosCursor{0, 0, startShape};
}

// A page gets its cells on first use; the index must already be below pageCount.
ScreenCell* BiosScreen::cells(int page) {
    std::vector<ScreenCell>& p = pages_[page];
    if (p.empty()) p.assign(pageCells(), ScreenCell{});
    return p.data();
}

const ScreenCell* BiosScreen::row(int row) const {
    // A page never written reads as blanks, as a whole row of them.
    static constexpr ScreenCell blank[256]{};
    // The 256 blanks cover any width, since the column count comes from a byte.
    const std::vector<ScreenCell>& p = pages_[page_];
    return p.empty() ? blank : &p[std::size_t(row) * columns_];
}

// Changes to a hidden page need no redraw; selectPage flags the page when it is shown.
void BiosScreen::touched(int page) {
    if (page != page_) return;
    dirty_ = true;
    drawn_ = true;
}

BiosCursor BiosScreen::cursor(uint8_t page) const {
    BiosCursor c = cursors_[page % pageCount];
    // The shape is shared by all pages, so it replaces the one stored with the cursor.
    c.shape = shape_;
    return c;
}

ScrollStep BiosScreen::setMode() {
    // Must precede the scroll, which acts on the shown page.
    page_ = 0;
    for (auto& c : cursors_) c.row = c.column = 0;
    const ScrollStep cleared =
        scrollUp(0, 7, 0, 0, static_cast<uint8_t>(rows_ - 1), static_cast<uint8_t>(columns_ - 1));
    // Empty pages read as blanks, so this clears the hidden ones too.
    for (auto& p : pages_) p.clear();
    return cleared;
}

ScrollStep BiosScreen::scrollUp(uint8_t lines, uint8_t attribute, uint8_t top, uint8_t left,
                                uint8_t bottom, uint8_t right) {
    const ScrollStep step = textPage(page_).scrollUp(lines, attribute, top, left, bottom, right);
    if (step.lines != 0) touched(page_);
    return step;
}

void BiosScreen::setCursorPosition(uint8_t page, uint8_t row, uint8_t column) {
    BiosCursor& c = cursors_[page % pageCount];
    // Clamps to the screen: row 30 of 25 becomes 24.
    c.row = row < rows_ ? row : static_cast<uint8_t>(rows_ - 1);
    c.column = column < columns_ ? column : static_cast<uint8_t>(columns_ - 1);
}

void BiosScreen::writeCharAttr(uint8_t page, uint8_t character, uint8_t attribute, uint16_t count) {
    const int pg = page % pageCount;
    textPage(pg).writeRun(cursors_[pg], count, [&](ScreenCell& cell) {
        cell = ScreenCell{character, attribute};
    });
    touched(pg);
}

void BiosScreen::selectPage(uint8_t page) {
    if (page % pageCount == page_) return;
    // Set before touched, which ignores any page but the shown one.
    page_ = page % pageCount;
    touched(page_);
}

void BiosScreen::storeCell(uint16_t offset, uint8_t character, uint8_t attribute) {
    // Two bytes make a cell, so offsets 6 and 7 both mean cell 3. Offsets past the last page are
    // dropped.
    const std::size_t page = offset / 2u / pageCells();
    if (page >= pageCount) return;
    cells(static_cast<int>(page))[offset / 2u % pageCells()] = ScreenCell{character, attribute};
    touched(static_cast<int>(page));
}

// ---- the console device ----------------------------------------------------

BiosScreen::Teletype BiosScreen::teletype(uint8_t byte) {
    const auto effect = textPage(page_).teletype(cursors_[page_], byte);
    if (effect.stored || effect.scroll.lines != 0) touched(page_);
    return Teletype{effect.beep, effect.scroll};
}

}  // namespace kestrin::terminal
