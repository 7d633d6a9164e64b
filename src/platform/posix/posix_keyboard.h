#pragma once
// The terminal as the keyboard: bytes from the terminal decoded into BIOS key
// words. The keyboard counts as not enhanced. SIGINT from outside is the
// Ctrl-Break key (0000h); so is a terminal that is gone or was never there,
// so that the run ends through the break instead of waiting forever.

#include <cstddef>
#include <cstdint>

#include "platform/keyboard.h"
#include "platform/terminal/terminal_replies.h"

namespace kestrin::posix {

class PosixKeyboard final : public Keyboard {
public:
    // How long a lone Esc waits for the rest of a sequence, unless ESCDELAY
    // gives it in milliseconds, as curses programs take it.
    static constexpr int defaultEscapeTimeoutMs = 50;
    static constexpr int longestEscapeTimeoutMs = 10000;
    /// ESCDELAY's value: decimal milliseconds up to the longest; anything
    /// else (unset, empty, not a number) gives the default.
    static int escapeTimeout(const char* escDelay);

    /// The terminal of PosixTty, whose replies to the display's questions
    /// are never keys: the keys typed while the display waited for them come
    /// first, and a reply that comes later is taken out.
    explicit PosixKeyboard(terminal::TerminalReplies& replies);
    // A given descriptor (tests, tools).
    explicit PosixKeyboard(int fd, int escapeTimeoutMs = defaultEscapeTimeoutMs, bool utf8 = true)
        : fixedFd_(fd), escapeTimeoutMs_(escapeTimeoutMs), utf8_(utf8) {}

    int escapeTimeoutMs() const { return escapeTimeoutMs_; }

    bool keyWaiting(bool enhanced) override;
    uint16_t readKey(bool enhanced) override;
    uint8_t keyboardStatusByte() override { return 0; }
    uint8_t machineModel() override { return 0xFC; }

private:
    int fd() const;
    // The terminal's keys come in raw mode: set it at the first look at the
    // keyboard if nothing has yet (setting it again changes nothing).
    void ensureRaw();
    // Reads what the terminal has, waiting at most timeoutMs (-1: no limit).
    void fill(int timeoutMs);
    // Decodes the next key from the buffer into key_; false while the bytes
    // so far only begin one.
    bool decodeNext();
    int escapeWaitLeft() const;

    terminal::TerminalReplies* replies_ = nullptr;
    int fixedFd_ = -2;
    int escapeTimeoutMs_ = defaultEscapeTimeoutMs;
    bool utf8_ = true;  // the locale's encoding: UTF-8, else a byte is a CP437 character
    uint8_t buffer_[64] = {};
    std::size_t count_ = 0;
    bool haveKey_ = false;
    uint16_t key_ = 0;
    bool ended_ = false;  // end of file or an error on the terminal
    bool rawSet_ = false;
    long long prefixSince_ = -1;  // when the buffer's unfinished prefix was first seen
    long long idleSince_ = -1;    // when polling first found nothing
};

}  // namespace kestrin::posix
