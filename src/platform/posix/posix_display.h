#pragma once
// The terminal as the display: the BIOS screen (bios_screen.h) that the
// console draws on, and the ECMA-48 renderer (ecma48_renderer.h) that
// present() lets send what changed to the terminal of PosixTty (/dev/tty,
// never standard output, unless there is no controlling terminal), in one
// write(). A background job sends nothing: it stops until the shell brings
// it back, and then draws it all anew. On that terminal the first write
// opens with the questions of terminal_replies.h, whose replies the
// keyboard takes out of the keys as they come; what is missing when the
// terminal is given back is waited for then, until a short while after the
// questions at most, so that the end puts the user's own settings back.
//
// Size, fixed at start: 80 columns when the terminal has at least 80, else
// 40; rows the largest of 50, 43 and 25 that fits, on a terminal of fewer
// than 25 rows its own rows. Cells beyond a smaller terminal are clipped.

#include <cstddef>
#include <cstdint>

#include "platform/terminal/bios_screen.h"
#include "platform/terminal/ecma48_renderer.h"
#include "platform/terminal/terminal_replies.h"
#include "platform/video.h"

namespace kestrin::posix {

using terminal::BiosScreen;
using terminal::Ecma48Renderer;
using terminal::ScrollStep;

class PosixDisplay final : public Video {
public:
    /// On the controlling terminal; with none, the display is the shadow buffer alone.
    PosixDisplay();
    /// On a given descriptor (-1: none) with a fixed terminal size: tests and benchmarks.
    PosixDisplay(int fd, int terminalColumns, int terminalRows, bool utf8);

    VideoMode getMode() override;
    uint8_t fontRows() override;
    BiosCursor getCursor(uint8_t page) override;
    Adapter adapter() override;
    void setMode(uint8_t mode) override;
    void scrollUp(uint8_t lines, uint8_t attribute, uint8_t top, uint8_t left, uint8_t bottom,
                  uint8_t right) override;
    void setCursorPosition(uint8_t page, uint8_t row, uint8_t column) override;
    void setCursorShape(uint16_t shape) override;
    void writeCharAttr(uint8_t page, uint8_t character, uint8_t attribute, uint16_t count) override;
    void selectPage(uint8_t page) override;
    uint16_t pageOffset() override;
    void storeCell(uint16_t offset, uint8_t character, uint8_t attribute) override;
    void setBiosCursor(uint8_t page, uint8_t row, uint8_t column) override;
    uint8_t retraceStatus() override;
    void present() override;

    /// A terminal is there and the console has drawn on it: standard output at
    /// the terminal then goes through teletype().
    bool live() const { return renderer_.connected() && screen_.drawn(); }
    /// DOS's console device: bytes at the display's cursor as a teletype
    /// writes them (CR, LF, BS, BEL; a line feed on the text window's bottom
    /// row scrolls the window, the last row stays). Sent at the next present.
    void teletype(const uint8_t* bytes, std::size_t count);

    /// The terminal shows what the shadow does not know (the kernel's echo of
    /// a line typed at standard input): the next drawing redraws it all.
    void forgetTerminal();

    /// What the terminal replied, and the keys typed while the display
    /// waited for it: the keyboard reads those first and takes the replies
    /// that come among its keys.
    terminal::TerminalReplies& replies() { return replies_; }
    /// Ordinary code only: reads the terminal for the replies still missing,
    /// until the limit after the questions (at once when it has passed).
    void awaitReplies();

    /// The size rule above.
    static void displaySize(int terminalColumns, int terminalRows, uint8_t& columns, uint8_t& rows);
    /// UTF-8 by the first of LC_ALL, LC_CTYPE, LANG that is set and not empty.
    static bool utf8Locale(const char* lcAll, const char* lcCtype, const char* lang);
    /// The same for the process's environment: the encoding of the terminal
    /// and of the standard streams.
    static bool localeIsUtf8();

    uint8_t columns() const { return screen_.columns(); }
    uint8_t rows() const { return screen_.rows(); }
    /// The shadow buffer's character at a row and column from 1, active page.
    uint8_t character(int row, int column) const;

    unsigned long bytesSent = 0;
    unsigned long writeCalls = 0;

private:
    // What the display starts on, its own size by the rule above.
    struct Start {
        int fd;
        int terminalColumns, terminalRows;
        bool utf8;
        bool onTerminal;  // fd is PosixTty's terminal: job control applies
        bool carriageReturn = true;
        uint8_t columns = 80, rows = 25;
    };
    static Start openTerminal();
    static Start sized(Start start);
    explicit PosixDisplay(const Start& start);
    void scrolled(const ScrollStep& step);
    void drawAllAgain();
    void readReplies();
    void applyReplies();

    BiosScreen screen_;
    Ecma48Renderer renderer_;
    int fd_;  // the terminal's output, or -1
    bool onTerminal_;
    terminal::TerminalReplies replies_;
    bool asked_ = false;
    long long askedAt_ = 0;  // monotonic milliseconds
    unsigned appliedReplies_ = 0;
};

}  // namespace kestrin::posix
