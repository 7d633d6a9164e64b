#pragma once
// The service operations the launcher calls. Each call passes the main
// sequence's step number and goes through a non-inlined hook that records
// where the launcher called from, which a failure report names as its location.

#include <cstdint>

#include "launcher/launcher.h"
#include "text.h"

namespace kestrin {

class Run;

class LauncherServices {
public:
    constexpr explicit LauncherServices(Run& run) : run_(run) {}

    void rawCommandTail(uint8_t (&tail)[127]);

    [[gnu::noinline]] void clearScreen(uint8_t site);
    [[gnu::noinline]] void showLine(uint8_t site, const Text& text);
    [[gnu::noinline]] Text promptForText(uint8_t site, const Text& prompt);
    [[gnu::noinline]] void openFile(uint8_t site, const Text& name, uint16_t channel,
                                    int16_t recordLength, uint16_t mode);
    [[gnu::noinline]] void readRecord(uint8_t site, uint16_t channel, int32_t recordNumber,
                                      uint8_t* destination, uint16_t length);
    [[gnu::noinline]] void writeLine(uint8_t site, uint16_t channel, const Text& text);
    [[gnu::noinline]] void closeAll(uint8_t site);
    [[noreturn, gnu::noinline]] void endProgram(uint8_t site);

private:
    Run& run_;
};

// The main routine as startProgram calls it, on the run: the main sequence
// on that run's services. Inlined into the entry, so that the sequence's own
// code stays as it is.
[[noreturn, gnu::always_inline]] inline void runLauncher(Run& run) {
    LauncherServices services(run);
    runLauncher(services);
}

}  // namespace kestrin
