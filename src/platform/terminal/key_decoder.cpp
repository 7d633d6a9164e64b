// The bytes accepted, every common terminal's form at once (ESC = 1Bh, CSI =
// ESC [, SS3 = ESC O; m is xterm's modifier parameter, 1 + Shift 1 + Alt 2 +
// Ctrl 4; n is a VT220 key number):
//
//   key      = byte | utf8 | ESC | ESC-seq
//   byte     = 00h..7Fh other than ESC: Ctrl-Space (00h) gives Ctrl-2 (0300h),
//              08h and 7Fh Backspace (0E08h), 0Dh Enter, the rest their
//              BIOS word with the US scan code
//   utf8     = a UTF-8 sequence of 2 to 4 bytes: its CP437 byte (128 to 255)
//              with scan 0; dropped when CP437 has no such character there
//              (outside a UTF-8 locale, each byte 80h..FFh: that CP437 byte)
//   ESC      = ESC alone, when nothing follows within the Esc timeout: Esc
//   ESC-seq  = CSI csi | SS3 ss3 | ESC CSI csi | ESC SS3 ss3   (the last two: Alt)
//            | ESC letter | ESC digit | ESC - | ESC =          (Alt with it)
//            | ESC other                                        (dropped)
//   csi      = [ A..E                                  Linux console F1 to F5
//            | params final
//   params   = number? (; number)*    numbers of digits; a private marker
//              (< = > ?), an intermediate byte or more than 4 numbers make
//              the sequence unknown
//   final    = A B C D H F    Up Down Right Left Home End     (params 1;m)
//            | P Q R S        F1 to F4                        (params 1;m)
//            | Z              Shift-Tab
//            | a b c d        rxvt Shift with Up Down Right Left
//            | ~              VT220 key n (;m): 1 7 Home, 2 Ins, 3 Del, 4 8 End,
//                             5 PgUp, 6 PgDn, 11..15 F1..F5, 17..21 F6..F10,
//                             23 24 F11 F12, 25 26 28 29 31..34 Shift-F3..F10
//            | ^ $ @          rxvt: key n with Ctrl, Shift, Ctrl+Shift
//   ss3      = params final2
//   final2   = A B C D H F P Q R S   as for csi (params 1;m, or m alone)
//            | a b c d        rxvt Ctrl with Up Down Right Left
//            | M j k l m n o p..y X  keypad Enter * + , - . / 0..9 =
//
// Anything else that starts with CSI or SS3 runs to its final byte (40h..7Eh)
// and is dropped whole; a sequence broken by a byte outside CSI's ranges is
// dropped up to that byte; one of more than 32 bytes is dropped.

#include "platform/terminal/key_decoder.h"

#include "platform/bios_keys.h"
#include "platform/terminal/cp437.h"

namespace kestrin::terminal {

namespace {

using bios::CursorKey;

constexpr uint8_t esc = 0x1B;
constexpr std::size_t maxSequence = 32;

constexpr Decoded key(uint16_t word, std::size_t consumed) {
    return Decoded{DecodeStatus::key, word, consumed};
}
constexpr Decoded dropped(std::size_t consumed) {
    return Decoded{DecodeStatus::dropped, 0, consumed};
}
constexpr Decoded incomplete() {
    return Decoded{};
}
constexpr Decoded maybe(uint16_t word, std::size_t consumed) {
    return word != 0 ? key(word, consumed) : dropped(consumed);
}

// Byte 0 is Ctrl-Space: the Ctrl-2 key, never the Ctrl-Break word 0000h.
// 7Fh is the erase key of most terminals.
constexpr uint16_t plainByte(uint8_t b) {
    if (b == 0) return bios::ctrl2;
    if (b == 0x7F) return bios::backspace;
    return bios::asciiKey(b);
}

// A parsed CSI or SS3 sequence.
struct Sequence {
    unsigned params[4] = {0, 0, 0, 0};
    unsigned paramCount = 0;
    bool unknown = false;
    uint8_t final = 0;
    std::size_t length = 0;  // bytes from the ESC to the final, inclusive
};

// The modifier bits of the parameter at index i, or none.
constexpr uint8_t modifiersAt(const Sequence& s, unsigned i) {
    if (s.paramCount <= i || s.params[i] < 2) return 0;
    return static_cast<uint8_t>((s.params[i] - 1) & 7);
}

constexpr uint16_t vt220Key(unsigned n, uint8_t modifiers) {
    switch (n) {
        case 1:
        case 7: return bios::cursorKey(CursorKey::home, modifiers);
        case 2: return bios::cursorKey(CursorKey::insert, modifiers);
        case 3: return bios::cursorKey(CursorKey::del, modifiers);
        case 4:
        case 8: return bios::cursorKey(CursorKey::end, modifiers);
        case 5: return bios::cursorKey(CursorKey::pageUp, modifiers);
        case 6: return bios::cursorKey(CursorKey::pageDown, modifiers);
        case 11:
        case 12:
        case 13:
        case 14:
        case 15: return bios::functionKey(n - 10, modifiers);
        case 17:
        case 18:
        case 19:
        case 20:
        case 21: return bios::functionKey(n - 11, modifiers);
        case 23:
        case 24: return bios::functionKey(n - 12, modifiers);
        case 25:
        case 26: return bios::functionKey(n - 22, modifiers | bios::shift);
        case 28:
        case 29: return bios::functionKey(n - 23, modifiers | bios::shift);
        case 31:
        case 32:
        case 33:
        case 34: return bios::functionKey(n - 24, modifiers | bios::shift);
        default: return 0;
    }
}

// The final letters shared by CSI and SS3: cursor keys and F1 to F4.
constexpr uint16_t letterKey(uint8_t final, uint8_t modifiers) {
    switch (final) {
        case 'A': return bios::cursorKey(CursorKey::up, modifiers);
        case 'B': return bios::cursorKey(CursorKey::down, modifiers);
        case 'C': return bios::cursorKey(CursorKey::right, modifiers);
        case 'D': return bios::cursorKey(CursorKey::left, modifiers);
        case 'H': return bios::cursorKey(CursorKey::home, modifiers);
        case 'F': return bios::cursorKey(CursorKey::end, modifiers);
        case 'P':
        case 'Q':
        case 'R':
        case 'S': return bios::functionKey(final - 'P' + 1u, modifiers);
        default: return 0;
    }
}

constexpr uint16_t rxvtArrow(uint8_t final, uint8_t modifiers) {
    return letterKey(static_cast<uint8_t>(final - 'a' + 'A'), modifiers);
}

constexpr uint16_t csiKey(const Sequence& s, uint8_t extra) {
    if (s.unknown) return 0;
    const unsigned n = s.paramCount > 0 ? s.params[0] : 0;
    switch (s.final) {
        case '~': return vt220Key(n, modifiersAt(s, 1) | extra);
        case '^': return vt220Key(n, bios::ctrl | extra);
        case '$': return vt220Key(n, bios::shift | extra);
        case '@': return vt220Key(n, bios::ctrl | bios::shift | extra);
        case 'Z': return bios::shiftTab;
        case 'a':
        case 'b':
        case 'c':
        case 'd': return rxvtArrow(s.final, bios::shift | extra);
        default: return letterKey(s.final, modifiersAt(s, 1) | extra);
    }
}

constexpr uint16_t ss3Key(const Sequence& s, uint8_t extra) {
    if (s.unknown) return 0;
    // Older xterms put the modifier alone: ESC O 5 P.
    const uint8_t m =
        static_cast<uint8_t>((s.paramCount == 1 ? modifiersAt(s, 0) : modifiersAt(s, 1)) | extra);
    switch (s.final) {
        case 'a':
        case 'b':
        case 'c':
        case 'd': return rxvtArrow(s.final, bios::ctrl | extra);
        case 'M': return bios::enter;
        case 'j': return bios::asciiKey('*');
        case 'k': return bios::asciiKey('+');
        case 'l': return bios::asciiKey(',');
        case 'm': return bios::asciiKey('-');
        case 'n': return bios::asciiKey('.');
        case 'o': return bios::asciiKey('/');
        case 'X': return bios::asciiKey('=');
        default: break;
    }
    if (s.final >= 'p' && s.final <= 'y')
        return bios::asciiKey(static_cast<uint8_t>('0' + s.final - 'p'));
    return letterKey(s.final, m);
}

enum class Parse : uint8_t { done, incomplete, broken };

// Parses parameters and the final byte from bytes[start]; s.length counts
// from bytes[0]. On a broken sequence s.length is where it broke.
constexpr Parse parseSequence(const uint8_t* bytes, std::size_t count, std::size_t start,
                              Sequence& s) {
    bool inNumber = false;
    for (std::size_t i = start; i < count; ++i) {
        if (i >= maxSequence) {
            s.length = i;
            return Parse::broken;
        }
        const uint8_t b = bytes[i];
        if (b >= '0' && b <= '9') {
            if (!inNumber) {
                if (s.paramCount == 4)
                    s.unknown = true;  // no key has so many
                else
                    ++s.paramCount;
                inNumber = true;
            }
            unsigned& p = s.params[s.paramCount - 1];
            if (p < 1000) p = p * 10 + (b - '0');
        } else if (b == ';' || b == ':') {
            if (!inNumber) {  // an empty parameter
                if (s.paramCount == 4)
                    s.unknown = true;
                else
                    ++s.paramCount;
            }
            inNumber = false;
        } else if (b >= '<' && b <= '?') {
            s.unknown = true;
        } else if (b == '$' || (b >= 0x40 && b <= 0x7E)) {
            // '$' is rxvt's Shift final, never an intermediate in a key.
            s.final = b;
            s.length = i + 1;
            return Parse::done;
        } else if (b >= 0x20 && b <= 0x2F) {
            // an intermediate byte: allowed, it makes the key unknown
            s.unknown = true;
        } else {
            s.length = i;
            return Parse::broken;
        }
    }
    s.length = count;
    return Parse::incomplete;
}

// CSI or SS3 whose introducer letter stands at bytes[at]; extra is Alt when
// the sequence came after one more ESC.
constexpr Decoded decodeSequence(const uint8_t* bytes, std::size_t count, std::size_t at,
                                 bool timedOut, uint8_t extra) {
    const bool csi = bytes[at] == '[';
    if (csi && count > at + 1 && bytes[at + 1] == '[') {  // Linux console F1 to F5
        if (count == at + 2) return timedOut ? dropped(count) : incomplete();
        const uint8_t f = bytes[at + 2];
        if (f >= 'A' && f <= 'E') return key(bios::functionKey(f - 'A' + 1u, extra), at + 3);
        return dropped(at + 3);
    }
    Sequence s;
    switch (parseSequence(bytes, count, at + 1, s)) {
        case Parse::incomplete: return timedOut ? dropped(count) : incomplete();
        case Parse::broken: return dropped(s.length);
        case Parse::done: break;
    }
    return maybe(csi ? csiKey(s, extra) : ss3Key(s, extra), s.length);
}

constexpr Decoded decodeEscape(const uint8_t* bytes, std::size_t count, bool timedOut) {
    if (count == 1) return timedOut ? key(bios::escape, 1) : incomplete();
    const uint8_t next = bytes[1];
    if (next == '[' || next == 'O') {
        // ESC O alone is Alt-O; ESC [ alone makes no key.
        if (count == 2 && timedOut) return next == 'O' ? key(bios::altKey('O'), 2) : dropped(2);
        return decodeSequence(bytes, count, 1, timedOut, 0);
    }
    if (next == esc) {
        if (count == 2) return timedOut ? key(bios::escape, 1) : incomplete();
        if (bytes[2] == '[' || bytes[2] == 'O') {
            Decoded d = decodeSequence(bytes, count, 2, timedOut, bios::alt);
            if (d.status == DecodeStatus::dropped && d.consumed <= 2) d.consumed = 3;
            return d;
        }
        return key(bios::escape, 1);  // Esc twice: the second starts again
    }
    // A terminal sends Alt with a key as ESC and the key.
    return maybe(bios::altKey(next), 2);
}

Decoded decodeUtf8(const uint8_t* bytes, std::size_t count, bool timedOut) {
    const Utf8Character c = utf8Character(bytes, count, timedOut);
    switch (c.status) {
        case Utf8Character::character: return key(bios::keyWord(0, c.byte), c.consumed);
        case Utf8Character::incomplete: return incomplete();
        case Utf8Character::noCp437:
        case Utf8Character::invalid: return dropped(c.consumed);
    }
    return dropped(c.consumed);
}

}  // namespace

Decoded decodeKey(const uint8_t* bytes, std::size_t count, bool timedOut, bool utf8) {
    if (count == 0) return incomplete();
    const uint8_t b = bytes[0];
    if (b == esc) return decodeEscape(bytes, count, timedOut);
    if (b < 0x80) return key(plainByte(b), 1);
    // Outside a UTF-8 locale a byte is its CP437 character.
    if (!utf8) return key(bios::keyWord(0, b), 1);
    return decodeUtf8(bytes, count, timedOut);
}

}  // namespace kestrin::terminal
