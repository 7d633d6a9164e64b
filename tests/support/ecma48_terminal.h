#pragma once
// A small ECMA-48 terminal for the renderer's tests: it takes exactly the
// sequences the renderer may send and keeps the cells, the attributes, the
// cursor and the modes they make, and records the first byte it cannot
// take as a fault. It is stricter than any real terminal where they differ:
// after a character in the last column its cursor stands nowhere (one
// terminal has it still on that column, another already on the next row),
// so that anything but an absolute position then is a fault; an erase,
// shift or scroll made while an attribute other than the normal one is set
// leaves cells that match no screen cell (terminals differ in which colour
// such blanks take); a line feed may or may not return the carriage, as the
// kernel's output processing decides.
//
// It can be made to answer the questions a program asks of a terminal
// (DA1, DECRQM of mode 1036, DECRQSS of the cursor style: answering(true)),
// or to answer none, as some terminals do; it keeps mode 1036's saved value
// (XTSAVE, XTRESTORE) either way. The answers wait in replies().

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace kestrin::test {

class Ecma48Terminal {
public:
    struct Cell {
        std::string glyph = " ";
        int attribute = 7;  // as a PC attribute byte; -1: blank of a colour no PC blank has
        bool operator==(const Cell&) const = default;
    };

    Ecma48Terminal(int columns, int rows, bool lineFeedReturns)
        : columns_(columns), rows_(rows), lineFeedReturns_(lineFeedReturns) {
        cells_.assign(std::size_t(columns) * std::size_t(rows), Cell{});
        bottom_ = rows - 1;
    }

    int columns() const { return columns_; }
    int rows() const { return rows_; }
    const Cell& cell(int row, int column) const {
        return cells_[std::size_t(row) * std::size_t(columns_) + std::size_t(column)];
    }
    bool cursorKnown() const { return row_ >= 0; }
    int cursorRow() const { return row_; }
    int cursorColumn() const { return column_; }
    bool cursorVisible() const { return cursorVisible_; }
    int cursorShape() const { return shape_; }
    bool altSendsEscape() const { return altEscape_; }
    int beeps() const { return beeps_; }
    /// The modes a user had set before a program ran.
    void setModes(bool altSendsEscape, int cursorShape) {
        altEscape_ = altSendsEscape;
        shape_ = cursorShape;
    }
    void answering(bool on) { answering_ = on; }
    /// The answers to the questions so far, taken.
    std::string replies() {
        std::string r;
        r.swap(replies_);
        return r;
    }
    /// Questions asked.
    int questions() const { return questions_; }
    /// The first sequence this terminal could not take, with where it was; empty when none.
    const std::string& fault() const { return fault_; }

    /// A resize as a terminal that reflows makes it: the cells are left as
    /// they come (here: all marked), the cursor anywhere.
    void resize(int columns, int rows) {
        columns_ = columns;
        rows_ = rows;
        cells_.assign(std::size_t(columns) * std::size_t(rows), Cell{"#", 7});
        row_ = column_ = -1;
        top_ = 0;
        bottom_ = rows - 1;
    }
    /// Back from the user (a stop and a continue): the cells and cursor as a
    /// resize leaves them, the modes as the user's shell left them.
    void takenBackFromUser() {
        resize(columns_, rows_);
        cursorVisible_ = true;
        shape_ = 2;
        altEscape_ = false;
        fg_ = 3, bg_ = 4, bold_ = true;
    }
    /// Text the terminal shows that came from elsewhere (the kernel's echo).
    void scribble(const std::string& text) {
        if (row_ < 0) row_ = column_ = 0;
        for (char c : text) {
            at(row_, column_) = Cell{std::string(1, c), 7};
            if (column_ + 1 < columns_) ++column_;
        }
    }

    void feed(const std::string& bytes) {
        for (std::size_t i = 0; i < bytes.size() && fault_.empty(); ++i) {
            const unsigned char b = static_cast<unsigned char>(bytes[i]);
            if (b == 0x1b) {
                i = escape(bytes, i);
            } else if (b < 0x20 || b == 0x7f) {
                control(b, bytes, i);
            } else {
                std::size_t n = b < 0x80 ? 1 : b >= 0xf0 ? 4 : b >= 0xe0 ? 3 : 2;
                if (i + n > bytes.size()) n = bytes.size() - i;
                print(bytes.substr(i, n), bytes, i);
                i += n - 1;
            }
        }
    }

private:
    Cell& at(int row, int column) {
        return cells_[std::size_t(row) * std::size_t(columns_) + std::size_t(column)];
    }
    void fail(const std::string& what, const std::string& bytes, std::size_t i) {
        if (!fault_.empty()) return;
        const std::size_t from = i < 24 ? 0 : i - 24;
        std::string near;
        // A control byte as a caret and its letter, appended a byte at a time
        // (GCC 12 takes a prefix inserted into a temporary for an overlapping copy).
        for (char c : bytes.substr(from, 48)) {
            if (static_cast<unsigned char>(c) < 0x20) {
                near += '^';
                c = char(c + 64);
            }
            near += c;
        }
        fault_ = what + " at byte " + std::to_string(i) + " near \"" + near + "\"";
    }
    int attribute() const { return fg_ | (bold_ ? 0x08 : 0) | (bg_ << 4) | (blink_ ? 0x80 : 0); }
    Cell erased() const { return Cell{" ", fg_ == 7 && bg_ == 0 && !bold_ && !blink_ ? 7 : -1}; }
    // ECMA-48's colour order (red, green, blue) is the CGA's reversed.
    static int cgaColour(int ansi) { return ((ansi & 1) << 2) | (ansi & 2) | ((ansi & 4) >> 2); }

    bool needCursor(const char* what, const std::string& bytes, std::size_t i) {
        if (row_ >= 0) return true;
        fail(std::string(what) + " with the cursor's place unknown", bytes, i);
        return false;
    }

    void print(const std::string& glyph, const std::string& bytes, std::size_t i) {
        if (!needCursor("text", bytes, i)) return;
        at(row_, column_) = Cell{glyph, attribute()};
        if (column_ + 1 < columns_)
            ++column_;
        else
            row_ = column_ = -1;  // the last column: one terminal waits, another wraps
    }

    void scrollUp(int top, int bottom, int n) {
        for (int k = 0; k < n; ++k) {
            for (int r = top; r < bottom; ++r)
                for (int c = 0; c < columns_; ++c) at(r, c) = at(r + 1, c);
            for (int c = 0; c < columns_; ++c) at(bottom, c) = erased();
        }
    }

    void lineFeed() {
        if (row_ == bottom_)
            scrollUp(top_, bottom_, 1);
        else if (row_ + 1 < rows_)
            ++row_;
    }

    void control(unsigned char b, const std::string& bytes, std::size_t i) {
        switch (b) {
            case '\a': ++beeps_; return;
            case '\r':
                if (needCursor("CR", bytes, i)) column_ = 0;
                return;
            case '\n':
                if (!needCursor("LF", bytes, i)) return;
                lineFeed();
                if (lineFeedReturns_) column_ = 0;
                return;
            case '\b':
                if (needCursor("BS", bytes, i) && column_ > 0) --column_;
                return;
            default: fail("control byte " + std::to_string(b), bytes, i);
        }
    }

    std::size_t escape(const std::string& bytes, std::size_t i) {
        if (i + 1 >= bytes.size()) {
            fail("ESC at the end", bytes, i);
            return i;
        }
        if (bytes[i + 1] == 'D') {
            if (needCursor("ESC D", bytes, i)) lineFeed();
            return i + 1;
        }
        if (bytes[i + 1] == 'P') return deviceControl(bytes, i);
        if (bytes[i + 1] != '[') {
            fail("ESC not followed by [ or D", bytes, i);
            return i + 1;
        }
        std::size_t j = i + 2;
        bool privateMode = false;
        if (j < bytes.size() && bytes[j] == '?') privateMode = true, ++j;
        std::vector<int> params;
        std::string digits;
        bool any = false;
        for (; j < bytes.size() && ((bytes[j] >= '0' && bytes[j] <= '9') || bytes[j] == ';'); ++j) {
            any = true;
            if (bytes[j] == ';') {
                params.push_back(digits.empty() ? 0 : std::stoi(digits));
                digits.clear();
            } else {
                digits += bytes[j];
            }
        }
        if (any) params.push_back(digits.empty() ? 0 : std::stoi(digits));
        std::string intermediate;
        for (; j < bytes.size() && bytes[j] >= 0x20 && bytes[j] <= 0x2f; ++j)
            intermediate += bytes[j];
        if (j >= bytes.size()) {
            fail("CSI cut off", bytes, i);
            return j;
        }
        csi(privateMode, params, intermediate, bytes[j], bytes, i);
        return j;
    }

    void csi(bool privateMode, const std::vector<int>& p, const std::string& intermediate,
             char final, const std::string& bytes, std::size_t i) {
        auto param = [&](std::size_t k, int fallback) {
            return k < p.size() && p[k] != 0 ? p[k] : fallback;
        };
        const int n = param(0, 1);
        if (privateMode) {
            if (p.size() == 1 && intermediate.empty() && (final == 'h' || final == 'l') &&
                (p[0] == 25 || p[0] == 1036)) {
                (p[0] == 25 ? cursorVisible_ : altEscape_) = final == 'h';
                return;
            }
            if (p.size() == 1 && p[0] == 1036 && intermediate.empty() &&
                (final == 's' || final == 'r')) {
                if (final == 's') savedAltEscape_ = altEscape_ ? 1 : 0;
                if (final == 'r' && savedAltEscape_ >= 0) altEscape_ = savedAltEscape_ == 1;
                return;
            }
            if (p.size() == 1 && intermediate == "$" && final == 'p') {
                ++questions_;
                if (answering_)
                    replies_ += "\x1b[?" + std::to_string(p[0]) + ";" +
                                (p[0] == 1036 ? (altEscape_ ? "1" : "2") : "0") + "$y";
                return;
            }
            fail("unknown private mode", bytes, i);
            return;
        }
        if (final == 'c' && intermediate.empty() && param(0, 0) == 0) {
            ++questions_;
            if (answering_) replies_ += "\x1b[?62;22c";
            return;
        }
        if (intermediate == " " && final == 'q') {
            shape_ = param(0, 0);
            return;
        }
        if (!intermediate.empty()) {
            fail("unknown intermediate", bytes, i);
            return;
        }
        switch (final) {
            case 'H':
                row_ = std::min(param(0, 1), rows_) - 1;
                column_ = std::min(param(1, 1), columns_) - 1;
                return;
            case 'A':
                if (needCursor("CSI A", bytes, i)) row_ = std::max(row_ - n, 0);
                return;
            case 'B':
                if (needCursor("CSI B", bytes, i)) row_ = std::min(row_ + n, rows_ - 1);
                return;
            case 'C':
                if (needCursor("CSI C", bytes, i)) column_ = std::min(column_ + n, columns_ - 1);
                return;
            case 'D':
                if (needCursor("CSI D", bytes, i)) column_ = std::max(column_ - n, 0);
                return;
            case 'J':
                if (param(0, 0) != 2) break;
                for (auto& c : cells_) c = erased();
                return;
            case 'K': {
                if (!needCursor("CSI K", bytes, i)) return;
                const int mode = param(0, 0);
                if (mode > 2) break;
                const int from = mode == 0 ? column_ : 0, to = mode == 1 ? column_ : columns_ - 1;
                for (int c = from; c <= to; ++c) at(row_, c) = erased();
                return;
            }
            case 'P':
                if (!needCursor("CSI P", bytes, i)) return;
                for (int c = column_; c < columns_; ++c)
                    at(row_, c) = c + n < columns_ ? at(row_, c + n) : erased();
                return;
            case '@':
                if (!needCursor("CSI @", bytes, i)) return;
                for (int c = columns_ - 1; c >= column_; --c)
                    at(row_, c) = c - n >= column_ ? at(row_, c - n) : erased();
                return;
            case 'r':
                top_ = param(0, 1) - 1;
                bottom_ = std::min(param(1, rows_), rows_) - 1;
                if (top_ >= bottom_) {
                    fail("an empty scroll region", bytes, i);
                    return;
                }
                row_ = column_ = 0;
                return;
            case 'm':
                if (p.empty()) {
                    sgr(0);
                    return;
                }
                for (int v : p)
                    if (!sgr(v)) {
                        fail("unknown attribute " + std::to_string(v), bytes, i);
                        return;
                    }
                return;
            default: break;
        }
        fail(std::string("unknown CSI final ") + final, bytes, i);
    }

    // DCS $ q SP q ST, the cursor style asked for; any other device control
    // string is a fault.
    std::size_t deviceControl(const std::string& bytes, std::size_t i) {
        const std::size_t end = bytes.find("\x1b\\", i + 2);
        if (end == std::string::npos) {
            fail("DCS cut off", bytes, i);
            return bytes.size() - 1;
        }
        if (bytes.substr(i + 2, end - i - 2) != "$q q") {
            fail("unknown DCS", bytes, i);
            return end + 1;
        }
        ++questions_;
        if (answering_) replies_ += "\x1bP1$r" + std::to_string(shape_) + " q\x1b\\";
        return end + 1;
    }

    bool sgr(int v) {
        if (v == 0) {
            fg_ = 7, bg_ = 0, bold_ = blink_ = false;
        } else if (v == 1) {
            bold_ = true;
        } else if (v == 5) {
            blink_ = true;
        } else if (v >= 30 && v <= 37) {
            fg_ = cgaColour(v - 30);
        } else if (v >= 40 && v <= 47) {
            bg_ = cgaColour(v - 40);
        } else {
            return false;
        }
        return true;
    }

    int columns_, rows_;
    bool lineFeedReturns_;
    std::vector<Cell> cells_;
    int row_ = -1, column_ = -1;  // -1: unknown, as at the start
    int top_ = 0, bottom_ = 0;
    int fg_ = 7, bg_ = 0;
    bool bold_ = false, blink_ = false;
    bool cursorVisible_ = true, altEscape_ = false;
    int savedAltEscape_ = -1;
    int shape_ = 0;
    int beeps_ = 0;
    bool answering_ = false;
    int questions_ = 0;
    std::string replies_;
    std::string fault_;
};

}  // namespace kestrin::test
