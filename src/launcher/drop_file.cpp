#include "launcher/launcher.h"

namespace kestrin {

namespace {

enum class Source : uint8_t { Fixed, Player, Sysop };

struct LineSource {
    Source source;
    const char* text;
};

constexpr LineSource P{Source::Player, nullptr};
constexpr LineSource S{Source::Sysop, nullptr};
constexpr LineSource Z{Source::Fixed, "0"};
constexpr LineSource Yes{Source::Fixed, "Y"};
constexpr LineSource No{Source::Fixed, "N"};

constexpr LineSource layout[DropFileLines::count] = {
    {Source::Fixed, "COM0:"},                      // 1 communications port: local
    Z, Z, Z, Z,                                    // 2-5
    Yes,                                           // 6 screen display on
    No, No, No,                                    // 7-9
    P,                                             // 10 user's full name
    {Source::Fixed, "Nowhere, Special"},           // 11
    Z, Z, Z, Z, Z, Z,                              // 12-17
    {Source::Fixed, "30000"},                      // 18 seconds left
    {Source::Fixed, "500"},                        // 19 minutes left
    {Source::Fixed, "GR"},                         // 20 graphics
    Z, Z, Z, Z, Z, Z, Z, Z, Z, Z, Z, Z, Z, Z,      // 21-34
    S,                                             // 35 sysop's name
    P,                                             // 36 user's alias
    Z, Z, Z, Z, Z, Z, Z, Z, Z, Z, Z, Z, Z, Z, Z, Z,  // 37-52
};

// A line break or end-of-file mark inside a name would shift every later
// line for the readers of the file, so those bytes are written as blanks.
Text asFieldText(const Text& name) {
    Text field = name;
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
    const LineSource& line = layout[index];
    switch (line.source) {
        case Source::Player: return asFieldText(player_);
        case Source::Sysop: return asFieldText(sysop_);
        case Source::Fixed: break;
    }
    return fromAsciiz(line.text);
}

DropFileLines buildDropFileLines(const Text& playerName, const Text& sysopName) {
    return DropFileLines(playerName, sysopName);
}

}  // namespace kestrin
