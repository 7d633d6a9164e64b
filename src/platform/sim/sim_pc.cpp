#include "platform/sim/sim_pc.h"

#include <memory>

#include "services/run.h"

namespace kestrin::sim {

int SimPc::run() {
    Platform p = platform();
    auto program = std::make_unique<Run>(p);
    try {
        program->lifecycle.startProgram();
    } catch (const SimExit& e) {
        return e.status;
    }
}

}  // namespace kestrin::sim
