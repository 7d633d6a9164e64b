#include "dos_name.h"

#include "text.h"

namespace kestrin {

namespace {

// Bytes below 32 and the eleven characters DOS keeps out of names.
constexpr bool isRefused(uint8_t c) {
    if (c < 32) return true;
    switch (c) {
        case '"':
        case '+':
        case ',':
        case ':':
        case ';':
        case '<':
        case '=':
        case '>':
        case '[':
        case ']':
        case '|': return true;
        default: return false;
    }
}

}  // namespace

ComponentShape shapeComponent(const uint8_t* chars, std::size_t count) {
    ComponentShape shape;
    using Kind = ComponentShape::Kind;
    for (std::size_t i = 0; i < count; ++i) {
        if (isRefused(chars[i])) {
            shape.kind = Kind::refused;
            return shape;
        }
    }
    if (count > 0 && chars[0] == '.') {
        // Only "." and ".." may begin with a dot; ".x", "..x" and "..." may not.
        if (count == 1)
            shape.kind = Kind::dot;
        else if (count == 2 && chars[1] == '.')
            shape.kind = Kind::dotDot;
        else
            shape.kind = Kind::refused;
        return shape;
    }
    bool dotSeen = false;
    uint8_t base = 0;
    uint8_t extension = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const uint8_t c = asciiUpper(chars[i]);
        if (c == '*' || c == '?') shape.wildcard = true;
        if (c == '.') {
            if (dotSeen) {
                shape.kind = Kind::refused;
                return shape;
            }
            dotSeen = true;
            shape.bytes[shape.length++] = '.';
            continue;
        }
        if (!dotSeen && base == 8) {
            // A ninth base character starts the extension.
            dotSeen = true;
            shape.bytes[shape.length++] = '.';
        }
        if (dotSeen) {
            if (extension == 3) continue;  // cut without a failure
            ++extension;
        } else {
            ++base;
        }
        shape.bytes[shape.length++] = static_cast<char>(c);
    }
    return shape;
}

}  // namespace kestrin
