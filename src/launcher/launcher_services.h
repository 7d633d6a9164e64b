#pragma once
// The service operations the launcher calls. Each call passes the main
// sequence's step number and goes through a non-inlined hook that records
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
    Process& process_;
    Lifecycle& lifecycle_;
    Console& console_;
    NameInput& input_;
    FileChannels& files_;
};

}  // namespace kestrin
