#include "platform/terminal/terminal_replies.h"

#include <cstring>

namespace kestrin::terminal {

namespace {

constexpr uint8_t esc = 0x1B;
// Longer than any reply asked for: whatever runs on so far is dropped.
constexpr std::size_t longestReply = 64;

constexpr TerminalReplies::Scanned reply(std::size_t consumed) {
    return {TerminalReplies::Scan::reply, consumed};
}
constexpr TerminalReplies::Scanned none() {
    return {TerminalReplies::Scan::none, 0};
}
// A beginning with nothing more to come is dropped whole.
constexpr TerminalReplies::Scanned unfinished(std::size_t count, bool timedOut) {
    return timedOut ? reply(count) : TerminalReplies::Scanned{TerminalReplies::Scan::incomplete, 0};
}

}  // namespace

TerminalReplies::Scanned TerminalReplies::take(const uint8_t* bytes, std::size_t count,
                                               bool timedOut) {
    if (count == 0 || bytes[0] != esc) return none();
    if (count == 1) return timedOut ? none() : Scanned{Scan::incomplete, 0};
    if (bytes[1] == '[') return controlSequence(bytes, count, timedOut);
    if (bytes[1] == 'P') return deviceControl(bytes, count, timedOut);
    return none();
}

// CSI ? params [$] final: the mode report (final y after $) and the device
// attributes (final c). Other private sequences are no replies asked for:
// the key decoder drops them.
TerminalReplies::Scanned TerminalReplies::controlSequence(const uint8_t* bytes, std::size_t count,
                                                          bool timedOut) {
    if (count == 2) return timedOut ? none() : Scanned{Scan::incomplete, 0};
    if (bytes[2] != '?') return none();
    int params[2] = {0, 0};
    int param = 0;
    bool dollar = false;
    for (std::size_t i = 3; i < count; ++i) {
        const uint8_t b = bytes[i];
        if (i >= longestReply) return reply(i);
        if (b >= '0' && b <= '9' && !dollar) {
            if (param < 2 && params[param] < 100000) params[param] = params[param] * 10 + (b - '0');
        } else if (b == ';' && !dollar) {
            ++param;
        } else if (b == '$' && !dollar) {
            dollar = true;
        } else if (b == 'y' && dollar) {
            if (params[0] == 1036 && param == 1 && altMode_ != params[1]) {
                altMode_ = params[1];
                ++changes_;
            }
            return reply(i + 1);
        } else if (b == 'c' && !dollar) {
            complete_ = true;
            return reply(i + 1);
        } else {
            return none();
        }
    }
    return unfinished(count, timedOut);
}

// ESC P 0|1 $ r text ESC \: the setting asked for, as the control function
// that would set it ("2 SP q"), or nothing where the terminal cannot say.
TerminalReplies::Scanned TerminalReplies::deviceControl(const uint8_t* bytes, std::size_t count,
                                                        bool timedOut) {
    static constexpr char head[] = "\x1bP?$r";
    for (std::size_t i = 2; i < 5; ++i) {
        if (i >= count) return timedOut ? none() : Scanned{Scan::incomplete, 0};
        const bool fits = i == 2 ? bytes[i] == '0' || bytes[i] == '1' : bytes[i] == head[i];
        if (!fits) return none();  // Alt-P and a character typed after it
    }
    for (std::size_t i = 5; i + 1 < count && i < longestReply; ++i) {
        if (bytes[i] != esc || bytes[i + 1] != '\\') continue;
        // The text: digits, a blank and q.
        std::size_t end = 5;
        int style = 0;
        while (end < i && bytes[end] >= '0' && bytes[end] <= '9' && style < 1000)
            style = style * 10 + (bytes[end++] - '0');
        if (end + 2 == i && bytes[end] == ' ' && bytes[end + 1] == 'q' && cursorStyle_ != style) {
            cursorStyle_ = style;
            ++changes_;
        }
        return reply(i + 2);
    }
    if (count >= longestReply) return reply(count);
    return unfinished(count, timedOut);
}

std::string TerminalReplies::restoreSequence() const {
    switch (altMode_) {
        case -1: return "\x1b[?1036r";
        case 2: return "\x1b[?1036l";
        default: return "";  // set already, or a mode the terminal has not or cannot change
    }
}

std::size_t TerminalReplies::takeKept(uint8_t* out, std::size_t room) {
    const std::size_t n = kept_.size() < room ? kept_.size() : room;
    std::memcpy(out, kept_.data(), n);
    kept_.erase(0, n);
    return n;
}

}  // namespace kestrin::terminal
