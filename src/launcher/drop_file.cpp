#include "launcher/launcher.h"

namespace kestrin {

namespace {

// Each line of the layout as one byte: a name, or the index of its fixed text.
enum Line : uint8_t { zero, yes, no, port, place, seconds, minutes, graphics, player, sysop };

constexpr const char* fixedTexts[] = {"0",     "Y",   "N", "COM0:", "Nowhere, Special",
                                      "30000", "500", "GR"};

// clang-format off
constexpr Line layout[DropFileLines::count] = {
    port,                                                    // 1 communications port: local
    zero, zero, zero, zero,                                  // 2-5
    yes,                                                     // 6 screen display on
    no, no, no,                                              // 7-9
    player,                                                  // 10 user's full name
    place,                                                   // 11
    zero, zero, zero, zero, zero, zero,                      // 12-17
    seconds, minutes, graphics,                              // 18-20
    zero, zero, zero, zero, zero, zero, zero,                // 21-27
    zero, zero, zero, zero, zero, zero, zero,                // 28-34
    sysop,                                                   // 35 sysop's name
    player,                                                  // 36 user's alias
    zero, zero, zero, zero, zero, zero, zero, zero,          // 37-44
    zero, zero, zero, zero, zero, zero, zero, zero,          // 45-52
};
// clang-format on

// A line break or end-of-file mark inside a name would shift every later
// line for the readers of the file, so those bytes are written as blanks.
// Readers that take a line into 255 bytes with its line end and a zero
// would split a longer one the same way: a field holds at most 252 bytes.
constexpr std::size_t fieldLimit = 252;

Text asFieldText(const Text& name) {
    Text field = name;
    field.truncate(fieldLimit);
    for (std::size_t i = 0; i < field.length(); ++i) {
        uint8_t b = field[i];
        if (b == 10 || b == 13 || b == 26) field.set(i, ' ');
    }
    return field;
}

Text fromAsciiz(const char* s) {
    Text t;
    while (*s) t.append(static_cast<uint8_t>(*s++));
    return t;
}

}  // namespace

Text DropFileLines::operator[](std::size_t index) const {
    const Line line = layout[index];
    if (line == player) return asFieldText(player_);
    if (line == sysop) return asFieldText(sysop_);
    return fromAsciiz(fixedTexts[line]);
}

DropFileLines buildDropFileLines(const Text& playerName, const Text& sysopName) {
    return DropFileLines(playerName, sysopName);
}

}  // namespace kestrin
