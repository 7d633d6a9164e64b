#pragma once
// The process-level DOS services: version, command tail, environment, memory,
// Ctrl-Break checking, interrupt vectors, the equipment list and the exit.

#include <cstdint>

#include "text.h"

namespace kestrin {

struct DosVersion {
    uint8_t major = 5;
    uint8_t minor = 0;
};

// Where a failure report says it arose: segment and offset.
struct Location {
    uint16_t segment = 0;
    uint16_t offset = 0;
};

// The program's own interrupt handlers, installed at start.
enum class Handler : uint8_t { divideError, overflow, criticalError };

// The contract of every platform; the sim and POSIX implement it as such.
namespace abstract {

class Process {
public:
    /// 30h: the DOS version.
    virtual DosVersion dosVersion() = 0;
    /// The raw command tail: the 127 bytes at PSP offsets 81h to FFh.
    virtual void commandTail(uint8_t (&tail)[127]) = 0;
    /// The environment string with this index (0 first), without its zero;
    /// false past the last one.
    virtual bool environmentString(uint16_t index, Text& out) = 0;
    /// 4Ah: give back what lies beyond the data area of the memory block.
    virtual void shrinkMemory() = 0;
    /// 3300h: DOS's Ctrl-Break checking setting.
    virtual bool ctrlBreakChecking() = 0;
    /// 3301h: set DOS's Ctrl-Break checking.
    virtual void setCtrlBreakChecking(bool on) = 0;
    /// 35h: an interrupt vector as segment:offset.
    virtual uint32_t getVector(uint8_t number) = 0;
    /// 25h: set an interrupt vector.
    virtual void setVector(uint8_t number, uint32_t address) = 0;
    /// The address of one of the program's own handlers, for setVector.
    virtual uint32_t handlerAddress(Handler handler) = 0;
    /// int 11h bit 1: a maths coprocessor is fitted.
    virtual bool coprocessorFitted() = 0;
    /// The location of a call into a service: site is the main sequence's
    /// step, returnAddress the call's return address (used on DOS).
    virtual Location callLocation(uint8_t site, const void* returnAddress) = 0;
    /// The pause before the key prompt reads its key.
    virtual void keyPromptPause() = 0;
    /// Holds back (true) or lets through (false) outside requests to end the
    /// process while the drop file is being written; nothing on DOS.
    virtual void holdInterruptions(bool hold) = 0;
    /// 4Ch: end the program with an exit status.
    [[noreturn]] virtual void exit(uint8_t status) = 0;
    /// int 20h: end the program the DOS 1 way.
    [[noreturn]] virtual void exitDos1() = 0;

protected:
    ~Process() = default;
};

}  // namespace abstract

}  // namespace kestrin

// Which class the services call by this name: the abstract one, or the
// build's one platform (platform_binding.h on the build's include path).
#include "platform_binding.h"
