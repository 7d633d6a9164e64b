#pragma once
// What the terminal shows of the BIOS screen: it keeps what the terminal
// was last sent (cells, cursor, attribute, shape), appends to one buffer the
// sequences that bring it to the screen's state, and sends that buffer in
// one write.
//
// Sequences relied on (ECMA-48 / xterm, no terminal library, no queries):
//   CSI r;c H        position                CSI H CSI 2J   clear the screen
//   CSI 2K           clear a row             CSI m / CSI ...m  attributes
//   CSI t;b r, then ESC D on the bottom margin, then CSI r: scroll rows t..b
//                    (the region lives for that one step only)
//   CSI ?25l / ?25h  hide / show the cursor
//   CSI 3 SP q, CSI 1 SP q, CSI 0 SP q   underline, block, the user's own shape
//   CSI ?1036h / l   Alt sends Esc + key     BEL  the beep
// Never the alternate screen: the text stays after the program ends. Cells
// beyond a terminal smaller than the screen are clipped, never wrapped.

#include <cstddef>
#include <string>
#include <vector>

#include "platform/posix/bios_screen.h"
#include "platform/posix/posix_write.h"

namespace kestrin::posix {

class Ecma48Renderer {
public:
    /// The bytes that give the terminal back: cursor shown in the user's
    /// shape, Alt as it was.
    static constexpr char restoreSequence[] = "\x1b[?25h\x1b[0 q\x1b[?1036l";

    /// On a descriptor (-1: none, nothing is ever sent) for a screen of the
    /// given size on a terminal of the given size.
    Ecma48Renderer(int fd, uint8_t columns, uint8_t rows, int terminalColumns, int terminalRows,
                   bool utf8);

    bool connected() const { return fd_ >= 0; }
    /// The set-up the terminal needs (Alt sends Esc), sent with what follows.
    void setUp();
    /// The terminal's size read again after a resize.
    void readTerminalSize();

    /// The screen made this step: the terminal makes it too where it can,
    /// else the next render redraws the rows.
    void scrolled(const ScrollStep& step);
    void beep() { out_ += '\a'; }
    /// The cells of the screen's active page that differ from the terminal's.
    void renderCells(const BiosScreen& screen);
    /// The terminal's cursor at the screen's, in its shape or hidden.
    void renderCursor(const BiosScreen& screen);

    /// The terminal shows what the renderer does not know: cells and cursor
    /// position are drawn anew.
    void forgetCells();
    /// Nothing of the terminal's state is known: everything is sent anew.
    void forgetAll();

    bool pending() const { return !out_.empty(); }
    void discard() { out_.clear(); }
    /// Sends what is pending, in one write() unless the terminal takes it in parts.
    Written send();

    /// Where a stop or an ending signal leaves the terminal: attributes back
    /// to normal, the function-key row blanked when it shows anything, the
    /// cursor at column 1 of the row below the last row of text.
    std::string leaveSequence() const;

private:
    int visibleRows() const { return rows_ < terminalRows_ ? rows_ : terminalRows_; }
    int visibleColumns() const { return columns_ < terminalColumns_ ? columns_ : terminalColumns_; }
    ScreenCell& shown(int row, int column) { return screen_[std::size_t(row) * columns_ + column]; }
    const ScreenCell& shown(int row, int column) const {
        return screen_[std::size_t(row) * columns_ + column];
    }
    bool rowBlank(int row) const;
    void blankRow(int row);
    void hideForOutput();
    bool typingAtCursor(const BiosScreen& screen) const;
    void position(int row, int column);
    void setAttribute(uint8_t attribute);
    void emitCell(int row, int column, const ScreenCell& cell);

    int fd_;
    uint8_t columns_, rows_;
    int terminalColumns_, terminalRows_;
    bool utf8_;
    std::vector<ScreenCell> screen_;  // what the terminal shows, where known
    bool screenKnown_ = false;
    bool terminalCursorVisible_ = true;
    bool typing_ = false;    // this render draws at a visible cursor without hiding it
    int terminalShape_ = 0;  // the CSI n SP q last sent; 0 the user's own
    int terminalRow_ = -1, terminalColumn_ = -1;  // -1: unknown
    int terminalAttribute_ = -1;                  // -1: unknown
    std::string out_;
};

}  // namespace kestrin::posix
