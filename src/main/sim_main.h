#pragma once
// The simulated PC's entry: each run() wires a fresh run of the services to
// the sim's platform and starts the launcher on it, as the DOS and POSIX
// entries do once per process.

#include <memory>

#include "platform/sim/sim_pc.h"
#include "services/run.h"

namespace kestrin::sim {

class SimPc : public SimMachine {
public:
    explicit SimPc(uint8_t columns = 80, uint8_t rows = 25);
    ~SimPc();

    // Runs the program once from startProgram to its exit; returns the exit status.
    int run();

    // The state of the last run, kept after run() returns (and reachable
    // during it, from the hooks of the sim pieces): the console's flags, the
    // failure, the location, the channels.
    Run& lastRun() { return *run_; }
    bool hasRun() const { return run_ != nullptr; }
    // How the last run ended: its status, and whether it took the DOS 1 way out.
    SimExit lastExit{};

private:
    Platform wiring_;  // the Run refers to it, so it lives as long as the PC
    std::unique_ptr<Run> run_;
};

}  // namespace kestrin::sim
