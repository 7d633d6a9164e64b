#include "launcher/launcher_services.h"

namespace kestrin {

void LauncherServices::rawCommandTail(uint8_t (&tail)[127]) {
    process_.commandTail(tail);
}

void LauncherServices::clearScreen(Step step) {
    markStep(step, __builtin_return_address(0));
    console_.clearScreen();
}

void LauncherServices::showLine(Step step, const Text& text) {
    markStep(step, __builtin_return_address(0));
    console_.showLine(text);
}

Text LauncherServices::promptForText(Step step, const Text& prompt) {
    markStep(step, __builtin_return_address(0));
    return input_.promptForText(prompt);
}

void LauncherServices::openFile(Step step, const Text& name, uint16_t channel, int16_t recordLength,
                                uint16_t mode) {
    markStep(step, __builtin_return_address(0));
    files_.openFile(name, channel, recordLength, mode);
}

void LauncherServices::readRecord(Step step, uint16_t channel, int32_t recordNumber,
                                  uint8_t* destination, uint16_t length) {
    markStep(step, __builtin_return_address(0));
    files_.readRecord(channel, recordNumber, destination, length);
}

void LauncherServices::writeLine(Step step, uint16_t channel, const Text& text) {
    markStep(step, __builtin_return_address(0));
    files_.writeLine(channel, text);
}

void LauncherServices::closeAll(Step step) {
    markStep(step, __builtin_return_address(0));
    files_.closeAll();
}

void LauncherServices::endProgram(Step step) {
    markStep(step, __builtin_return_address(0));
    lifecycle_.endProgram();
}

}  // namespace kestrin
