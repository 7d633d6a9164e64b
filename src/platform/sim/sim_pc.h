#pragma once
// A simulated PC: display, keyboard, standard input and output, drives and
// the DOS process, wired as one Platform. run() starts a fresh program on it:
// the sim's entry point, src/main/sim_main.cpp, defines it and the members
// that build and drop the run, so that nothing here includes the services.

#include <memory>

#include "platform/platform.h"
#include "platform/sim/sim_display.h"
#include "platform/sim/sim_files.h"
#include "platform/sim/sim_keyboard.h"
#include "platform/sim/sim_process.h"
#include "platform/sim/sim_stdio.h"

namespace kestrin {
class Run;
}

namespace kestrin::sim {

class SimPc {
public:
    explicit SimPc(uint8_t columns = 80, uint8_t rows = 25);
    ~SimPc();
    SimPc(const SimPc&) = delete;
    SimPc& operator=(const SimPc&) = delete;

    Platform platform() { return Platform{files, stdio, display, keyboard, process}; }

    // Runs the program once from startProgram to its exit; returns the exit status.
    int run();

    // The state of the last run, kept after run() returns (and reachable
    // during it, from the hooks of the sim pieces): the console's flags, the
    // failure, the location, the channels.
    Run& lastRun() { return *run_; }
    bool hasRun() const { return run_ != nullptr; }
    // How the last run ended: its status, and whether it took the DOS 1 way out.
    SimExit lastExit{};

    SimDisplay display;
    SimKeyboard keyboard;
    SimStdio stdio;
    SimFiles files;
    SimProcess process;

private:
    Platform wiring_;  // the Run refers to it, so it lives as long as the PC
    std::unique_ptr<Run> run_;
};

}  // namespace kestrin::sim
