// The line editor on the simulated PC fed arbitrary key streams: the line
// stays within 255 bytes and the position within the line, the screen's
// cursor stays on the display, and an accepted entry is the scanner's item.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "launcher/launcher.h"
#include "main/sim_main.h"
#include "services/run.h"

using namespace kestrin;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    // First byte: the display's width and whether output is redirected.
    const uint8_t setup = data[0];
    sim::SimPc pc(setup & 1 ? 40 : 80, 25);
    pc.stdio.outputRedirected = (setup & 2) != 0;
    // Then three bytes a key: character, scan code, and whether it was typed ahead.
    for (size_t i = 1; i + 2 < size; i += 3)
        pc.keyboard.keys.push_back(
            sim::SimKey{static_cast<uint16_t>(data[i] | data[i + 1] << 8), (data[i + 2] & 1) != 0});
    Platform platform = pc.platform();
    auto run = std::make_unique<Run>(platform);
    run->console.setUpConsole();
    run->console.testRedirection();
    const ConsoleState& s = run->console.state();
    try {
        Text name = run->input.promptForText(namePrompt);
        const LineEditor& e = run->input.lineEditor();
        if (e.position > e.length) std::abort();
        const ScannedItem item = scanTextItem(e.line, e.length);
        if (!(item.item == name)) std::abort();
    } catch (const sim::SimExit&) {
        // A break: the run ended through the termination.
    } catch (const sim::KeysExhausted&) {
        const LineEditor& e = run->input.lineEditor();
        if (e.position > e.length) std::abort();
    }
    if (s.cursorRow < 1 || s.cursorRow > s.rows) std::abort();
    if (s.cursorColumn < 1 || s.cursorColumn > s.width + 1) std::abort();
    if (pc.display.cursorRow() > pc.display.rows || pc.display.cursorColumn() > pc.display.columns)
        std::abort();
    return 0;
}
