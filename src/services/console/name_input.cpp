#include "services/console/name_input.h"

#include "services/run.h"

namespace kestrin {

// Least form until the line editor lands: one line from standard input.
Text NameInput::promptForText(const Text& prompt) {
    Console& console = run_.console;
    console.putText(prompt);
    console.putChar('?');
    console.putChar(' ');
    Text line;
    for (;;) {
        uint8_t b = 0;
        DosResult r = run_.platform.stdio.readInputByte(b);
        if (!r.ok() || r.value == 0) run_.lifecycle.raiseFailure(failure::inputPastEndOfFile);
        if (b == 13) break;
        line.append(b);
    }
    console.putText(line);
    console.putChar(13);
    return line;
}

}  // namespace kestrin
