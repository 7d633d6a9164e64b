#pragma once
// The PC character set (code page 437) as Unicode: every byte's glyph, the
// control glyphs 1 to 31 and 127 included, for showing display cells on a
// UTF-8 terminal, and the reverse for typed UTF-8.

#include <cstddef>
#include <cstdint>

namespace kestrin::terminal {

/// The code point of byte b's glyph (0 and 32 both give the blank U+0020).
uint16_t cp437CodePoint(uint8_t b);
/// The byte whose glyph is code point cp, or -1 when code page 437 has none.
int cp437FromCodePoint(uint32_t cp);
/// Byte b's glyph in UTF-8 into out (room for 3 bytes); returns the length.
std::size_t cp437Utf8(uint8_t b, char* out);
/// Byte b on a terminal that is not UTF-8: itself from 32 to 126, else a
/// plain ASCII stand-in.
char cp437Ascii(uint8_t b);

/// The first character of UTF-8 bytes that do not begin with ASCII, as code
/// page 437 takes it.
struct Utf8Character {
    enum Status : uint8_t {
        character,   // `byte` is its CP437 byte, 128 to 255
        noCp437,     // a character that CP437 has not among 128 to 255
        invalid,     // the first byte is no part of a valid UTF-8 character
        incomplete,  // the bytes so far begin one: more are needed
    };
    Status status = invalid;
    uint8_t byte = 0;
    // Of a character or noCp437: its bytes. Invalid: the broken sequence so
    // far, of which a decoder that keeps such bytes takes the first alone.
    std::size_t consumed = 0;
};
/// end: no more bytes will follow, so a beginning is invalid. Only CP437's
/// characters 128 to 255 count: its glyphs for the bytes below 32 and 127
/// stand for control bytes, and a pasted heart must not arrive as Ctrl-C.
Utf8Character utf8Character(const uint8_t* bytes, std::size_t count, bool end);

}  // namespace kestrin::terminal
