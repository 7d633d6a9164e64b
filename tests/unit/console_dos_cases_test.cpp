// The DOSBox console cases (tests/dos/cases/console-*) compare KESTRIN.COM's
// screen with their screen.txt; here the simulated PC, set up as each case's
// machine is, must show exactly that screen, every cell in attribute 7 on a
// text display. Together: the DOS screen equals the sim's, cell for cell.

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "../support/host_files.h"
#include "main/sim_main.h"
#include "services/run.h"

namespace kestrin {
namespace {

std::vector<std::string> readLines(const std::string& path) {
    std::ifstream f(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(f, line);) lines.push_back(line);
    return lines;
}

TEST(ConsoleDosCases, SimShowsTheScreenOfEachCase) {
    struct Case {
        const char* name;
        uint8_t columns, rows, mode;
        Adapter adapter;
        bool filledToLastRow;  // run.bat leaves 50 lines of text, the cursor on the last row
    } cases[] = {
        {"console-dialogue", 80, 25, 3, Adapter::vga, false},
        {"console-40-columns", 40, 25, 1, Adapter::vga, false},
        {"console-50-rows", 80, 50, 3, Adapter::vga, true},
        {"console-hercules", 80, 25, 7, Adapter::mda, false},
        {"console-cga", 80, 25, 3, Adapter::cga, false},
        {"console-43-rows", 80, 43, 3, Adapter::ega, false},
        {"console-graphics", 40, 25, 0x13, Adapter::vga, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto expected = readLines(test::dosCasesFolder() + "/" + c.name + "/screen.txt");
        ASSERT_FALSE(expected.empty());
        EXPECT_EQ(expected[0], std::to_string(c.columns) + "x" + std::to_string(c.rows));

        sim::SimPc pc(c.columns, c.rows);
        pc.display.mode = c.mode;
        pc.display.kind = c.adapter;
        pc.display.stuckStatus = c.adapter == Adapter::mda;  // a Hercules' port reads FFh
        if (c.filledToLastRow) {
            for (int r = 1; r <= c.rows; ++r)
                for (char ch : "line of the screen before the run")
                    if (ch) pc.display.teletype(static_cast<uint8_t>(ch));
            pc.display.placeCursor(c.rows, 1);
        }
        pc.files.addDirectory("C:\\BBS");
        pc.files.files["C:\\CONFIG.QDR"].bytes = std::string(204, ' ');
        pc.process.tail = " C:\\BBS\\";
        pc.keyboard.type("Ace<Enter>", true);  // KEYS puts them into the BIOS buffer first
        ASSERT_EQ(pc.run(), 0);
        EXPECT_EQ(pc.stdio.output, "");  // no report
        for (int r = 1; r <= c.rows; ++r) {
            const std::string want = size_t(r) < expected.size() ? expected[size_t(r)] : "";
            EXPECT_EQ(pc.display.rowText(r), want) << "row " << r;
            if (c.mode == 0x13) continue;
            for (int col = 1; col <= c.columns; ++col)
                ASSERT_EQ(pc.display.cell(r, col).attribute, 7) << r << "," << col;
        }
        EXPECT_TRUE(pc.files.files.count("C:\\BBS\\DOOR.SYS"));
    }
}

}  // namespace
}  // namespace kestrin
