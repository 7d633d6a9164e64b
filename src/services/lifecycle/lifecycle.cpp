#include "services/lifecycle/lifecycle.h"

#include "launcher/launcher.h"
#include "launcher/launcher_services.h"
#include "services/run.h"

namespace kestrin {

// Least form until start-up and termination land.
void Lifecycle::startProgram() {
    run_.console.setUpConsole();
    run_.console.testRedirection();
    LauncherServices services(run_);
    runLauncher(services);
}

void Lifecycle::markCall(uint8_t site, const void* returnAddress) {
    location = run_.platform.process.callLocation(site, returnAddress);
}

void Lifecycle::raiseFailure(FailureCode code) {
    currentFailure = FailureState::Numbered;
    currentCode = code;
    reportFailure(code);
    terminateRun();
}

void Lifecycle::reportFailure(FailureCode) {}

void Lifecycle::endProgram() {
    currentFailure = FailureState::None;
    terminateRun();
}

void Lifecycle::breakProgram() {
    currentFailure = FailureState::Break;
    terminateRun();
}

void Lifecycle::terminateRun() {
    run_.files.closeAll();
    run_.console.restoreConsole();
    run_.platform.process.exit(0);
    __builtin_unreachable();  // a virtual call loses its noreturn
}

}  // namespace kestrin
