#pragma once
// The simulated process: DOS version, command tail, environment, vectors,
// Ctrl-Break setting, and an exit that ends the run by throwing SimExit.

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/process.h"

namespace kestrin::sim {

// Thrown by exit: how a test sees the end of a run.
struct SimExit {
    int status;
    bool dos1;
};

class SimProcess final : public Process {
public:
    SimProcess();

    DosVersion dosVersion() override;
    void commandTail(uint8_t (&tail)[127]) override;
    bool environmentString(uint16_t index, Text& out) override;
    void shrinkMemory() override;
    bool ctrlBreakChecking() override;
    void setCtrlBreakChecking(bool on) override;
    uint32_t getVector(uint8_t number) override;
    void setVector(uint8_t number, uint32_t address) override;
    uint32_t handlerAddress(Handler handler) override;
    bool coprocessorFitted() override;
    Location callLocation(uint8_t site, const void* returnAddress) override;
    void keyPromptPause() override;
    void holdInterruptions(bool hold) override;
    [[noreturn]] void exit(uint8_t status) override;
    [[noreturn]] void exitDos1() override;

    // The handler address that handlerAddress gives for a handler.
    static constexpr uint32_t handlerBase = 0x10000000u;

    DosVersion version{5, 0};
    std::string tail;  // the bytes after the program's name; a 13 is put after them
    std::vector<std::string> environment;
    bool breakChecking = true;  // DOS's own setting, as the run found it
    bool coprocessor = true;
    bool interruptionsHeld = false;
    int memoryShrinks = 0;
    // When set, the location every call gives, as a real program's return
    // addresses would (for the report's digits); otherwise segment 0 and the
    // call site's number.
    std::optional<Location> fixedCallLocation;
    int pauses = 0;
    // Runs inside the key prompt's pause: a test puts keys "pressed during the
    // pause" into the keyboard here, or looks at the machine mid-run.
    std::function<void()> duringPause;
    std::array<uint32_t, 256> vectors{};  // each starts as a distinct address
};

}  // namespace kestrin::sim
