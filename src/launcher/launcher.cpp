#include "launcher/launcher.h"

#include "launcher/launcher_services.h"
#include "services/files/file_channels.h"

namespace kestrin {

namespace {

constexpr uint16_t channel = 1;
constexpr int16_t defaultRecordLength = -1;

}  // namespace

Text commandTail(const uint8_t (&rawTail)[127]) {
    std::size_t i = 0;
    while (i < sizeof rawTail && rawTail[i] == ' ') ++i;
    Text result;
    std::size_t end = i;
    while (end < sizeof rawTail && rawTail[end] != 13 && rawTail[end] != 0) ++end;
    // Blanks at the end go too: a DOS shell leaves the one before a
    // redirection ("KESTRIN C:\BBS\ < IN.TXT"), and kept they would end up
    // in the drop file's name.
    while (end > i && rawTail[end - 1] == ' ') --end;
    for (; i < end; ++i) result.append(asciiUpper(rawTail[i]));
    return result;
}

Text decodeSysopName(const ConfigRecord& record) {
    Text name;
    for (std::size_t i = 0; i < sysopNameFieldLength; ++i) {
        uint8_t b = record[sysopNameFieldOffset + i];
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
                      static_cast<uint16_t>(FileMode::Record));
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
                      static_cast<uint16_t>(FileMode::Output));
    const DropFileLines lines = buildDropFileLines(playerName, sysopName);
    for (std::size_t i = 0; i < DropFileLines::count; ++i)
        services.writeLine(Step::writeDropFile, channel, lines[i]);
    services.closeAll(Step::closeDropFile);
    services.endProgram(Step::endProgram);
}

}  // namespace kestrin
