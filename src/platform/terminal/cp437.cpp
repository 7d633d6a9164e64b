/*
 * Translates between code page 437 bytes and Unicode through two constant tables, one for bytes
 * below 32 and one for bytes from 128. The byte-to-code-point lookup is the base: the UTF-8
 * encoder writes out its result, and the reverse lookup searches through it. The UTF-8 decoder
 * assembles a code point, then uses that reverse lookup to find the byte. Nothing is kept between
 * calls, so a sequence cut short must be passed again from its lead byte.
 */
#include "platform/terminal/cp437.h"

namespace kestrin::terminal {

namespace {

constexpr uint16_t low[32] = {
    0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022, 0x25D8, 0x25CB, 0x25D9,
    0x2642, 0x2640, 0x266A, 0x266B, 0x263C, 0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7,
    0x25AC, 0x21A8, 0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,
};

constexpr uint16_t high[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,  // 80
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,  // 90
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,  // A0
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,  // B0
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,  // C0
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,  // D0
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,  // E0
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,  // F0
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
};

// Plain ASCII stand-ins for 128 to 255: letters without their accents, box
// drawing as + - | and shades as #.
constexpr char highAscii[129] =  // 8 rows of 16
    "CueaaaaceeeiiiAA"
    "EaAooouuyOUcLYPf"
    "aiounNao?--24!<>"
    "###|++++++|+++++"
    "++++-++++++++=++"
    "+++++++++++#####"
    "aBGpSsutFTOd8fen"
    "=+><||/=o..Vn2# ";

}  // namespace

uint16_t cp437CodePoint(uint8_t b) {
    if (b < 32) return low[b];
    if (b == 127) return 0x2302;
    if (b > 127) return high[b - 128];
    return b;
}

int cp437FromCodePoint(uint32_t cp) {
    if (cp >= 32 && cp < 127) return static_cast<int>(cp);
    // The scan starts at 1 and skips 32 because both blanks stand for the space, which has already
    // returned above. Control codes and U+007F match no glyph and give -1, while U+2302 gives 127.
    for (int b = 1; b < 256; ++b)
        if (b != 32 && cp437CodePoint(static_cast<uint8_t>(b)) == cp) return b;
    return -1;
}

std::size_t cp437Utf8(uint8_t b, char* out) {
    const uint16_t cp = cp437CodePoint(b);
    if (cp < 0x80) {
        out[0] = static_cast<char>(cp);
        return 1;
    }
    if (cp < 0x800) {
        out[0] = static_cast<char>(0xC0 | (cp >> 6));
        out[1] = static_cast<char>(0x80 | (cp & 0x3F));
        return 2;
    }
    // Three bytes are enough because the tables hold 16-bit values: U+2588 becomes E2 96 88.
    out[0] = static_cast<char>(0xE0 | (cp >> 12));
    out[1] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out[2] = static_cast<char>(0x80 | (cp & 0x3F));
    return 3;
}

char cp437Ascii(uint8_t b) {
    if (b >= 32 && b < 127) return static_cast<char>(b);
    if (b >= 128) return highAscii[b - 128];
    return b == 0 ? ' ' : '.';
}

Utf8Character utf8Character(const uint8_t* bytes, std::size_t count, bool end) {
    Utf8Character c;
    c.consumed = 1;
    if (count == 0) return c;
    const uint8_t lead = bytes[0];
    std::size_t length = 0;
    uint32_t cp = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        cp = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        cp = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        cp = lead & 0x07;
    } else {
        return c;
    }
    for (std::size_t i = 1; i < length; ++i) {
        // Counts only the bytes accepted so far, so the byte that breaks a sequence is left for
        // the next call: E2 41 gives invalid with 1 consumed, and 41 can still be read as itself.
        c.consumed = i;
        if (i == count) {
            if (!end) c.status = Utf8Character::incomplete;
            return c;
        }
        if ((bytes[i] & 0xC0) != 0x80) return c;
        cp = cp << 6 | (bytes[i] & 0x3F);
    }
    c.consumed = length;
    // The smallest code point each length may carry, indexed by length: E0 80 80 decodes to 0,
    // below 0x800, so it stays invalid with all 3 bytes consumed.
    constexpr uint32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
    if (cp < least[length] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        return c;  // overlong, beyond Unicode, a surrogate
    const int b = cp437FromCodePoint(cp);
    // This also catches -1, which the cast below would otherwise turn into byte 255.
    if (b < 128) {
        c.status = Utf8Character::noCp437;
        return c;
    }
    c.status = Utf8Character::character;
    c.byte = static_cast<uint8_t>(b);
    return c;
}

}  // namespace kestrin::terminal
