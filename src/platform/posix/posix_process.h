#pragma once
// The process on POSIX: arguments as a DOS command tail, the environment,
// signals, and the exit.

#include <cstdint>

#include "platform/process.h"

namespace kestrin::posix {

class PosixProcess final : public Process {
public:
    PosixProcess(int argc, char** argv) : argc_(argc), argv_(argv) {}

    DosVersion dosVersion() override { return DosVersion{5, 0}; }
    void commandTail(uint8_t (&tail)[127]) override;
    bool environmentString(uint16_t index, Text& out) override;
    void shrinkMemory() override {}
    bool ctrlBreakChecking() override { return false; }
    void setCtrlBreakChecking(bool) override {}
    uint32_t getVector(uint8_t) override { return 0; }
    void setVector(uint8_t, uint32_t) override {}
    uint32_t handlerAddress(Handler) override { return 0; }
    bool coprocessorFitted() override { return true; }
    Location callLocation(uint8_t site, const void*) override { return Location{0, site}; }
    void keyPromptPause() override {}
    void holdInterruptions(bool) override {}
    [[noreturn]] void exit(uint8_t status) override;
    [[noreturn]] void exitDos1() override;

private:
    int argc_;
    char** argv_;
};

}  // namespace kestrin::posix
