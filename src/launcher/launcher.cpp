#include "launcher/launcher.h"

#include "command_tail.h"
#include "launcher/launcher_services.h"
#include "services/files/file_channels.h"

namespace kestrin {

namespace {

constexpr uint16_t channel = 1;
constexpr int16_t defaultRecordLength = -1;

}  // namespace

Text commandTail(const uint8_t (&rawTail)[127]) {
    return applyCommandTailRule(rawTail);
}

Text decodeSysopName(const ConfigRecord& record) {
    Text name;
    for (std::size_t i = 0; i < sysopNameFieldLength; ++i) {
        uint8_t b = record[sysopNameFieldOffset + i];
        // The test is on the stored byte, before decoding: 32 ends the name, while a stored 64
        // decodes to 32 and puts a blank inside it. A stored 129 becomes 65, 'A'.
        if (b == ' ') break;
        name.append(decodeSysopByte(b));
    }
    return name;
}

[[noreturn]] void runLauncher(LauncherServices& services) {
    uint8_t rawTail[127];
    services.rawCommandTail(rawTail);
    const Text dropDirectory = commandTail(rawTail);

    ConfigRecord configRecord;
    services.openFile(Step::openConfig, configFileName, channel,
                      static_cast<int16_t>(configRecordLength),
                      static_cast<uint16_t>(FileMode::record));
    services.readRecord(Step::readConfig, channel, configRecordNumber, configRecord,
                        configRecordLength);
    services.closeAll(Step::closeConfig);
    const Text sysopName = decodeSysopName(configRecord);

    services.clearScreen(Step::clearScreen);
    services.showLine(Step::showBanner, bannerText);
    services.showLine(Step::showEmptyLine, Text{});
    const Text playerName = services.promptForText(Step::promptForName, namePrompt);

    Text dropPath = dropDirectory;
    dropPath.append(dropFileName);
    services.openFile(Step::openDropFile, dropPath, channel, defaultRecordLength,
                      static_cast<uint16_t>(FileMode::output));
    const DropFileLines lines = buildDropFileLines(playerName, sysopName);
    for (std::size_t i = 0; i < DropFileLines::count; ++i)
        services.writeLine(Step::writeDropFile, channel, lines[i]);
    services.closeAll(Step::closeDropFile);
    services.endProgram(Step::endProgram);
}

}  // namespace kestrin
