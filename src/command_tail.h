#pragma once
// The command-tail rule, in one place for the launcher and for a platform
// that must know the tail's folder before the launcher runs (to hold it).

#include <cstddef>
#include <cstdint>

#include "text.h"

namespace kestrin {

// The bytes of the raw tail (PSP 81h to FFh) that the rule keeps: from the
// first byte that is not a blank, up to the first 13 or 0, without the
// blanks before that end (a DOS shell leaves the one before a redirection,
// "KESTRIN C:\BBS\ < IN.TXT", which kept would end up in the drop file's
// name).
struct TailSpan {
    std::size_t begin = 0;
    std::size_t end = 0;
};

// The rule has no length limit of its own: DOS's 127 bytes are the caller's.
constexpr TailSpan commandTailSpan(const uint8_t* raw, std::size_t count) {
    TailSpan s;
    while (s.begin < count && raw[s.begin] == ' ') ++s.begin;
    s.end = s.begin;
    while (s.end < count && raw[s.end] != 13 && raw[s.end] != 0) ++s.end;
    while (s.end > s.begin && raw[s.end - 1] == ' ') --s.end;
    return s;
}

// The tail: those bytes with a to z upper-cased.
constexpr Text applyCommandTailRule(const uint8_t* raw, std::size_t count) {
    const TailSpan s = commandTailSpan(raw, count);
    Text result;
    for (std::size_t i = s.begin; i < s.end; ++i) result.append(asciiUpper(raw[i]));
    return result;
}
constexpr Text applyCommandTailRule(const uint8_t (&rawTail)[127]) {
    return applyCommandTailRule(rawTail, sizeof rawTail);
}

}  // namespace kestrin
