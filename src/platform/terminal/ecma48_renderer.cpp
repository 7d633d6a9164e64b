#include "platform/terminal/ecma48_renderer.h"

#include <cstring>
#include <type_traits>

#include "platform/terminal/cp437.h"

namespace kestrin::terminal {

namespace {

constexpr char altSendsEscape[] = "\x1b[?1036s\x1b[?1036h";
constexpr ScreenCell blank{};
// The longest shift tried for a row's tail: longer ones are edits no key makes.
constexpr int maxShift = 16;

// The CGA's colour order (blue, green, red) is ECMA-48's reversed.
int ansiColour(int cga) {
    return ((cga & 1) << 2) | (cga & 2) | ((cga & 4) >> 2);
}

// Runs of cells compared as the bytes they are: in the size-optimised build
// the defaulted comparison is a call per cell, and the first frame and
// every leave sequence look at each cell of the screen.
static_assert(std::has_unique_object_representations_v<ScreenCell>);
bool sameCells(const ScreenCell* a, const ScreenCell* b, int n) {
    return n <= 0 || std::memcmp(a, b, std::size_t(n) * sizeof *a) == 0;
}
// Against a row of blanks, likewise: after the clear the first frame asks
// this of every row. No row is wider than a column count holds.
bool blankCells(const ScreenCell* cells, int n) {
    static constexpr ScreenCell blanks[256]{};
    return sameCells(cells, blanks, n);
}

// CSI n final, the count left out where it is 1.
void countedSequence(std::string& out, int n, char final) {
    out += "\x1b[";
    if (n != 1) out += std::to_string(n);
    out += final;
}

}  // namespace

Ecma48Renderer::Ecma48Renderer(bool connected, uint8_t columns, uint8_t rows, int terminalColumns,
                               int terminalRows, bool utf8)
    : connected_(connected),
      columns_(columns),
      rows_(rows),
      terminalColumns_(terminalColumns),
      terminalRows_(terminalRows),
      utf8_(utf8),
      screen_(std::size_t(columns) * rows, ScreenCell{}) {
    setUp();  // goes out with the first drawing
}

void Ecma48Renderer::setUp() {
    if (!connected_) return;
    out_ += altSendsEscape;
    unsentSetUp_ = true;
}

void Ecma48Renderer::setTerminalSize(int columns, int rows) {
    terminalColumns_ = columns;
    terminalRows_ = rows;
}

bool Ecma48Renderer::rowBlank(int row) const {
    return blankCells(&shown(row, 0), visibleColumns());
}

void Ecma48Renderer::blankRow(int row) {
    for (int c = 0; c < columns_; ++c) shown(row, c) = blank;
}

// ---- the bytes of one step ---------------------------------------------------

void Ecma48Renderer::appendGlyph(std::string& out, uint8_t character) const {
    if (utf8_) {
        char glyph[3];
        out.append(glyph, cp437Utf8(character, glyph));
    } else {
        out += cp437Ascii(character);
    }
}

void Ecma48Renderer::setAttribute(std::string& out, Pen& pen, int attribute) {
    if (pen.attribute == attribute) return;
    pen.attribute = attribute;
    if (attribute == 7) {
        out += "\x1b[m";
        return;
    }
    out += "\x1b[0";
    if (attribute & 0x08) out += ";1";
    if (attribute & 0x80) out += ";5";
    out += ";3" + std::to_string(ansiColour(attribute & 7));
    out += ";4" + std::to_string(ansiColour((attribute >> 4) & 7)) + "m";
}

void Ecma48Renderer::putCell(std::string& out, Pen& pen, int column, const ScreenCell& cell) const {
    setAttribute(out, pen, cell.attribute);
    appendGlyph(out, cell.character);
    // After the terminal's last column its cursor may stand anywhere.
    if (column + 1 >= terminalColumns_) {
        pen.row = pen.column = -1;
    } else {
        pen.column = column + 1;
    }
}

// Along the pen's row to column: back by BS or CSI D; forward by CSI C or by
// writing again the cells the terminal shows there, whichever is shorter.
void Ecma48Renderer::horizontal(std::string& out, Pen& pen, int column,
                                const ScreenCell* cells) const {
    const int n = column - pen.column;
    if (n < 0) {
        if (-n <= 3)
            out.append(std::size_t(-n), '\b');
        else
            countedSequence(out, -n, 'D');
    } else if (n > 0) {
        std::string jump;
        countedSequence(jump, n, 'C');
        std::string again;
        Pen written = pen;
        for (int c = pen.column; c < column && again.size() < jump.size(); ++c)
            putCell(again, written, c, cells[c]);
        if (again.size() < jump.size()) {
            out += again;
            pen.attribute = written.attribute;
        } else {
            out += jump;
        }
    }
    pen.column = column;
}

// The shortest way from the pen to row and column (cells: that row as the
// terminal shows it): absolute, or relative from the pen, or from the start
// of its row.
void Ecma48Renderer::moveTo(std::string& out, Pen& pen, int row, int column,
                            const ScreenCell* cells) const {
    if (pen.row == row && pen.column == column) return;
    // Along the row by a byte or two (a gap between words written again):
    // nothing else is as short, a return being a byte before any move and a
    // position six at least.
    if (pen.row == row && pen.column >= 0 && column > pen.column) {
        std::string along;
        Pen p = pen;
        horizontal(along, p, column, cells);
        if (along.size() <= 2) {
            out += along;
            pen = p;
            return;
        }
    }
    std::string best = "\x1b[";
    if (row != 0 || column != 0) best += std::to_string(row + 1);
    if (column != 0) {
        best += ';';
        best += std::to_string(column + 1);
    }
    best += 'H';
    Pen bestPen{row, column, pen.attribute};
    auto vertical = [&](std::string& s, int from, bool lineFeeds) {
        const int n = row - from;
        // A line feed also returns the carriage where the terminal adds one:
        // only from column 0 does it land in the same place either way.
        if (n > 0 && lineFeeds && n <= 3)
            s.append(std::size_t(n), '\n');
        else if (n > 0)
            countedSequence(s, n, 'B');
        else if (n < 0)
            countedSequence(s, -n, 'A');
    };
    auto consider = [&](std::string s, Pen p) {
        p.row = row;
        horizontal(s, p, column, cells);
        if (s.size() < best.size()) {
            best = std::move(s);
            bestPen = p;
        }
    };
    if (pen.row >= 0 && pen.column >= 0) {
        std::string s;
        vertical(s, pen.row, pen.column == 0);
        consider(std::move(s), pen);
        if (carriageReturn_ && pen.column != 0) {
            std::string r = "\r";
            vertical(r, pen.row, true);
            Pen p = pen;
            p.column = 0;
            consider(std::move(r), p);
        }
    }
    out += best;
    pen = bestPen;
}

// The row's cells that differ written where they differ, a blank tail
// erased at once when eraseTail.
void Ecma48Renderer::updateRow(Draft& d, int row, const ScreenCell* want, bool eraseTail) const {
    const int width = visibleColumns();
    int tail = width;
    while (tail > 0 && want[tail - 1] == blank) --tail;
    for (int c = 0; c < width; ++c) {
        if (d.line[std::size_t(c)] == want[c]) continue;
        moveTo(d.out, d.pen, row, c, d.line.data());
        if (eraseTail && c >= tail) {
            setAttribute(d.out, d.pen, 7);
            d.out += "\x1b[K";
            for (int e = c; e < width; ++e) d.line[std::size_t(e)] = blank;
            return;
        }
        putCell(d.out, d.pen, c, want[c]);
        d.line[std::size_t(c)] = want[c];
    }
}

// The cheapest of: the differing cells written; the same with the blank
// tail erased; the tail shifted left or right from the first difference
// (delete or insert characters), and then either of those.
Ecma48Renderer::Draft Ecma48Renderer::bestRow(int row, const ScreenCell* want) const {
    const int width = visibleColumns();
    Draft start{std::string(), pen_,
                std::vector<ScreenCell>(&shown(row, 0), &shown(row, 0) + width)};
    int first = 0, last = width - 1;
    while (first < width && start.line[std::size_t(first)] == want[first]) ++first;
    while (last > first && start.line[std::size_t(last)] == want[last]) --last;

    int tail = width;
    while (tail > 0 && want[tail - 1] == blank) --tail;

    Draft best;
    bool have = false;
    auto finish = [&](const Draft& from) {
        // The erase comes into play only where the terminal shows something
        // beyond the wanted text; elsewhere it would make the same bytes.
        const bool erasable = !blankCells(from.line.data() + tail, width - tail);
        for (bool eraseTail : {false, true}) {
            if (eraseTail && !erasable) break;
            Draft d = from;
            updateRow(d, row, want, eraseTail);
            if (!have || d.out.size() < best.out.size()) {
                best = std::move(d);
                have = true;
            }
        }
    };
    finish(start);
    const auto& line = start.line;
    // A shift that leaves the row's cells as they were (a blank tail shifted
    // by blanks, as on a row the clear has just blanked) costs its own bytes
    // on top of the same drawing: it can never be the shortest.
    const bool blankFromFirst = blankCells(line.data() + first, width - first);
    auto shiftChanges = [&](int n, bool insert) {
        if (blankFromFirst) return false;
        for (int c = first; c < width; ++c) {
            const int from = insert ? c - n : c + n;
            const ScreenCell& after =
                from >= first && from < width ? line[std::size_t(from)] : blank;
            if (!(after == line[std::size_t(c)])) return true;
        }
        return false;
    };
    for (int n = 1; n <= maxShift && n <= last - first + 1 && first + n < width; ++n) {
        // Worth trying only where the shift lines up the first cell at least.
        if (line[std::size_t(first + n)] == want[first] && shiftChanges(n, false)) {
            Draft d = start;
            moveTo(d.out, d.pen, row, first, d.line.data());
            setAttribute(d.out, d.pen, 7);
            countedSequence(d.out, n, 'P');
            d.line.erase(d.line.begin() + first, d.line.begin() + first + n);
            d.line.insert(d.line.end(), std::size_t(n), blank);
            finish(d);
        }
        // Cells pushed beyond the screen's width must leave the terminal's
        // row too, or be blanks.
        bool pushedOff = width == terminalColumns_;
        if (!pushedOff) {
            pushedOff = true;
            for (int c = width - n; c < width; ++c)
                pushedOff = pushedOff && line[std::size_t(c)] == blank;
        }
        if (pushedOff && want[first + n] == line[std::size_t(first)] && shiftChanges(n, true)) {
            Draft d = start;
            moveTo(d.out, d.pen, row, first, d.line.data());
            setAttribute(d.out, d.pen, 7);
            countedSequence(d.out, n, '@');
            d.line.insert(d.line.begin() + first, std::size_t(n), blank);
            d.line.resize(std::size_t(width));
            finish(d);
        }
    }
    return best;
}

void Ecma48Renderer::move(int row, int column) {
    moveTo(out_, pen_, row, column, &shown(row, 0));
}

// ---- the steps -----------------------------------------------------------------

// The same step on the terminal, when the whole width moves and what the
// terminal shows is known; otherwise the next render redraws the cells.
void Ecma48Renderer::scrolled(const ScrollStep& step) {
    if (step.lines == 0 || !screenKnown_ || !step.wholeWidth) return;
    const int top = step.top, n = step.lines;
    const int visibleBottom = step.bottom < terminalRows_ ? step.bottom : terminalRows_ - 1;
    if (top > visibleBottom) return;
    if (n == step.bottom - top + 1) {
        if (top == 0 && step.bottom == rows_ - 1) {
            setAttribute(out_, pen_, 7);
            out_ += "\x1b[2J";
            for (int row = 0; row < rows_; ++row) blankRow(row);
        } else {
            for (int row = top; row <= visibleBottom; ++row) {
                if (rowBlank(row)) continue;
                move(row, 0);
                setAttribute(out_, pen_, 7);
                out_ += "\x1b[2K";
                blankRow(row);
            }
        }
        return;
    }
    // A region needs two rows; one row left to show is drawn instead.
    if (top == visibleBottom) return;
    setAttribute(out_, pen_, 7);
    out_ += "\x1b[" + std::to_string(top + 1) + ";" + std::to_string(visibleBottom + 1) + "r";
    pen_.row = pen_.column = 0;  // setting the margins puts the cursor home
    move(visibleBottom, 0);
    for (int i = 0; i < n; ++i)
        out_ +=
            "\x1b"
            "D";
    out_ += "\x1b[r";
    pen_.row = pen_.column = 0;
    for (int row = top; row <= visibleBottom; ++row) {
        if (row + n <= visibleBottom) {
            for (int c = 0; c < columns_; ++c) shown(row, c) = shown(row + n, c);
        } else {
            blankRow(row);
        }
    }
}

void Ecma48Renderer::renderCells(const BiosScreen& screen) {
    // A cursor that is to be hidden goes before the drawing, not after it.
    if ((screen.shape() & 0x2000) && cursorVisible_ != 0) {
        out_ += "\x1b[?25l";
        cursorVisible_ = 0;
    }
    if (!screenKnown_) {
        setAttribute(out_, pen_, 7);
        out_ += "\x1b[2J";
        for (auto& c : screen_) c = blank;
        screenKnown_ = true;
    }
    const int width = visibleColumns();
    for (int row = 0; row < visibleRows(); ++row) {
        const ScreenCell* want = screen.row(row);
        ScreenCell* have = &shown(row, 0);
        if (sameCells(have, want, width)) continue;
        Draft d = bestRow(row, want);
        out_ += d.out;
        pen_ = d.pen;
        for (int k = 0; k < width; ++k) have[k] = d.line[std::size_t(k)];
    }
}

void Ecma48Renderer::renderCursor(const BiosScreen& screen) {
    const uint16_t shape = screen.shape();
    const bool visible = !(shape & 0x2000);
    // Hidden or not, the terminal's cursor waits at the display's, where the
    // kernel echoes a line typed at standard input.
    const BiosCursor cur = screen.cursor(screen.page());
    const int row = cur.row < terminalRows_ ? cur.row : terminalRows_ - 1;
    const int column = cur.column < terminalColumns_ ? cur.column : terminalColumns_ - 1;
    if (!visible) {
        if (cursorVisible_ != 0) out_ += "\x1b[?25l";
        cursorVisible_ = 0;
        move(row, column);
        return;
    }
    move(row, column);
    const int wanted =
        shape == BiosScreen::startShape ? 0 : ((shape >> 8) == (shape & 0xFF) ? 3 : 1);
    if (terminalShape_ != wanted) {
        out_ += "\x1b[" + std::to_string(wanted == 0 ? userShape_ : wanted) + " q";
        terminalShape_ = wanted;
    }
    if (cursorVisible_ != 1) out_ += "\x1b[?25h";
    cursorVisible_ = 1;
}

void Ecma48Renderer::forgetCells() {
    screenKnown_ = false;
    pen_.row = pen_.column = -1;
    pen_.attribute = takenAttribute_;
    const bool setUpToo = unsentSetUp_;
    const int beeps = unsentBeeps_;
    discard();
    if (setUpToo) setUp();
    for (int i = 0; i < beeps; ++i) beep();
}

void Ecma48Renderer::forgetAll() {
    forgetCells();
    pen_ = Pen{};
}

void Ecma48Renderer::discard() {
    out_.clear();
    unsentSetUp_ = false;
    unsentBeeps_ = 0;
}

std::string Ecma48Renderer::takeOutput() {
    std::string taken;
    taken.swap(out_);
    takenAttribute_ = pen_.attribute;
    unsentSetUp_ = false;
    unsentBeeps_ = 0;
    return taken;
}

std::string Ecma48Renderer::leaveSequence() const {
    const int barRow = rows_ - 1;
    std::string leave = "\x1b[m";
    if (barRow < visibleRows() && !rowBlank(barRow))
        leave += "\x1b[" + std::to_string(barRow + 1) + "H\x1b[2K";
    int below = 0;
    for (int row = 0; row < barRow && row < visibleRows(); ++row)
        if (!rowBlank(row)) below = row + 1;
    if (below >= visibleRows()) below = visibleRows() - 1;
    leave += "\x1b[" + std::to_string(below + 1) + "H";
    // The cursor as the user had it: shown, in the user's own shape.
    leave += "\x1b[?25h";
    if (terminalShape_ != 0) leave += "\x1b[" + std::to_string(userShape_) + " q";
    return leave;
}

}  // namespace kestrin::terminal
