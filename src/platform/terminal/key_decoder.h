#pragma once
// Turns the bytes a terminal sends for a key into the BIOS key word the PC
// keyboard would give, so that the name input's key tables apply unchanged.
// A pure function over bytes; the grammar it accepts heads the .cpp file.

#include <cstddef>
#include <cstdint>

namespace kestrin::terminal {

enum class DecodeStatus : uint8_t {
    key,         // `key` holds the word; `consumed` bytes were used
    dropped,     // `consumed` bytes make no key (unknown sequence, character outside CP437)
    incomplete,  // the bytes so far begin a key: wait for more, or until the Esc timeout
};

struct Decoded {
    DecodeStatus status = DecodeStatus::incomplete;
    uint16_t key = 0;
    std::size_t consumed = 0;
};

/// Decodes the first key in bytes[0..count). timedOut says that no more bytes
/// came within the Esc timeout, so a prefix must be resolved now: a lone Esc
/// is the Esc key, a cut-off sequence is dropped. utf8: the locale's
/// encoding is UTF-8; otherwise each byte from 80h is its CP437 character.
Decoded decodeKey(const uint8_t* bytes, std::size_t count, bool timedOut, bool utf8 = true);

}  // namespace kestrin::terminal
