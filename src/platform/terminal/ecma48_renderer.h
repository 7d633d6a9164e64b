#pragma once
// What the terminal shows of the BIOS screen: it keeps what the terminal
// was last sent (cells, cursor, attribute, shape), and from the difference
// with the screen's state chooses the shortest bytes that bring the terminal
// there, appended to one buffer that goes out in one write.
//
// Sequences relied on (ECMA-48, as xterm, VTE, tmux, screen and the Linux
// console all take them; no terminal library; the questions asked at start
// are terminal_replies.h's):
//   CSI r;c H        position                CSI 2J   clear the screen
//   CR, BS, LF at column 0, CSI n A/B/C/D    relative moves (never past an edge)
//   CSI n P / CSI n @  delete / insert characters, the row's tail shifting
//   CSI K / CSI 2K   clear to the row's end / a row    CSI m / CSI ...m  attributes
//   CSI t;b r, then ESC D on the bottom margin, then CSI r: scroll rows t..b
//                    (the region lives for that one step only)
//   CSI ?25l / ?25h  hide / show the cursor
//   CSI 3 SP q, CSI 1 SP q   underline, block; CSI Ps SP q the user's own
//                    shape as the terminal reported it (terminal_replies.h),
//                    CSI 0 SP q where it could not say
//   CSI ?1036 s, CSI ?1036h   the user's Alt mode saved, then Alt sends Esc + key
//   BEL              the beep
// Every erase and shift is sent with the normal attribute, so that the
// blanks it makes are the screen's blanks. After a character in the
// terminal's last column the terminal's cursor may stand at either of two
// places: the next move is absolute. Never the alternate screen: the text
// stays after the program ends. Cells beyond a terminal smaller than the
// screen are clipped, never wrapped.

#include <cstddef>
#include <string>
#include <vector>

#include "platform/terminal/bios_screen.h"

namespace kestrin::terminal {

class Ecma48Renderer {
public:
    /// For a screen of the given size on a terminal of the given size; with
    /// no terminal connected, nothing is ever made.
    Ecma48Renderer(bool connected, uint8_t columns, uint8_t rows, int terminalColumns,
                   int terminalRows, bool utf8);

    bool connected() const { return connected_; }
    /// The set-up the terminal needs (Alt sends Esc, the user's own setting
    /// saved first), sent with what follows.
    void setUp();
    /// The cursor style (CSI Ps SP q) the user had, where the terminal said.
    void setUserShape(int style) { userShape_ = style; }
    void setTerminalSize(int columns, int rows);
    /// Whether a carriage return reaches the terminal as itself (not when
    /// the terminal's output processing turns it into something else).
    void allowCarriageReturn(bool allowed) { carriageReturn_ = allowed; }

    /// The screen made this step: the terminal makes it too where it can,
    /// else the next render redraws the rows.
    void scrolled(const ScrollStep& step);
    void beep() {
        out_ += '\a';
        ++unsentBeeps_;
    }
    /// The cells of the screen's active page that differ from the terminal's.
    void renderCells(const BiosScreen& screen);
    /// The terminal's cursor at the screen's, in its shape or hidden.
    void renderCursor(const BiosScreen& screen);

    /// The terminal shows what the renderer does not know: cells and cursor
    /// position are drawn anew. Bytes not yet taken that draw or move are
    /// dropped (their moves relative to the cursor would land elsewhere now,
    /// and the drawing anew makes them needless); the set-up and the beeps
    /// among them stay.
    void forgetCells();
    /// The terminal's cells, cursor position and attribute are not known
    /// (a resize, which keeps the cursor's shape and visibility): drawn anew.
    void forgetAll();
    /// The cursor's shape and visibility are not known either (the terminal
    /// was the user's in between): sent anew too.
    void forgetCursorModes() { cursorVisible_ = terminalShape_ = -1; }

    bool pending() const { return !out_.empty(); }
    void discard();
    /// The bytes made so far, handed over to be sent (in one write where the
    /// terminal takes them so); the renderer then holds none.
    std::string takeOutput();

    /// Where a stop or an ending signal leaves the terminal: attributes back
    /// to normal, the function-key row blanked when it shows anything, the
    /// cursor at column 1 of the row below the last row of text, shown, in
    /// the user's shape where the program's own was set.
    std::string leaveSequence() const;

private:
    // Where the terminal's cursor stands and the attribute it writes with,
    // as the bytes so far leave them; -1: unknown.
    struct Pen {
        int row = -1, column = -1, attribute = -1;
    };
    // One way of bringing a row up to date: the bytes, and the pen and row
    // of cells they leave.
    struct Draft {
        std::string out;
        Pen pen;
        std::vector<ScreenCell> line;
    };

    int visibleRows() const { return rows_ < terminalRows_ ? rows_ : terminalRows_; }
    int visibleColumns() const { return columns_ < terminalColumns_ ? columns_ : terminalColumns_; }
    ScreenCell& shown(int row, int column) { return screen_[std::size_t(row) * columns_ + column]; }
    const ScreenCell& shown(int row, int column) const {
        return screen_[std::size_t(row) * columns_ + column];
    }
    bool rowBlank(int row) const;
    void blankRow(int row);

    void appendGlyph(std::string& out, uint8_t character) const;
    static void setAttribute(std::string& out, Pen& pen, int attribute);
    void putCell(std::string& out, Pen& pen, int column, const ScreenCell& cell) const;
    void moveTo(std::string& out, Pen& pen, int row, int column, const ScreenCell* cells) const;
    void horizontal(std::string& out, Pen& pen, int column, const ScreenCell* cells) const;
    void updateRow(Draft& d, int row, const ScreenCell* want, bool eraseTail) const;
    Draft bestRow(int row, const ScreenCell* want) const;
    // Commits a move or an erase made on the renderer's own state.
    void move(int row, int column);

    bool connected_;
    uint8_t columns_, rows_;
    int terminalColumns_, terminalRows_;
    bool utf8_;
    bool carriageReturn_ = true;
    std::vector<ScreenCell> screen_;  // what the terminal shows, where known
    bool screenKnown_ = false;
    int cursorVisible_ = 1;  // the terminal's cursor shown; -1 unknown
    int terminalShape_ = 0;  // the CSI n SP q last sent; 0 the user's own
    int userShape_ = 0;      // the user's own as CSI n SP q gives it
    Pen pen_;
    std::string out_;
    // Of out_: whether it begins with the set-up, and how many beeps it holds.
    bool unsentSetUp_ = false;
    int unsentBeeps_ = 0;
    int takenAttribute_ = -1;  // the pen's attribute as the bytes taken so far leave it
};

}  // namespace kestrin::terminal
