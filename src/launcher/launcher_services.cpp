/*
 * Passes each of the launcher's requests on to the console, name input, file channels or
 * lifecycle. Apart from fetching the command tail, every call first leaves its step number and
 * return address with the lifecycle, so the mark is already in place if the work itself fails.
 */
#include "launcher/launcher_services.h"

namespace kestrin {

void LauncherServices::rawCommandTail(uint8_t (&tail)[127]) {
    process_.commandTail(tail);
}

void LauncherServices::clearScreen(uint8_t site) {
    // The return address is a place in the caller only while this method is a real call; inlined,
    // it would belong to an outer frame.
    lifecycle_.markCall(site, __builtin_return_address(0));
    console_.clearScreen();
}

void LauncherServices::showLine(uint8_t site, const Text& text) {
    lifecycle_.markCall(site, __builtin_return_address(0));
    console_.showLine(text);
}

Text LauncherServices::promptForText(uint8_t site, const Text& prompt) {
    lifecycle_.markCall(site, __builtin_return_address(0));
    return input_.promptForText(prompt);
}

void LauncherServices::openFile(uint8_t site, const Text& name, uint16_t channel,
                                int16_t recordLength, uint16_t mode) {
    lifecycle_.markCall(site, __builtin_return_address(0));
    files_.openFile(name, channel, recordLength, mode);
}

void LauncherServices::readRecord(uint8_t site, uint16_t channel, int32_t recordNumber,
                                  uint8_t* destination, uint16_t length) {
    lifecycle_.markCall(site, __builtin_return_address(0));
    files_.readRecord(channel, recordNumber, destination, length);
}

void LauncherServices::writeLine(uint8_t site, uint16_t channel, const Text& text) {
    lifecycle_.markCall(site, __builtin_return_address(0));
    files_.writeLine(channel, text);
}

void LauncherServices::closeAll(uint8_t site) {
    // The site tells the two closings of a run apart: 4 after the configuration file, 12 after the
    // drop file.
    lifecycle_.markCall(site, __builtin_return_address(0));
    files_.closeAll();
}

void LauncherServices::endProgram(uint8_t site) {
    lifecycle_.markCall(site, __builtin_return_address(0));
    lifecycle_.endProgram();
}

}  // namespace kestrin
