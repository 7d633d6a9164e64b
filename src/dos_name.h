#pragma once
// The DOS name rules for one component of a path: the characters DOS keeps
// out of names, the 8.3 shape, "." and "..". File-name qualification applies
// them to typed names; a platform whose real names are not DOS names applies
// them to find the DOS form of a real entry.

#include <cstddef>
#include <cstdint>

namespace kestrin {

// One component shaped by the name rules: at most 8 + "." + 3 characters.
struct ComponentShape {
    enum class Kind : uint8_t { name, dot, dotDot, refused };
    Kind kind = Kind::name;
    bool wildcard = false;  // an asterisk or question mark somewhere in it
    uint8_t length = 0;
    char bytes[12] = {};
};

// The name rules for one component's typed characters (no separators):
// a to z upper-cased, a ninth base character starts the extension, the
// extension keeps three characters.
ComponentShape shapeComponent(const uint8_t* chars, std::size_t count);

}  // namespace kestrin
