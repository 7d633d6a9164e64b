#include "platform/posix/posix_display.h"

#include <errno.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "platform/posix/cp437.h"
#include "platform/posix/posix_signals.h"
#include "platform/posix/posix_stdio.h"
#include "platform/posix/posix_tty.h"
#include "platform/posix/posix_write.h"

namespace kestrin::posix {

namespace {

constexpr char restoreSequence[] = "\x1b[?25h\x1b[0 q\x1b[?1036l";
constexpr char altSendsEscape[] = "\x1b[?1036h";

// The CGA's colour order (blue, green, red) is ECMA-48's reversed.
int ansiColour(int cga) { return ((cga & 1) << 2) | (cga & 2) | ((cga & 4) >> 2); }

bool containsUtf8(const char* s) {
    for (const char* p = s; *p; ++p) {
        if ((p[0] == 'u' || p[0] == 'U') && (p[1] == 't' || p[1] == 'T') && (p[2] == 'f' || p[2] == 'F')) {
            const char* q = p + 3;
            if (*q == '-') ++q;
            if (q[0] == '8') return true;
        }
    }
    return false;
}

}  // namespace

PosixDisplay::PosixDisplay() {
    int columns = 80, rows = 25;
    if (PosixTty::open()) {
        fd_ = PosixTty::outputFd();
        onTerminal_ = true;
        winsize ws{};
        if (::ioctl(fd_, TIOCGWINSZ, &ws) == 0) {
            if (ws.ws_col) columns = ws.ws_col;
            if (ws.ws_row) rows = ws.ws_row;
        }
        PosixTty::setRestoreSequence(restoreSequence, sizeof restoreSequence - 1);
        // Keys are read one at a time, unechoed, from the start: keys typed
        // ahead of the prompt survive (TCSANOW) and are not shown twice.
        PosixTty::enterRaw();
    }
    utf8_ = utf8Locale(std::getenv("LC_ALL"), std::getenv("LC_CTYPE"), std::getenv("LANG"));
    init(columns, rows);
}

PosixDisplay::PosixDisplay(int fd, int terminalColumns, int terminalRows, bool utf8) : fd_(fd), utf8_(utf8) {
    init(terminalColumns, terminalRows);
}

void PosixDisplay::init(int terminalColumns, int terminalRows) {
    terminalColumns_ = terminalColumns;
    terminalRows_ = terminalRows;
    displaySize(terminalColumns, terminalRows, columns_, rows_);
    mode_ = columns_ == 40 ? 1 : 3;
    memory_.assign(size_t(pageSize()) / 2 * pageCount, Cell{});
    screen_.assign(size_t(columns_) * rows_, Cell{});
    for (auto& c : cursors_) c = BiosCursor{0, 0, userShape};
    if (fd_ >= 0) out_ = altSendsEscape;  // goes out with the first present
}

void PosixDisplay::displaySize(int terminalColumns, int terminalRows, uint8_t& columns, uint8_t& rows) {
    columns = terminalColumns >= 80 ? 80 : 40;
    if (terminalRows >= 50) rows = 50;
    else if (terminalRows >= 43) rows = 43;
    else if (terminalRows >= 25) rows = 25;
    else rows = static_cast<uint8_t>(terminalRows < 2 ? 2 : terminalRows);  // a window and a bar row at least
}

bool PosixDisplay::utf8Locale(const char* lcAll, const char* lcCtype, const char* lang) {
    for (const char* v : {lcAll, lcCtype, lang})
        if (v && *v) return containsUtf8(v);
    return false;
}

uint16_t PosixDisplay::pageSize() const {
    unsigned bytes = unsigned(columns_) * rows_ * 2;
    return static_cast<uint16_t>((bytes + 0xFF) & ~0xFFu);
}

PosixDisplay::Cell& PosixDisplay::at(int page, int row, int column) {
    return memory_[size_t(page) * (pageSize() / 2) + size_t(row) * columns_ + size_t(column)];
}
const PosixDisplay::Cell& PosixDisplay::at(int page, int row, int column) const {
    return memory_[size_t(page) * (pageSize() / 2) + size_t(row) * columns_ + size_t(column)];
}

uint8_t PosixDisplay::character(int row, int column) const { return at(page_, row - 1, column - 1).character; }

void PosixDisplay::touched(int page) {
    if (page != page_) return;
    dirty_ = true;
    if (fd_ >= 0) drawn_ = true;
}

// ---- the BIOS's view -------------------------------------------------------

VideoMode PosixDisplay::getMode() { return VideoMode{mode_, columns_, page_}; }
uint8_t PosixDisplay::fontRows() { return rows_; }
BiosCursor PosixDisplay::getCursor(uint8_t page) {
    BiosCursor c = cursors_[page % pageCount];
    c.shape = shape_;
    return c;
}
Adapter PosixDisplay::adapter() { return Adapter::Vga; }

// The terminal's size is not the program's to change: a mode set clears the
// display and keeps its size.
void PosixDisplay::setMode(uint8_t) {
    page_ = 0;
    for (auto& c : cursors_) c.row = c.column = 0;
    scrollUp(0, 7, 0, 0, static_cast<uint8_t>(rows_ - 1), static_cast<uint8_t>(columns_ - 1));
    for (auto& c : memory_) c = Cell{};
}

void PosixDisplay::scrollUp(uint8_t lines, uint8_t attribute, uint8_t top, uint8_t left, uint8_t bottom,
                            uint8_t right) {
    int b = bottom >= rows_ ? rows_ - 1 : bottom;
    int r = right >= columns_ ? columns_ - 1 : right;
    if (top > b || left > r) return;
    const int height = b - top + 1;
    const int n = lines == 0 || lines > height ? height : lines;
    for (int row = top; row <= b; ++row)
        for (int c = left; c <= r; ++c)
            at(page_, row, c) = row + n <= b ? at(page_, row + n, c) : Cell{' ', attribute};
    touched(page_);

    // The same step on the terminal, when the whole width moves and what the
    // terminal shows is known; otherwise the next present redraws the cells.
    if (!live() || !screenKnown_ || left != 0 || r != columns_ - 1) return;
    const int visibleBottom = b < terminalRows_ ? b : terminalRows_ - 1;
    if (top > visibleBottom) return;
    const int visibleColumns = columns_ < terminalColumns_ ? columns_ : terminalColumns_;
    auto blankRow = [&](int row) {
        for (int c = 0; c < columns_; ++c) screen_[size_t(row) * columns_ + c] = Cell{};
    };
    auto rowBlank = [&](int row) {
        for (int c = 0; c < visibleColumns; ++c)
            if (!(screen_[size_t(row) * columns_ + c] == Cell{})) return false;
        return true;
    };
    if (n == height) {
        if (top == 0 && b == rows_ - 1) {
            hideForOutput();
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
    out_ += "\x1b[" + std::to_string(top + 1) + ";" + std::to_string(visibleBottom + 1) + "r";
    out_ += "\x1b[" + std::to_string(visibleBottom + 1) + ";1H";
    for (int i = 0; i < n; ++i) out_ += "\x1b" "D";
    out_ += "\x1b[r";  // also puts the cursor home
    terminalRow_ = terminalColumn_ = 0;
    for (int row = top; row <= visibleBottom; ++row) {
        if (row + n <= visibleBottom) {
            for (int c = 0; c < columns_; ++c)
                screen_[size_t(row) * columns_ + c] = screen_[size_t(row + n) * columns_ + c];
        } else {
            blankRow(row);
        }
    }
}

void PosixDisplay::setCursorPosition(uint8_t page, uint8_t row, uint8_t column) {
    BiosCursor& c = cursors_[page % pageCount];
    c.row = row < rows_ ? row : static_cast<uint8_t>(rows_ - 1);
    c.column = column < columns_ ? column : static_cast<uint8_t>(columns_ - 1);
}
void PosixDisplay::setBiosCursor(uint8_t page, uint8_t row, uint8_t column) { setCursorPosition(page, row, column); }
void PosixDisplay::setCursorShape(uint16_t shape) { shape_ = shape; }

void PosixDisplay::writeCharAttr(uint8_t page, uint8_t character, uint8_t attribute, uint16_t count) {
    const int pg = page % pageCount;
    int row = cursors_[pg].row, column = cursors_[pg].column;
    for (uint16_t i = 0; i < count && row < rows_; ++i) {
        at(pg, row, column) = Cell{character, attribute};
        if (++column == columns_) column = 0, ++row;
    }
    touched(pg);
}

void PosixDisplay::selectPage(uint8_t page) {
    if (page % pageCount == page_) return;
    page_ = page % pageCount;
    touched(page_);
}

uint16_t PosixDisplay::pageOffset() { return static_cast<uint16_t>(page_ * pageSize()); }

void PosixDisplay::storeCell(uint16_t offset, uint8_t character, uint8_t attribute) {
    const size_t i = offset / 2;
    if (i >= memory_.size()) return;
    memory_[i] = Cell{character, attribute};
    touched(static_cast<int>(i / (pageSize() / 2)));
}

uint8_t PosixDisplay::retraceStatus() { return 0x09; }

// ---- the console device ----------------------------------------------------

void PosixDisplay::lineFeed() {
    BiosCursor& cur = cursors_[page_];
    if (cur.row + 2 < rows_) {
        ++cur.row;
    } else if (cur.row + 2 == rows_) {
        scrollUp(1, 7, 0, 0, static_cast<uint8_t>(rows_ - 2), static_cast<uint8_t>(columns_ - 1));
    } else {
        scrollUp(1, 7, 0, 0, static_cast<uint8_t>(rows_ - 1), static_cast<uint8_t>(columns_ - 1));
    }
}

void PosixDisplay::teletype(const uint8_t* bytes, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
        BiosCursor& cur = cursors_[page_];
        switch (bytes[i]) {
        case 7: out_ += '\a'; continue;
        case 8: if (cur.column > 0) --cur.column; continue;
        case 10: lineFeed(); continue;
        case 13: cur.column = 0; continue;
        default: break;
        }
        at(page_, cur.row, cur.column).character = bytes[i];
        touched(page_);
        if (++cur.column >= columns_) {
            cur.column = 0;
            lineFeed();
        }
    }
}

// ---- sending ----------------------------------------------------------------

void PosixDisplay::hideForOutput() {
    if (!terminalCursorVisible_ || typing_) return;
    out_ += "\x1b[?25l";
    terminalCursorVisible_ = false;
}

void PosixDisplay::position(int row, int column) {
    out_ += "\x1b[";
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

void PosixDisplay::setAttribute(uint8_t attribute) {
    if (terminalAttribute_ == attribute) return;
    terminalAttribute_ = attribute;
    if (attribute == 7) {
        out_ += "\x1b[m";
        return;
    }
    out_ += "\x1b[0";
    if (attribute & 0x08) out_ += ";1";
    if (attribute & 0x80) out_ += ";5";
    out_ += ";3" + std::to_string(ansiColour(attribute & 7));
    out_ += ";4" + std::to_string(ansiColour((attribute >> 4) & 7)) + "m";
}

void PosixDisplay::emitCell(int row, int column, const Cell& cell) {
    setAttribute(cell.attribute);
    if (utf8_) {
        char glyph[3];
        out_.append(glyph, cp437Utf8(cell.character, glyph));
    } else {
        out_ += cp437Ascii(cell.character);
    }
    screen_[size_t(row) * columns_ + column] = cell;
    // After the terminal's last column its cursor may stand anywhere.
    if (column + 1 >= terminalColumns_) {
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
bool PosixDisplay::typingAtCursor() const {
    if (!screenKnown_ || !terminalCursorVisible_ || (shape_ & 0x2000)) return false;
    if (terminalRow_ < 0 || terminalColumn_ < 0 || terminalRow_ >= rows_) return false;
    const int visibleRows = rows_ < terminalRows_ ? rows_ : terminalRows_;
    const int visibleColumns = columns_ < terminalColumns_ ? columns_ : terminalColumns_;
    int changed = 0;
    for (int row = 0; row < visibleRows; ++row) {
        const Cell* have = &screen_[size_t(row) * columns_];
        const Cell* want = &at(page_, row, 0);
        for (int c = 0; c < visibleColumns; ++c) {
            if (want[c] == have[c]) continue;
            if (row != terminalRow_ || c < terminalColumn_) return false;
            if (changed++ == 0 && c != terminalColumn_) return false;
        }
    }
    return true;
}

void PosixDisplay::renderCells() {
    dirty_ = false;
    if (!screenKnown_) {
        hideForOutput();
        setAttribute(7);
        out_ += "\x1b[H\x1b[2J";
        for (auto& c : screen_) c = Cell{};
        screenKnown_ = true;
        terminalRow_ = terminalColumn_ = 0;
    }
    const int visibleRows = rows_ < terminalRows_ ? rows_ : terminalRows_;
    const int visibleColumns = columns_ < terminalColumns_ ? columns_ : terminalColumns_;
    for (int row = 0; row < visibleRows; ++row) {
        Cell* have = &screen_[size_t(row) * columns_];
        const Cell* want = &at(page_, row, 0);
        int differing = 0;
        bool wantBlank = true;
        for (int c = 0; c < visibleColumns; ++c) {
            if (!(want[c] == have[c])) ++differing;
            if (!(want[c] == Cell{})) wantBlank = false;
        }
        if (differing == 0) continue;
        hideForOutput();
        if (wantBlank && differing > 4) {
            setAttribute(7);
            position(row, 0);
            out_ += "\x1b[2K";
            for (int c = 0; c < columns_; ++c) have[c] = Cell{};
            continue;
        }
        for (int c = 0; c < visibleColumns; ++c) {
            if (want[c] == have[c]) continue;
            if (terminalRow_ == row && terminalColumn_ >= 0 && terminalColumn_ < c && c - terminalColumn_ <= 3) {
                // A short gap costs less rewritten than skipped with a position.
                for (int g = terminalColumn_; g < c; ++g) emitCell(row, g, want[g]);
            } else if (terminalRow_ != row || terminalColumn_ != c) {
                position(row, c);
            }
            emitCell(row, c, want[c]);
        }
    }
}

void PosixDisplay::renderCursor() {
    const bool visible = !(shape_ & 0x2000);
    if (!drawn_) return;  // the terminal's cursor is still the user's, where the user left it
    // Hidden or not, the terminal's cursor waits at the display's, where the
    // kernel echoes a line typed at standard input.
    const BiosCursor& cur = cursors_[page_];
    int row = cur.row < terminalRows_ ? cur.row : terminalRows_ - 1;
    int column = cur.column < terminalColumns_ ? cur.column : terminalColumns_ - 1;
    if (!visible) {
        hideForOutput();
        if (terminalRow_ != row || terminalColumn_ != column) position(row, column);
        return;
    }
    if (terminalRow_ != row || terminalColumn_ != column) position(row, column);
    const int wanted = shape_ == userShape ? 0 : ((shape_ >> 8) == (shape_ & 0xFF) ? 3 : 1);
    if (terminalShape_ != wanted) {
        out_ += "\x1b[" + std::to_string(wanted) + " q";
        terminalShape_ = wanted;
    }
    if (!terminalCursorVisible_) {
        out_ += "\x1b[?25h";
        terminalCursorVisible_ = true;
    }
}

void PosixDisplay::forgetTerminal() {
    screenKnown_ = false;
    terminalRow_ = terminalColumn_ = -1;
}

void PosixDisplay::readTerminalSize() {
    winsize ws{};
    if (fd_ >= 0 && ::ioctl(fd_, TIOCGWINSZ, &ws) == 0 && ws.ws_col && ws.ws_row) {
        terminalColumns_ = ws.ws_col;
        terminalRows_ = ws.ws_row;
    }
}

void PosixDisplay::present() {
    PosixStdout::flush();  // what went to standard output comes before what is drawn
    if (setupLost) {
        // A stop gave the terminal back to the user as it was before the
        // program started: send again what the start sent.
        setupLost = 0;
        if (fd_ >= 0) out_ += altSendsEscape;
    }
    if (redrawRequested) {
        redrawRequested = 0;
        readTerminalSize();
        // After a resize or a return from the background the terminal
        // shows something else: draw it all again from the shadow.
        if (drawn_) drawAllAgain();
    }
    if (fd_ < 0) {
        out_.clear();
        dirty_ = false;
        return;
    }
    const bool rendered = dirty_ && drawn_;
    if (rendered) {
        typing_ = typingAtCursor();
        renderCells();
        typing_ = false;
    }
    renderCursor();
    // A background job draws nothing: it waits, stopped, until it is brought
    // back. Where the stop is discarded, the shadow is drawn whole later.
    if (!out_.empty() && onTerminal_ && !PosixTty::awaitForeground()) {
        out_.clear();
        drawAllAgain();
        return;
    }
    flushOut();
    if (rendered && onTerminal_) prepareLeave();
}

void PosixDisplay::drawAllAgain() {
    screenKnown_ = false;
    dirty_ = true;
    terminalRow_ = terminalColumn_ = terminalAttribute_ = -1;
    terminalCursorVisible_ = true;
    terminalShape_ = -1;
}

// The way a stop or an ending signal leaves the screen, prepared while it is
// safe to build it: attributes back to normal, the function-key row blanked
// when it shows anything, the cursor at column 1 of the row below the last
// row of text (the row of the function keys at the lowest).
void PosixDisplay::prepareLeave() {
    const int visibleRows = rows_ < terminalRows_ ? rows_ : terminalRows_;
    const int visibleColumns = columns_ < terminalColumns_ ? columns_ : terminalColumns_;
    auto blank = [&](int row) {
        for (int c = 0; c < visibleColumns; ++c)
            if (!(screen_[size_t(row) * columns_ + c] == Cell{})) return false;
        return true;
    };
    const int barRow = rows_ - 1;
    std::string leave = "\x1b[m";
    if (barRow < visibleRows && !blank(barRow)) leave += "\x1b[" + std::to_string(barRow + 1) + "H\x1b[2K";
    int below = 0;
    for (int row = 0; row < barRow && row < visibleRows; ++row)
        if (!blank(row)) below = row + 1;
    if (below >= visibleRows) below = visibleRows - 1;
    leave += "\x1b[" + std::to_string(below + 1) + "H";
    PosixTty::setLeaveSequence(leave.data(), leave.size());
}

void PosixDisplay::flushOut() {
    if (out_.empty()) return;
    const Written w = writeAll(fd_, out_.data(), out_.size());
    writeCalls += w.calls;
    bytesSent += w.count;
    out_.clear();
}

}  // namespace kestrin::posix
