#pragma once
// The process on DOS: version, program segment prefix, environment, memory
// block, Ctrl-Break checking, interrupt vectors, the program's own handlers
// and the exit.
//
// DOS's Ctrl-Break handling is the checking setting and int 23h. Switching
// the checking off also takes int 23h for the program (ctrl_break.h), since
// some kernels call it on console output whatever the setting; exit() gives
// it back, after the lifecycle has put back the other vectors.

#include "platform/process.h"

namespace kestrin::dos {

// The services' Process in the DOS build (binding/platform_binding.h): the
// operations of abstract::Process, called directly.
class DosProcess {
public:
    DosVersion dosVersion();
    void commandTail(uint8_t (&tail)[127]);
    bool environmentString(uint16_t index, Text& out);
    void shrinkMemory();
    bool ctrlBreakChecking();
    void setCtrlBreakChecking(bool on);
    uint32_t getVector(uint8_t number);
    void setVector(uint8_t number, uint32_t address);
    uint32_t handlerAddress(Handler handler);
    bool coprocessorFitted();
    Location callLocation(uint8_t site, const void* returnAddress);
    void keyPromptPause();
    void holdInterruptions(bool) {}
    [[noreturn]] void exit(uint8_t status);
    [[noreturn]] void exitDos1();

private:
    bool breakVectorTaken_ = false;
    uint32_t savedBreakVector_ = 0;
};

}  // namespace kestrin::dos

// The interrupt entries in traps.S.
extern "C" {
void dosDivideErrorEntry();
void dosOverflowEntry();
void dosCriticalErrorEntry();

// Called by the trap entries, on the program's stack with DS = ES = CS.
// Each program that links traps.S defines them (KESTRIN: raiseFailure).
[[noreturn, gnu::regparm(0)]] void dosDivideErrorTrap();
// ip: the offset just after the INTO that trapped.
[[noreturn, gnu::regparm(0)]] void dosOverflowTrap(uint32_t ip);
}
