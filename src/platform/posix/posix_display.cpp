#include "platform/posix/posix_display.h"

#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "platform/posix/posix_signals.h"
#include "platform/posix/posix_stdio.h"
#include "platform/posix/posix_tty.h"
#include "platform/posix/posix_write.h"

namespace kestrin::posix {

namespace {

long long nowMs() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<long long>(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
}

void setRestore(const std::string& bytes) {
    PosixTty::setRestoreSequence(bytes.data(), bytes.size());
}

bool containsUtf8(const char* s) {
    for (const char* p = s; *p; ++p) {
        if ((p[0] == 'u' || p[0] == 'U') && (p[1] == 't' || p[1] == 'T') &&
            (p[2] == 'f' || p[2] == 'F')) {
            const char* q = p + 3;
            if (*q == '-') ++q;
            if (q[0] == '8') return true;
        }
    }
    return false;
}

}  // namespace

PosixDisplay::Start PosixDisplay::openTerminal() {
    Start start{-1, 80, 25, false, false};
    if (PosixTty::open()) {
        start.fd = PosixTty::outputFd();
        start.onTerminal = true;
        winsize ws{};
        if (::ioctl(start.fd, TIOCGWINSZ, &ws) == 0) {
            if (ws.ws_col) start.terminalColumns = ws.ws_col;
            if (ws.ws_row) start.terminalRows = ws.ws_row;
        }
        // Output processing that changes a carriage return (or drops one at
        // what the kernel counts as column 0) leaves the renderer without it.
        if (PosixTty::outputChangesCarriageReturn()) start.carriageReturn = false;
        // Keys are read one at a time, unechoed, from the start: keys typed
        // ahead of the prompt survive (TCSANOW) and are not shown twice.
        PosixTty::enterRaw();
    }
    start.utf8 = localeIsUtf8();
    return sized(start);
}

PosixDisplay::Start PosixDisplay::sized(Start start) {
    displaySize(start.terminalColumns, start.terminalRows, start.columns, start.rows);
    return start;
}

PosixDisplay::PosixDisplay() : PosixDisplay(openTerminal()) {}

PosixDisplay::PosixDisplay(int fd, int terminalColumns, int terminalRows, bool utf8)
    : PosixDisplay(sized(Start{fd, terminalColumns, terminalRows, utf8, false})) {}

PosixDisplay::PosixDisplay(const Start& start)
    : screen_(start.columns, start.rows),
      renderer_(start.fd >= 0, start.columns, start.rows, start.terminalColumns, start.terminalRows,
                start.utf8),
      fd_(start.fd),
      onTerminal_(start.onTerminal) {
    renderer_.allowCarriageReturn(start.carriageReturn);
}

void PosixDisplay::displaySize(int terminalColumns, int terminalRows, uint8_t& columns,
                               uint8_t& rows) {
    columns = terminalColumns >= 80 ? 80 : 40;
    if (terminalRows >= 50)
        rows = 50;
    else if (terminalRows >= 43)
        rows = 43;
    else if (terminalRows >= 25)
        rows = 25;
    else
        rows = static_cast<uint8_t>(
            terminalRows < 2 ? 2 : terminalRows);  // a window and a bar row at least
}

bool PosixDisplay::utf8Locale(const char* lcAll, const char* lcCtype, const char* lang) {
    for (const char* v : {lcAll, lcCtype, lang})
        if (v && *v) return containsUtf8(v);
    return false;
}

bool PosixDisplay::localeIsUtf8() {
    return utf8Locale(std::getenv("LC_ALL"), std::getenv("LC_CTYPE"), std::getenv("LANG"));
}

uint8_t PosixDisplay::character(int row, int column) const {
    return screen_.row(row - 1)[column - 1].character;
}

// ---- the BIOS's view -------------------------------------------------------

VideoMode PosixDisplay::getMode() {
    return VideoMode{screen_.mode(), screen_.columns(), screen_.page()};
}
uint8_t PosixDisplay::fontRows() {
    return screen_.rows();
}
BiosCursor PosixDisplay::getCursor(uint8_t page) {
    return screen_.cursor(page);
}
Adapter PosixDisplay::adapter() {
    return Adapter::vga;
}

// The terminal's size is not the program's to change: a mode set clears the
// display and keeps its size.
void PosixDisplay::setMode(uint8_t) {
    scrolled(screen_.setMode());
}

void PosixDisplay::scrollUp(uint8_t lines, uint8_t attribute, uint8_t top, uint8_t left,
                            uint8_t bottom, uint8_t right) {
    scrolled(screen_.scrollUp(lines, attribute, top, left, bottom, right));
}

void PosixDisplay::setCursorPosition(uint8_t page, uint8_t row, uint8_t column) {
    screen_.setCursorPosition(page, row, column);
}
void PosixDisplay::setBiosCursor(uint8_t page, uint8_t row, uint8_t column) {
    screen_.setCursorPosition(page, row, column);
}
void PosixDisplay::setCursorShape(uint16_t shape) {
    screen_.setCursorShape(shape);
}

void PosixDisplay::writeCharAttr(uint8_t page, uint8_t character, uint8_t attribute,
                                 uint16_t count) {
    screen_.writeCharAttr(page, character, attribute, count);
}

void PosixDisplay::selectPage(uint8_t page) {
    screen_.selectPage(page);
}
uint16_t PosixDisplay::pageOffset() {
    return screen_.pageOffset();
}

void PosixDisplay::storeCell(uint16_t offset, uint8_t character, uint8_t attribute) {
    screen_.storeCell(offset, character, attribute);
}

uint8_t PosixDisplay::retraceStatus() {
    return 0x09;
}

// ---- the console device ----------------------------------------------------

void PosixDisplay::teletype(const uint8_t* bytes, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
        const BiosScreen::Teletype effect = screen_.teletype(bytes[i]);
        if (effect.beep) renderer_.beep();
        scrolled(effect.scroll);
    }
}

// ---- sending ----------------------------------------------------------------

// A scroll on a terminal that shows the screen is made there at once, in
// its order among the beeps and other scrolls.
void PosixDisplay::scrolled(const ScrollStep& step) {
    if (live()) renderer_.scrolled(step);
}

void PosixDisplay::forgetTerminal() {
    renderer_.forgetCells();
    if (screen_.drawn()) screen_.markDirty();
}

void PosixDisplay::present() {
    PosixStdout::flush();  // what went to standard output comes before what is drawn
    if (setupLost) {
        // A stop gave the terminal back to the user as it was before the
        // program started: send again what the start sent.
        setupLost = 0;
        renderer_.forgetCursorModes();
        renderer_.setUp();
    }
    if (redrawRequested) {
        redrawRequested = 0;
        winsize ws{};
        if (fd_ >= 0 && ::ioctl(fd_, TIOCGWINSZ, &ws) == 0 && ws.ws_col && ws.ws_row)
            renderer_.setTerminalSize(ws.ws_col, ws.ws_row);
        // After a resize or a return from the background the terminal
        // shows something else: draw it all again from the shadow.
        if (screen_.drawn()) drawAllAgain();
    }
    if (!renderer_.connected()) {
        renderer_.discard();
        screen_.clean();
        return;
    }
    // The terminal is about to be given back (the cursor in the user's shape
    // again): the replies still missing are waited for, up to the limit.
    if (screen_.drawn() && screen_.shape() == BiosScreen::startShape) awaitReplies();
    applyReplies();
    const bool rendered = screen_.dirty() && screen_.drawn();
    if (rendered) {
        renderer_.renderCells(screen_);
        screen_.clean();
    }
    // Until the console draws, the terminal's cursor is still the user's,
    // where the user left it.
    if (screen_.drawn()) renderer_.renderCursor(screen_);
    // A background job draws nothing: it waits, stopped, until it is brought
    // back. Where the stop is discarded, the shadow is drawn whole later.
    if (renderer_.pending() && onTerminal_ && !PosixTty::awaitForeground()) {
        renderer_.discard();
        renderer_.forgetCursorModes();  // what was discarded changed them maybe
        drawAllAgain();
        return;
    }
    std::string bytes = renderer_.takeOutput();
    // The questions go first, before the set-up changes what they ask about.
    const bool ask = onTerminal_ && !asked_ && !bytes.empty();
    if (ask) {
        bytes.insert(0, terminal::TerminalReplies::questions);
        asked_ = true;
        askedAt_ = nowMs();
        setRestore(replies_.restoreSequence());  // what the set-up saved, until the replies say
    }
    const Written sent = writeAll(fd_, bytes.data(), bytes.size());
    writeCalls += sent.calls;
    bytesSent += sent.count;
    // The way a stop or an ending signal leaves the screen, prepared while it
    // is safe to build it.
    if (rendered && onTerminal_) {
        const std::string leave = renderer_.leaveSequence();
        PosixTty::setLeaveSequence(leave.data(), leave.size());
    }
}

void PosixDisplay::awaitReplies() {
    readReplies();
    applyReplies();
}

// Reads the terminal until the last reply has come or the limit has passed;
// what is no reply is kept for the keyboard.
void PosixDisplay::readReplies() {
    const int fd = PosixTty::inputFd();
    if (!asked_ || replies_.complete() || fd < 0) return;
    const long long end = askedAt_ + terminal::TerminalReplies::waitLimitMs;
    uint8_t pending[256];
    std::size_t count = 0;
    for (;;) {
        const long long left = end - nowMs();
        const bool timedOut = left <= 0 || count == sizeof pending;
        std::size_t i = 0;
        while (i < count && !replies_.complete()) {
            const auto r = replies_.take(pending + i, count - i, timedOut);
            if (r.status == terminal::TerminalReplies::Scan::incomplete) break;
            if (r.status == terminal::TerminalReplies::Scan::reply) {
                i += r.consumed;
            } else {
                replies_.keep(pending + i, 1);
                ++i;
            }
        }
        if (replies_.complete()) {
            replies_.keep(pending + i, count - i);
            return;
        }
        std::memmove(pending, pending + i, count - i);
        count -= i;
        if (timedOut) {
            replies_.keep(pending, count);
            return;
        }
        pollfd p{fd, POLLIN, 0};
        const int ready = ::poll(&p, 1, static_cast<int>(left));
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) continue;  // the limit: resolved above
        const ssize_t n = ::read(fd, pending + count, sizeof pending - count);
        if (n > 0) {
            count += static_cast<std::size_t>(n);
        } else if (n == 0 || (errno != EINTR && errno != EAGAIN)) {
            replies_.keep(pending, count);
            return;  // the terminal has gone: the keyboard finds that out
        }
    }
}

// What the replies have said so far, for the end and for a signal.
void PosixDisplay::applyReplies() {
    if (!asked_ || appliedReplies_ == replies_.changes()) return;
    appliedReplies_ = replies_.changes();
    if (replies_.cursorStyle() >= 0) renderer_.setUserShape(replies_.cursorStyle());
    setRestore(replies_.restoreSequence());
}

void PosixDisplay::drawAllAgain() {
    renderer_.forgetAll();
    screen_.markDirty();
}

}  // namespace kestrin::posix
