#include "launcher/launcher_services.h"

#include "services/run.h"

namespace kestrin {

void LauncherServices::rawCommandTail(uint8_t (&tail)[127]) {
    run_.platform.process.commandTail(tail);
}

void LauncherServices::clearScreen(uint8_t site) {
    run_.lifecycle.markCall(site, __builtin_return_address(0));
    run_.console.clearScreen();
}

void LauncherServices::showLine(uint8_t site, const Text& text) {
    run_.lifecycle.markCall(site, __builtin_return_address(0));
    run_.console.showLine(text);
}

Text LauncherServices::promptForText(uint8_t site, const Text& prompt) {
    run_.lifecycle.markCall(site, __builtin_return_address(0));
    return run_.input.promptForText(prompt);
}

void LauncherServices::openFile(uint8_t site, const Text& name, uint16_t channel,
                                int16_t recordLength, uint16_t mode) {
    run_.lifecycle.markCall(site, __builtin_return_address(0));
    run_.files.openFile(name, channel, recordLength, mode);
}

void LauncherServices::readRecord(uint8_t site, uint16_t channel, int32_t recordNumber,
                                  uint8_t* destination, uint16_t length) {
    run_.lifecycle.markCall(site, __builtin_return_address(0));
    run_.files.readRecord(channel, recordNumber, destination, length);
}

void LauncherServices::writeLine(uint8_t site, uint16_t channel, const Text& text) {
    run_.lifecycle.markCall(site, __builtin_return_address(0));
    run_.files.writeLine(channel, text);
}

void LauncherServices::closeAll(uint8_t site) {
    run_.lifecycle.markCall(site, __builtin_return_address(0));
    run_.files.closeAll();
}

void LauncherServices::endProgram(uint8_t site) {
    run_.lifecycle.markCall(site, __builtin_return_address(0));
    run_.lifecycle.endProgram();
}

}  // namespace kestrin
