#pragma once
// The PC text screen's own rules, in one copy for every platform that keeps
// such a screen in memory of its own (the POSIX display's shadow of the
// terminal, the sim's display): the layout of a page, the BIOS's scroll of a
// window (int 10h 06h), its write of a character repeated (09h), and the
// teletype that DOS's console device writes through. Over any cell with a
// character and an attribute, so that each platform keeps its extras (the
// sim's counting and its graphics overlay) around them.

#include <algorithm>
#include <cstdint>

#include "platform/video.h"

namespace kestrin::terminal {

/// Rows top to bottom of a page moved up by lines (lines equal to the
/// height: cleared), across all columns or not. lines 0: nothing moved.
struct ScrollStep {
    int top = 0, bottom = 0, lines = 0;
    bool wholeWidth = false;
};

/// The bytes one page takes: whole 256-byte steps, as the BIOS lays them out.
constexpr uint16_t pageBytes(unsigned columns, unsigned rows) {
    return static_cast<uint16_t>((columns * rows * 2 + 0xFF) & ~0xFFu);
}

/// One page of cells, row by row, columns by rows.
template <class Cell>
struct TextPage {
    Cell* cells;
    int columns, rows;

    Cell& at(int row, int column) const { return cells[row * columns + column]; }

    /// Rows top to bottom, columns left to right, up by lines (0, or more
    /// than the window's height: cleared); the rows that come in are blanks
    /// in attribute. A window beyond the page is cut to it.
    ScrollStep scrollUp(uint8_t lines, uint8_t attribute, uint8_t top, uint8_t left, uint8_t bottom,
                        uint8_t right) const {
        const int b = bottom >= rows ? rows - 1 : bottom;
        const int r = right >= columns ? columns - 1 : right;
        if (top > b || left > r) return ScrollStep{};
        const int height = b - top + 1;
        const int n = lines == 0 || lines > height ? height : lines;
        // A row's part of the window at a time (each clear goes through here).
        const int width = r - left + 1;
        for (int row = top; row <= b; ++row) {
            Cell* to = &at(row, left);
            if (row + n <= b)
                std::copy_n(&at(row + n, left), width, to);
            else
                std::fill_n(to, width, Cell{' ', attribute});
        }
        return ScrollStep{top, b, n, left == 0 && r == columns - 1};
    }

    /// count cells from the cursor on, row after row, none past the last
    /// row; put(cell) makes each.
    template <class Put>
    void writeRun(BiosCursor from, uint16_t count, Put put) const {
        int row = from.row, column = from.column;
        for (uint16_t i = 0; i < count && row < rows; ++i) {
            put(at(row, column));
            if (++column == columns) column = 0, ++row;
        }
    }

    /// What one byte written as a teletype does beyond the cells and cursor.
    struct Teletype {
        bool beep = false;
        bool stored = false;  // a character was stored
        ScrollStep scroll;
    };
    /// One byte at the cursor as a teletype writes it: CR, LF, BS, BEL act,
    /// any other byte is stored (the cell keeps its attribute) and a full
    /// row wraps. A line feed on the text window's bottom row (the one above
    /// the last) scrolls the window, the last row staying; on the last row,
    /// the whole page.
    Teletype teletype(BiosCursor& cursor, uint8_t byte) const {
        Teletype effect;
        switch (byte) {
            case 7: effect.beep = true; return effect;
            case 8:
                if (cursor.column > 0) --cursor.column;
                return effect;
            case 10: effect.scroll = lineFeed(cursor); return effect;
            case 13: cursor.column = 0; return effect;
            default: break;
        }
        at(cursor.row, cursor.column).character = byte;
        effect.stored = true;
        if (++cursor.column >= columns) {
            cursor.column = 0;
            effect.scroll = lineFeed(cursor);
        }
        return effect;
    }

private:
    ScrollStep lineFeed(BiosCursor& cursor) const {
        if (cursor.row + 2 < rows) {
            ++cursor.row;
            return ScrollStep{};
        }
        const int bottom = cursor.row + 2 == rows ? rows - 2 : rows - 1;
        return scrollUp(1, 7, 0, 0, static_cast<uint8_t>(bottom),
                        static_cast<uint8_t>(columns - 1));
    }
};

}  // namespace kestrin::terminal
