// The POSIX display's shadow of the BIOS text screen: eight pages, each made
// only when first written, that still read and clear as eight whole pages.

#include <gtest/gtest.h>

#include <string>

#include "platform/terminal/bios_screen.h"

namespace kestrin {
namespace {

using terminal::BiosScreen;
using terminal::ScreenCell;

constexpr ScreenCell blank{};

// The active page's row as text, and whether every cell of it is a blank.
std::string rowText(const BiosScreen& s, int row) {
    std::string text;
    for (int c = 0; c < s.columns(); ++c) text += static_cast<char>(s.row(row)[c].character);
    return text;
}

bool rowBlank(const BiosScreen& s, int row) {
    for (int c = 0; c < s.columns(); ++c)
        if (!(s.row(row)[c] == blank)) return false;
    return true;
}

TEST(BiosScreen, EachPageKeepsItsOwnCells) {
    BiosScreen s(80, 25);
    const uint16_t page = terminal::pageBytes(80, 25);
    for (int r = 0; r < 25; ++r) EXPECT_TRUE(rowBlank(s, r)) << "never written, row " << r;

    s.storeCell(static_cast<uint16_t>(page + 2 * (1 * 80 + 3)), 'X', 0x1F);  // page 1, row 1
    s.storeCell(static_cast<uint16_t>(7 * page + 2 * (24 * 80 + 79)), 'Z',
                0x70);                                     // page 7's last cell
    s.storeCell(static_cast<uint16_t>(8 * page), 'Q', 7);  // past the eighth page: nowhere
    EXPECT_TRUE(rowBlank(s, 1)) << "page 0 untouched by a write to page 1";
    EXPECT_FALSE(s.dirty()) << "a page not shown changed";

    s.writeCharAttr(0, 'A', 0x0E, 3);
    EXPECT_EQ(rowText(s, 0).substr(0, 4), "AAA ");
    EXPECT_EQ(s.row(0)[2], (ScreenCell{'A', 0x0E}));
    EXPECT_EQ(s.row(0)[3], blank) << "the rest of a page made on the write is blank";

    s.selectPage(1);
    EXPECT_EQ(s.row(1)[3], (ScreenCell{'X', 0x1F}));
    EXPECT_EQ(s.row(1)[2], blank);
    EXPECT_TRUE(rowBlank(s, 0)) << "page 0's cells are not page 1's";
    s.selectPage(7);
    EXPECT_EQ(s.row(24)[79], (ScreenCell{'Z', 0x70}));
    s.selectPage(2);
    for (int r = 0; r < 25; ++r) EXPECT_TRUE(rowBlank(s, r)) << "page 2, row " << r;

    s.selectPage(1);
    s.setMode();  // clears every page, and shows page 0
    EXPECT_EQ(s.page(), 0);
    EXPECT_TRUE(rowBlank(s, 0));
    for (uint8_t p : {1, 7}) {
        s.selectPage(p);
        for (int r = 0; r < 25; ++r)
            EXPECT_TRUE(rowBlank(s, r)) << "page " << int(p) << ", row " << r;
    }

    // A page cleared by the mode set is written again from blanks.
    s.selectPage(1);
    s.teletype('b');
    EXPECT_EQ(rowText(s, 0).substr(0, 2), "b ");
    EXPECT_TRUE(rowBlank(s, 1));
}

}  // namespace
}  // namespace kestrin
