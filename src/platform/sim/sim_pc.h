#pragma once
// A simulated PC: display, keyboard, standard input and output, drives and
// the DOS process, wired as one Platform. The program runs on it through
// SimPc (src/main/sim_main.h), which builds a fresh run of the services on
// this machine for every run.

#include "platform/platform.h"
#include "platform/sim/sim_display.h"
#include "platform/sim/sim_files.h"
#include "platform/sim/sim_keyboard.h"
#include "platform/sim/sim_process.h"
#include "platform/sim/sim_stdio.h"

namespace kestrin::sim {

class SimMachine {
public:
    explicit SimMachine(uint8_t columns = 80, uint8_t rows = 25)
        : display(columns, rows), stdio(display, keyboard) {}
    SimMachine(const SimMachine&) = delete;
    SimMachine& operator=(const SimMachine&) = delete;

    Platform platform() { return Platform{files, stdio, display, keyboard, process}; }

    SimDisplay display;
    SimKeyboard keyboard;
    SimStdio stdio;
    SimFiles files;
    SimProcess process;
};

}  // namespace kestrin::sim
