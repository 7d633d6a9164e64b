#pragma once
// A console on a simulated PC, set up as start-up does, for tests that drive
// the console's operations directly. Build it after setting the display and
// standard handles of `pc` as the run should find them:
//
//   kestrin::test::SimConsole t(80, 25);
//   t.pc.display.placeCursor(25, 1);
//   t.start();                    // setUpConsole + testRedirection
//   t.console().showLine("Hello");
//   EXPECT_EQ(t.screen()[0], "Hello");

#include <memory>
#include <string>
#include <vector>

#include "main/sim_main.h"
#include "screen_rows.h"
#include "services/run.h"
#include "texts.h"

namespace kestrin::test {

struct SimConsole {
    explicit SimConsole(uint8_t columns = 80, uint8_t rows = 25)
        : pc(columns, rows), platform(pc.platform()), run(std::make_unique<Run>(platform)) {}

    void start() {
        run->console.setUpConsole();
        run->console.testRedirection();
    }
    Console& console() { return run->console; }
    const ConsoleState& state() const { return run->console.state(); }

    std::vector<std::string> screen() const { return textRows(pc.display); }

    sim::SimPc pc;
    Platform platform;
    std::unique_ptr<Run> run;
};

}  // namespace kestrin::test
