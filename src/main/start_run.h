#pragma once
// Every entry point ends here: the launcher's bundle of the run's services,
// and the start-up with the launcher's main sequence on it. Inlined, so that
// on DOS the sequence is called straight from the entry.

#include "launcher/launcher_services.h"
#include "services/run.h"

namespace kestrin {

[[noreturn, gnu::always_inline]] inline void startRun(Run& run, Process& process) {
    LauncherServices services(process, run.lifecycle, run.console, run.input, run.files);
    run.lifecycle.startProgram<runLauncher>(services);
}

}  // namespace kestrin
