/*
 * Runs the launcher on the simulated PC and turns the thrown SimExit into a returned status.
 */
#include "main/sim_main.h"

#include "main/start_run.h"

namespace kestrin::sim {

SimPc::SimPc(uint8_t columns, uint8_t rows) : SimMachine(columns, rows), wiring_(platform()) {}

SimPc::~SimPc() = default;

int SimPc::run() {
    run_ = std::make_unique<Run>(wiring_);
    try {
        // Never returns normally, so no return statement follows the try.
        startRun(*run_, process);
    } catch (const SimExit& e) {
        lastExit = e;
        return e.status;
    }
}

}  // namespace kestrin::sim
