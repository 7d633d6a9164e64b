#include "services/console/console.h"

#include "services/run.h"

namespace kestrin {

// Least form until the screen output lands: bytes go to standard output.
void Console::putChar(uint8_t byte) {
    if (byte == 13) {
        const uint8_t crlf[2] = {13, 10};
        run_.platform.stdio.writeOutput(crlf, 2);
        return;
    }
    run_.platform.stdio.writeOutput(&byte, 1);
}
void Console::putText(const Text& text) {
    for (uint8_t b : text) putChar(b);
}
void Console::showLine(const Text& text) {
    putText(text);
    putChar(13);
}
void Console::clearScreen() {}
void Console::drawFunctionKeyRow() {}
void Console::showCursor(bool) {}
void Console::hideCursor() {}
void Console::setUpConsole() {}
void Console::testRedirection() {}
void Console::restoreConsole() {}
void Console::followDirectLineEnd() {}

}  // namespace kestrin
