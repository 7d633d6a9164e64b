#pragma once
// The simulated display as a UTF-8 terminal shows it, for comparing the two
// cell for cell: each row in code page 437 glyphs, trailing blanks dropped.

#include <string>
#include <vector>

#include "platform/posix/cp437.h"
#include "platform/sim/sim_display.h"

namespace kestrin::test {

inline std::vector<std::string> utf8Rows(const sim::SimDisplay& display) {
    std::vector<std::string> rows;
    for (int r = 1; r <= display.rows; ++r) {
        std::string line;
        for (int c = 1; c <= display.columns; ++c) {
            char glyph[3];
            line.append(glyph, posix::cp437Utf8(display.cell(r, c).character, glyph));
        }
        while (!line.empty() && line.back() == ' ') line.pop_back();
        rows.push_back(line);
    }
    return rows;
}

}  // namespace kestrin::test
