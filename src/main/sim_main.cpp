// The simulated PC's entry: each run() wires a fresh run of the services to
// the sim's platform and starts the launcher on it, as the DOS and POSIX
// entries do once per process. The PC's constructor and destructor live here
// too, since they build and drop that run.

#include "launcher/launcher_services.h"
#include "platform/sim/sim_pc.h"
#include "services/run.h"

namespace kestrin::sim {

SimPc::SimPc(uint8_t columns, uint8_t rows)
    : display(columns, rows), stdio(display, keyboard), wiring_(platform()) {}

SimPc::~SimPc() = default;

int SimPc::run() {
    run_ = std::make_unique<Run>(wiring_);
    try {
        run_->lifecycle.startProgram<runLauncher>();
    } catch (const SimExit& e) {
        lastExit = e;
        return e.status;
    }
}

}  // namespace kestrin::sim
