/*
 * Turns differences between a BiosScreen and a remembered copy of the terminal's cells into escape
 * sequences gathered in out_. The drawing methods emit only what the remembered cursor, attribute
 * and cells show to be out of date, so whatever changes the terminal must update that memory in
 * the same step. scrolled must run while the copy still matches the terminal; renderCells then
 * repairs the remaining differences, and renderCursor follows to place the cursor and show it
 * again. Nothing reaches the descriptor until send.
 */
#include "platform/posix/ecma48_renderer.h"

#include <sys/ioctl.h>

#include "platform/posix/cp437.h"

namespace kestrin::posix {

namespace {

constexpr char altSendsEscape[] = "\x1b[?1036h";

// The CGA's colour order (blue, green, red) is ECMA-48's reversed.
int ansiColour(int cga) {
    // Swaps bits 0 and 2 and keeps green: CGA 6 (red and green) becomes 3, and CGA 1 (blue)
    // becomes 4.
    return ((cga & 1) << 2) | (cga & 2) | ((cga & 4) >> 2);
}

}  // namespace

Ecma48Renderer::Ecma48Renderer(int fd, uint8_t columns, uint8_t rows, int terminalColumns,
                               int terminalRows, bool utf8)
    : fd_(fd),
      columns_(columns),
      rows_(rows),
      terminalColumns_(terminalColumns),
      terminalRows_(terminalRows),
      utf8_(utf8),
      screen_(std::size_t(columns) * rows, ScreenCell{}) {
    setUp();  // goes out with the first drawing
}

void Ecma48Renderer::setUp() {
    if (fd_ >= 0) out_ += altSendsEscape;
}

void Ecma48Renderer::readTerminalSize() {
    winsize ws{};
    // A failed call or a zero dimension keeps the previous size, so the clipping limits never drop
    // to nothing.
    if (fd_ >= 0 && ::ioctl(fd_, TIOCGWINSZ, &ws) == 0 && ws.ws_col && ws.ws_row) {
        terminalColumns_ = ws.ws_col;
        terminalRows_ = ws.ws_row;
    }
}

bool Ecma48Renderer::rowBlank(int row) const {
    // A blank cell must match in attribute as well as character, so a row of coloured spaces does
    // not count as blank.
    for (int c = 0; c < visibleColumns(); ++c)
        if (!(shown(row, c) == ScreenCell{})) return false;
    return true;
}

void Ecma48Renderer::blankRow(int row) {
    for (int c = 0; c < columns_; ++c) shown(row, c) = ScreenCell{};
}

// The same step on the terminal, when the whole width moves and what the
// terminal shows is known; otherwise the next render redraws the cells.
void Ecma48Renderer::scrolled(const ScrollStep& step) {
    if (step.lines == 0 || !screenKnown_ || !step.wholeWidth) return;
    const int top = step.top, n = step.lines;
    // Rows below the terminal's last line cannot be scrolled there, so the step is clipped to what
    // is visible.
    const int visibleBottom = step.bottom < terminalRows_ ? step.bottom : terminalRows_ - 1;
    if (top > visibleBottom) return;
    // Scrolling by the window's full height leaves nothing to move: rows 0 to 23 by 24 lines is
    // simply a clear.
    if (n == step.bottom - top + 1) {
        if (top == 0 && step.bottom == rows_ - 1) {
            hideForOutput();
            // Terminals may erase with the current background colour, so the normal attribute has
            // to be set before any erase or scroll.
            setAttribute(7);
            out_ += "\x1b[H\x1b[2J";
            terminalRow_ = terminalColumn_ = 0;
            for (int row = 0; row < rows_; ++row) blankRow(row);
        } else {
            for (int row = top; row <= visibleBottom; ++row) {
                if (rowBlank(row)) continue;
                hideForOutput();
                setAttribute(7);
                position(row, 0);
                out_ += "\x1b[2K";
                blankRow(row);
            }
        }
        return;
    }
    hideForOutput();
    setAttribute(7);
    // Margins count from 1: top 0 and visibleBottom 23 give "1;24r". The cursor then goes to the
    // bottom margin, because ESC D scrolls the region only from there.
    out_ += "\x1b[" + std::to_string(top + 1) + ";" + std::to_string(visibleBottom + 1) + "r";
    out_ += "\x1b[" + std::to_string(visibleBottom + 1) + ";1H";
    for (int i = 0; i < n; ++i)
        out_ +=
            "\x1b"
            "D";
    out_ += "\x1b[r";  // also puts the cursor home
    terminalRow_ = terminalColumn_ = 0;
    // Repeats the scroll in the remembered cells. Working downwards reads each source row before
    // it is overwritten. Rows whose source lies below visibleBottom become blank, as on the
    // terminal, and the next render fills in any text that belongs there.
    for (int row = top; row <= visibleBottom; ++row) {
        if (row + n <= visibleBottom) {
            for (int c = 0; c < columns_; ++c) shown(row, c) = shown(row + n, c);
        } else {
            blankRow(row);
        }
    }
}

void Ecma48Renderer::hideForOutput() {
    if (!terminalCursorVisible_ || typing_) return;
    out_ += "\x1b[?25l";
    terminalCursorVisible_ = false;
}

void Ecma48Renderer::position(int row, int column) {
    out_ += "\x1b[";
    // Omitted parameters default to 1, which saves bytes: row 0, column 0 gives CSI H, row 4,
    // column 0 gives CSI 5H, and row 0, column 9 gives CSI 1;10H.
    if (row != 0 || column != 0) {
        out_ += std::to_string(row + 1);
        if (column != 0) {
            out_ += ';';
            out_ += std::to_string(column + 1);
        }
    }
    out_ += "H";
    terminalRow_ = row;
    terminalColumn_ = column;
}

void Ecma48Renderer::setAttribute(uint8_t attribute) {
    if (terminalAttribute_ == attribute) return;
    terminalAttribute_ = attribute;
    if (attribute == 7) {
        out_ += "\x1b[m";
        return;
    }
    // Starts from a reset, so intensity or blink left by the previous attribute cannot linger.
    // Attribute 0x1F becomes "0;1;37;44": bold, white on blue. Bit 7 is blink, which leaves three
    // bits for the background.
    out_ += "\x1b[0";
    if (attribute & 0x08) out_ += ";1";
    if (attribute & 0x80) out_ += ";5";
    out_ += ";3" + std::to_string(ansiColour(attribute & 7));
    out_ += ";4" + std::to_string(ansiColour((attribute >> 4) & 7)) + "m";
}

void Ecma48Renderer::emitCell(int row, int column, const ScreenCell& cell) {
    setAttribute(cell.attribute);
    if (utf8_) {
        char glyph[3];
        out_.append(glyph, cp437Utf8(cell.character, glyph));
    } else {
        out_ += cp437Ascii(cell.character);
    }
    shown(row, column) = cell;
    // After the terminal's last column its cursor may stand anywhere.
    if (column + 1 >= terminalColumns_) {
        // Marking the position unknown forces an explicit move before the next cell is drawn.
        terminalRow_ = terminalColumn_ = -1;
    } else {
        terminalRow_ = row;
        terminalColumn_ = column + 1;
    }
}

// A change that a visible cursor may stay on for: cells on the cursor's row
// only, beginning where the terminal's cursor stands, as typing makes. The
// terminal's cursor moves along them as a typewriter's would, so hiding and
// showing it again around them would only cost bytes.
bool Ecma48Renderer::typingAtCursor(const BiosScreen& screen) const {
    if (!screenKnown_ || !terminalCursorVisible_ || (screen.shape() & 0x2000)) return false;
    if (terminalRow_ < 0 || terminalColumn_ < 0 || terminalRow_ >= rows_) return false;
    int changed = 0;
    for (int row = 0; row < visibleRows(); ++row) {
        const ScreenCell* have = &shown(row, 0);
        const ScreenCell* want = screen.row(row);
        for (int c = 0; c < visibleColumns(); ++c) {
            if (want[c] == have[c]) continue;
            if (row != terminalRow_ || c < terminalColumn_) return false;
            // Only the first change must sit exactly at the cursor. With the cursor at column 10,
            // changes at 10 and 11 qualify, but a first change at 12 does not.
            if (changed++ == 0 && c != terminalColumn_) return false;
        }
    }
    return true;
}

void Ecma48Renderer::renderCells(const BiosScreen& screen) {
    // Decided before anything is emitted, since drawing moves the remembered cursor that the test
    // relies on. While it holds, hideForOutput does nothing.
    typing_ = typingAtCursor(screen);
    if (!screenKnown_) {
        hideForOutput();
        setAttribute(7);
        out_ += "\x1b[H\x1b[2J";
        // The copy must become blank together with the terminal, so that the comparison below
        // finds just the cells that need drawing.
        for (auto& c : screen_) c = ScreenCell{};
        screenKnown_ = true;
        terminalRow_ = terminalColumn_ = 0;
    }
    for (int row = 0; row < visibleRows(); ++row) {
        ScreenCell* have = &shown(row, 0);
        const ScreenCell* want = screen.row(row);
        int differing = 0;
        bool wantBlank = true;
        for (int c = 0; c < visibleColumns(); ++c) {
            if (!(want[c] == have[c])) ++differing;
            if (!(want[c] == ScreenCell{})) wantBlank = false;
        }
        if (differing == 0) continue;
        hideForOutput();
        // Erasing the row pays off only when more than four cells differ; with fewer, blanks are
        // written over them one by one.
        if (wantBlank && differing > 4) {
            setAttribute(7);
            position(row, 0);
            out_ += "\x1b[2K";
            blankRow(row);
            continue;
        }
        for (int c = 0; c < visibleColumns(); ++c) {
            if (want[c] == have[c]) continue;
            // With the cursor at column 5, a change at 8 rewrites 5 to 7, while a change at 9 gets
            // a position sequence. The rewritten cells already match, since the scan has passed
            // them.
            if (terminalRow_ == row && terminalColumn_ >= 0 && terminalColumn_ < c &&
                c - terminalColumn_ <= 3) {
                // A short gap costs less rewritten than skipped with a position.
                for (int g = terminalColumn_; g < c; ++g) emitCell(row, g, want[g]);
            } else if (terminalRow_ != row || terminalColumn_ != c) {
                position(row, c);
            }
            emitCell(row, c, want[c]);
        }
    }
    // Must be reset here, or renderCursor and later scrolls could not hide the cursor.
    typing_ = false;
}

void Ecma48Renderer::renderCursor(const BiosScreen& screen) {
    const uint16_t shape = screen.shape();
    const bool visible = !(shape & 0x2000);
    // Hidden or not, the terminal's cursor waits at the display's, where the
    // kernel echoes a line typed at standard input.
    const BiosCursor cur = screen.cursor(screen.page());
    // Clamped because the screen may be larger than the terminal.
    const int row = cur.row < terminalRows_ ? cur.row : terminalRows_ - 1;
    const int column = cur.column < terminalColumns_ ? cur.column : terminalColumns_ - 1;
    if (!visible) {
        hideForOutput();
        if (terminalRow_ != row || terminalColumn_ != column) position(row, column);
        return;
    }
    if (terminalRow_ != row || terminalColumn_ != column) position(row, column);
    // Equal start and end scan lines mean a one-line cursor, drawn as an underline: 0x0707 gives 3
    // and 0x0007 gives 1, unless the value is startShape, which is tested first.
    const int wanted =
        shape == BiosScreen::startShape ? 0 : ((shape >> 8) == (shape & 0xFF) ? 3 : 1);
    if (terminalShape_ != wanted) {
        out_ += "\x1b[" + std::to_string(wanted) + " q";
        terminalShape_ = wanted;
    }
    if (!terminalCursorVisible_) {
        out_ += "\x1b[?25h";
        terminalCursorVisible_ = true;
    }
}

void Ecma48Renderer::forgetCells() {
    // Makes scrolled do nothing and the next renderCells clear the terminal before drawing.
    // Attribute, visibility and shape stay remembered.
    screenKnown_ = false;
    terminalRow_ = terminalColumn_ = -1;
}

void Ecma48Renderer::forgetAll() {
    forgetCells();
    terminalAttribute_ = -1;
    // Assuming a visible cursor makes the next hideForOutput really send its sequence;
    // renderCursor then shows the cursor again if the screen wants it.
    terminalCursorVisible_ = true;
    terminalShape_ = -1;
}

Written Ecma48Renderer::send() {
    if (out_.empty()) return Written{};
    const Written w = writeAll(fd_, out_.data(), out_.size());
    // Emptied whatever the write's result, so the same bytes are not sent twice.
    out_.clear();
    return w;
}

std::string Ecma48Renderer::leaveSequence() const {
    // The last screen row is treated as the bar and left out of the search for text below. It is
    // erased only if it is visible and not blank.
    const int barRow = rows_ - 1;
    std::string leave = "\x1b[m";
    if (barRow < visibleRows() && !rowBlank(barRow))
        leave += "\x1b[" + std::to_string(barRow + 1) + "H\x1b[2K";
    int below = 0;
    for (int row = 0; row < barRow && row < visibleRows(); ++row)
        if (!rowBlank(row)) below = row + 1;
    // Text in rows 0 to 4 puts the cursor on row index 5, sent as 6. If text reaches the last
    // visible row, the cursor stays on that row.
    if (below >= visibleRows()) below = visibleRows() - 1;
    leave += "\x1b[" + std::to_string(below + 1) + "H";
    return leave;
}

}  // namespace kestrin::posix
