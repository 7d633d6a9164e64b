#pragma once
// The service operations the launcher calls. Each call passes its step of
// the main sequence and goes through a non-inlined hook that records
// where the launcher called from, which a failure report names as its location.

#include <cstdint>

#include "launcher/launcher.h"
#include "platform/process.h"
#include "services/console/console.h"
#include "services/console/name_input.h"
#include "services/files/file_channels.h"
#include "services/lifecycle/lifecycle.h"
#include "text.h"

namespace kestrin {

class LauncherServices {
public:
    constexpr LauncherServices(Process& process, Lifecycle& lifecycle, Console& console,
                               NameInput& input, FileChannels& files)
        : process_(process),
          lifecycle_(lifecycle),
          console_(console),
          input_(input),
          files_(files) {}

    void rawCommandTail(uint8_t (&tail)[127]);

    [[gnu::noinline]] void clearScreen(Step step);
    [[gnu::noinline]] void showLine(Step step, const Text& text);
    [[gnu::noinline]] Text promptForText(Step step, const Text& prompt);
    [[gnu::noinline]] void openFile(Step step, const Text& name, uint16_t channel,
                                    int16_t recordLength, uint16_t mode);
    [[gnu::noinline]] void readRecord(Step step, uint16_t channel, int32_t recordNumber,
                                      uint8_t* destination, uint16_t length);
    [[gnu::noinline]] void writeLine(Step step, uint16_t channel, const Text& text);
    [[gnu::noinline]] void closeAll(Step step);
    [[noreturn, gnu::noinline]] void endProgram(Step step);

private:
    // The step's number is the site the lifecycle records.
    void markStep(Step step, const void* returnAddress) {
        lifecycle_.markCall(static_cast<uint8_t>(step), returnAddress);
    }

    Process& process_;
    Lifecycle& lifecycle_;
    Console& console_;
    NameInput& input_;
    FileChannels& files_;
};

}  // namespace kestrin
