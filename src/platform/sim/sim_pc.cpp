/*
 * Joins the simulated devices into one platform and runs the program on freshly built services
 * until a thrown exit gives its status.
 */
#include "platform/sim/sim_pc.h"

#include "services/run.h"

namespace kestrin::sim {

SimPc::SimPc(uint8_t columns, uint8_t rows)
    : display(columns, rows), stdio(display, keyboard), wiring_(platform()) {}

SimPc::~SimPc() = default;

int SimPc::run() {
    run_ = std::make_unique<Run>(wiring_);
    try {
        run_->lifecycle.startProgram();
    } catch (const SimExit& e) {
        lastExit = e;
        return e.status;
    }
}

}  // namespace kestrin::sim
