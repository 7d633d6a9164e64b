/*
 * Answers the program's process calls from plain fields that a test can set or inspect. Both exits
 * throw SimExit, so they unwind the program's stack to the catcher instead of returning.
 */
#include "platform/sim/sim_process.h"

namespace kestrin::sim {

SimProcess::SimProcess() {
    // Distinct values show which vector was copied where: vector 9 starts as F0000024h.
    for (unsigned i = 0; i < vectors.size(); ++i) vectors[i] = 0xF0000000u + i * 4;
}

DosVersion SimProcess::dosVersion() {
    return version;
}

void SimProcess::commandTail(uint8_t (&out)[127]) {
    for (auto& b : out) b = 0;
    // At most 126 bytes are copied, so the closing 13 always fits: a 200-byte tail puts it in
    // out[126].
    std::size_t n = tail.size() < 126 ? tail.size() : 126;
    for (std::size_t i = 0; i < n; ++i) out[i] = static_cast<uint8_t>(tail[i]);
    out[n] = 13;
}

bool SimProcess::environmentString(uint16_t index, Text& out) {
    if (index >= environment.size()) return false;
    const std::string& s = environment[index];
    out = Text(reinterpret_cast<const uint8_t*>(s.data()), s.size());
    return true;
}

void SimProcess::shrinkMemory() {
    ++memoryShrinks;
}
bool SimProcess::ctrlBreakChecking() {
    return breakChecking;
}
void SimProcess::setCtrlBreakChecking(bool on) {
    breakChecking = on;
}
uint32_t SimProcess::getVector(uint8_t n) {
    return vectors[n];
}
void SimProcess::setVector(uint8_t n, uint32_t a) {
    vectors[n] = a;
}
uint32_t SimProcess::handlerAddress(Handler h) {
    return handlerBase + static_cast<uint32_t>(h);
}
bool SimProcess::coprocessorFitted() {
    return coprocessor;
}
Location SimProcess::callLocation(uint8_t site, const void*) {
    // Without a fixed location, the site number serves as the offset, which keeps call sites
    // distinguishable.
    return fixedCallLocation ? *fixedCallLocation : Location{0, site};
}
void SimProcess::keyPromptPause() {
    ++pauses;
    if (duringPause) duringPause();
}
void SimProcess::holdInterruptions(bool hold) {
    interruptionsHeld = hold;
}
void SimProcess::exit(uint8_t status) {
    throw SimExit{status, false};
}
void SimProcess::exitDos1() {
    throw SimExit{0, true};
}

}  // namespace kestrin::sim
