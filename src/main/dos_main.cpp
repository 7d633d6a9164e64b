// KESTRIN.COM: the DOS platform wired to the services. Everything is
// constinit: no constructor runs before dosMain, since nothing would call it.

#include <new>

#include "main/start_run.h"
#include "platform/dos/bios_call.h"
#include "platform/dos/dos_pc.h"

namespace {

constinit kestrin::dos::DosPc pc{};
constinit kestrin::Platform platform{pc.files, pc.stdio, pc.video, pc.keyboard, pc.process};
// The run's state is built when the program starts, in .bss: as initialised
// data its 3 KB of mostly zero bytes would lie in the .COM file itself.
alignas(kestrin::Run) unsigned char runStorage[sizeof(kestrin::Run)];

kestrin::Run& theRun() {
    return *std::launder(reinterpret_cast<kestrin::Run*>(runStorage));
}

}  // namespace

// From com.ld: the main routine's code.
extern "C" const char __launcher_start[];
extern "C" const char __launcher_end[];

extern "C" [[noreturn, gnu::regparm(0)]] void dosMain() {
    new (runStorage) kestrin::Run(platform);
    kestrin::startRun(theRun(), pc.process);
}

void dosDivideErrorTrap() {
    theRun().lifecycle.raiseFailure(kestrin::failure::divisionByZero);
}

// INTO pushes the offset after itself: inside the main routine's code the
// failure is "Overflow", inside a service "Illegal function call".
void dosOverflowTrap(uint32_t ip) {
    uint32_t start = kestrin::dos::nearOffset(__launcher_start);
    uint32_t end = kestrin::dos::nearOffset(__launcher_end);
    bool inLauncher = ip > start && ip <= end;
    theRun().lifecycle.raiseFailure(inLauncher ? kestrin::failure::overflow
                                               : kestrin::failure::illegalFunctionCall);
}
