#pragma once
// The DOOR.SYS a run must write for a player's and a sysop's name, built from
// the tests' own table of its lines (door_sys_lines.inc), never from the
// program's: a test that compares with this compares the program with an
// independent statement of the file. Counts and sizes derive from the table.

#include <cstddef>
#include <string>
#include <vector>

namespace kestrin::test {

struct DoorSysRow {
    enum Kind { Fixed, Player, Sysop } kind;
    const char* text;  // a fixed line's text
};

// clang-format off
#define FIXED(t) DoorSysRow{DoorSysRow::Fixed, t},
#define PLAYER() DoorSysRow{DoorSysRow::Player, nullptr},
#define SYSOP() DoorSysRow{DoorSysRow::Sysop, nullptr},
inline const std::vector<DoorSysRow> doorSysRows = {
#include "door_sys_lines.inc"
};
#undef FIXED
#undef PLAYER
#undef SYSOP
// clang-format on

inline const std::string lineEnd = "\r\n";

// A name as its line holds it: a reader's 255-byte line buffer takes 252
// bytes of it, and a line break or end-of-file mark would split the file's
// lines, so those bytes stand as blanks.
inline std::string doorSysField(const std::string& name) {
    std::string field = name.substr(0, 252);
    for (char& c : field)
        if (c == '\n' || c == '\r' || c == '\x1a') c = ' ';
    return field;
}

// The sysop's name that an empty (or new) config.qdr gives: 32 zero bytes.
inline const std::string newConfigSysop(32, '\0');

inline std::vector<std::string> doorSysLines(const std::string& player, const std::string& sysop) {
    std::vector<std::string> lines;
    for (const DoorSysRow& row : doorSysRows) {
        switch (row.kind) {
            case DoorSysRow::Fixed: lines.push_back(row.text); break;
            case DoorSysRow::Player: lines.push_back(doorSysField(player)); break;
            case DoorSysRow::Sysop: lines.push_back(doorSysField(sysop)); break;
        }
    }
    return lines;
}

// The file's bytes: every line followed by its line end, nothing else.
inline std::string doorSys(const std::string& player, const std::string& sysop) {
    std::string file;
    for (const std::string& line : doorSysLines(player, sysop)) file += line + lineEnd;
    return file;
}

inline std::size_t doorSysLineCount() {
    return doorSysRows.size();
}

}  // namespace kestrin::test
