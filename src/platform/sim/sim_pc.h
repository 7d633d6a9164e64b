#pragma once
// A simulated PC: display, keyboard, standard input and output, drives and
// the DOS process, wired as one Platform. run() starts a fresh program on it.

#include "platform/platform.h"
#include "platform/sim/sim_display.h"
#include "platform/sim/sim_files.h"
#include "platform/sim/sim_keyboard.h"
#include "platform/sim/sim_process.h"
#include "platform/sim/sim_stdio.h"

namespace kestrin::sim {

class SimPc {
public:
    explicit SimPc(uint8_t columns = 80, uint8_t rows = 25)
        : display(columns, rows), stdio(display, keyboard) {}

    Platform platform() { return Platform{files, stdio, display, keyboard, process}; }

    // Runs the program once from startProgram to its exit; returns the exit status.
    int run();

    SimDisplay display;
    SimKeyboard keyboard;
    SimStdio stdio;
    SimFiles files;
    SimProcess process;
};

}  // namespace kestrin::sim
