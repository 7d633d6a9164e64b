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

}  // namespace kestrin::terminal
