/*
 * Turns terminal input into key words, handed out one at a time. Bytes flow from fill, which
 * appends them to a 64-byte buffer, through decodeNext, which strips terminal replies and leaves
 * at most one decoded key pending, to keyWaiting and readKey. Both callers share the buffer, the
 * pending key and two timers: one bounds how long an unfinished sequence may wait, the other tells
 * how long polling has found nothing. The first call to either one sets up raw mode.
 */
#include "platform/posix/posix_keyboard.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "platform/posix/posix_display.h"
#include "platform/posix/posix_signals.h"
#include "platform/posix/posix_tty.h"
#include "platform/terminal/key_decoder.h"

namespace kestrin::posix {

using terminal::Decoded;
using terminal::decodeKey;
using terminal::DecodeStatus;

namespace {

long long nowMs() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<long long>(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
}

// The name input polls in a loop while it waits. After a short while with
// nothing typed, each poll sleeps in poll() (which returns at once when a key
// comes), so the wait costs no processor time and no key is delayed.
constexpr int busyPollMs = 10;
constexpr int idlePollMs = 100;

}  // namespace

// The limit is checked after each digit, so ms cannot overflow: "99999" reaches 9999, then 99999,
// and gives 10000. "0" is accepted and means no wait at all.
int PosixKeyboard::escapeTimeout(const char* escDelay) {
    if (escDelay == nullptr || *escDelay == 0) return defaultEscapeTimeoutMs;
    int ms = 0;
    for (const char* p = escDelay; *p; ++p) {
        if (*p < '0' || *p > '9') return defaultEscapeTimeoutMs;
        ms = ms * 10 + (*p - '0');
        if (ms > longestEscapeTimeoutMs) return longestEscapeTimeoutMs;
    }
    return ms;
}

PosixKeyboard::PosixKeyboard(terminal::TerminalReplies& replies)
    : replies_(&replies),
      escapeTimeoutMs_(escapeTimeout(std::getenv("ESCDELAY"))),
      utf8_(PosixDisplay::localeIsUtf8()) {}

int PosixKeyboard::fd() const {
    return fixedFd_ != -2 ? fixedFd_ : PosixTty::inputFd();
}

void PosixKeyboard::ensureRaw() {
    if (rawSet_) return;
    rawSet_ = true;
    if (fixedFd_ == -2) PosixTty::enterRaw();
}

void PosixKeyboard::fill(int timeoutMs) {
    if (count_ == sizeof buffer_) return;
    if (replies_) {
        // Kept bytes are appended without polling, so they are decoded before anything newer is
        // read.
        const std::size_t kept = replies_->takeKept(buffer_ + count_, sizeof buffer_ - count_);
        count_ += kept;
        if (kept > 0) return;
    }
    pollfd p{fd(), POLLIN, 0};
    const int n = poll(&p, 1, timeoutMs);
    if (n <= 0) return;  // nothing, or a signal: the caller looks at the flags
    if ((p.revents & (POLLIN | POLLHUP | POLLERR)) == 0) return;
    const ssize_t got = read(fd(), buffer_ + count_, sizeof buffer_ - count_);
    if (got > 0) {
        count_ += static_cast<std::size_t>(got);
    } else if (got == 0 || (errno != EINTR && errno != EAGAIN)) {
        // A hangup also ends up here through read; an interrupted or empty read does not end the
        // input.
        ended_ = true;
    }
}

bool PosixKeyboard::decodeNext() {
    while (!haveKey_ && count_ > 0) {
        // The clock starts at the first sight of a prefix and is not restarted by further bytes:
        // with 50 ms, a prefix seen at 1000 has 20 ms left at 1030.
        if (prefixSince_ < 0) prefixSince_ = nowMs();
        // After the end of input no more bytes can complete a prefix, so it is decoded as it
        // stands.
        const bool timedOut = escapeWaitLeft() == 0 || ended_;
        if (replies_ && !replies_->complete()) {
            const auto r = replies_->take(buffer_, count_, timedOut);
            if (r.status == terminal::TerminalReplies::Scan::incomplete) return false;
            if (r.status == terminal::TerminalReplies::Scan::reply) {
                std::memmove(buffer_, buffer_ + r.consumed, count_ - r.consumed);
                count_ -= r.consumed;
                prefixSince_ = -1;
                continue;
            }
        }
        const Decoded d = decodeKey(buffer_, count_, timedOut, utf8_);
        if (d.status == DecodeStatus::incomplete) return false;
        std::memmove(buffer_, buffer_ + d.consumed, count_ - d.consumed);
        count_ -= d.consumed;
        prefixSince_ = -1;
        // Consumed bytes that make no key are dropped, and the loop goes on with the rest.
        if (d.status == DecodeStatus::key) {
            key_ = d.key;
            haveKey_ = true;
        }
    }
    return haveKey_;
}

int PosixKeyboard::escapeWaitLeft() const {
    if (prefixSince_ < 0) return escapeTimeoutMs_;
    const long long left = prefixSince_ + escapeTimeoutMs_ - nowMs();
    return left > 0 ? static_cast<int>(left) : 0;
}

bool PosixKeyboard::keyWaiting(bool) {
    ensureRaw();
    // Keys may still be buffered when the input has ended; readKey hands those out before it
    // returns 0000h.
    if (breakRequested || fd() < 0 || ended_) return true;  // readKey gives Ctrl-Break
    if (decodeNext()) return true;
    int timeout = 0;
    if (count_ > 0) {
        timeout = escapeWaitLeft();  // a prefix: wait for its rest, up to the Esc timeout
    } else {
        const long long now = nowMs();
        if (idleSince_ < 0) idleSince_ = now;
        if (now - idleSince_ >= busyPollMs) timeout = idlePollMs;
    }
    fill(timeout);
    if (decodeNext() || breakRequested || ended_) {
        idleSince_ = -1;
        return true;
    }
    return false;
}

uint16_t PosixKeyboard::readKey(bool) {
    ensureRaw();
    idleSince_ = -1;
    for (;;) {
        // A break overtakes buffered keys, and clearing the flag makes it count once.
        if (breakRequested) {
            breakRequested = 0;
            return 0x0000;
        }
        if (decodeNext()) {
            haveKey_ = false;
            return key_;
        }
        if (fd() < 0 || ended_) return 0x0000;
        // An empty buffer blocks without limit; a prefix waits only for its remaining time.
        fill(count_ > 0 ? escapeWaitLeft() : -1);
    }
}

}  // namespace kestrin::posix
