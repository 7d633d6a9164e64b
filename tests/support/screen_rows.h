#pragma once
// Every row of the simulated display, trailing blanks dropped: as its bytes,
// or as a UTF-8 terminal shows it (code page 437 glyphs), for comparing the
// two cell for cell.

#include <string>
#include <vector>

#include "platform/sim/sim_display.h"
#include "platform/terminal/cp437.h"

namespace kestrin::test {

inline std::vector<std::string> textRows(const sim::SimDisplay& display) {
    std::vector<std::string> rows;
    for (int r = 1; r <= display.rows; ++r) rows.push_back(display.rowText(r));
    return rows;
}

inline std::vector<std::string> utf8Rows(const sim::SimDisplay& display) {
    std::vector<std::string> rows;
    for (int r = 1; r <= display.rows; ++r) {
        std::string line;
        for (int c = 1; c <= display.columns; ++c) {
            char glyph[3];
            line.append(glyph, terminal::cp437Utf8(display.cell(r, c).character, glyph));
        }
        while (!line.empty() && line.back() == ' ') line.pop_back();
        rows.push_back(line);
    }
    return rows;
}

}  // namespace kestrin::test
