#include "launcher/launcher.h"

#include "command_tail.h"
#include "launcher/launcher_services.h"
#include "services/files/file_channels.h"

namespace kestrin {

namespace {

// The steps of the main sequence; on the host they are the call sites'
// locations in a failure report.
namespace step {
inline constexpr uint8_t openConfig = 2;
inline constexpr uint8_t readConfig = 3;
inline constexpr uint8_t closeConfig = 4;
inline constexpr uint8_t clearScreen = 6;
inline constexpr uint8_t showBanner = 7;
inline constexpr uint8_t showEmptyLine = 8;
inline constexpr uint8_t promptForName = 9;
inline constexpr uint8_t openDropFile = 10;
inline constexpr uint8_t writeDropFile = 11;
inline constexpr uint8_t closeDropFile = 12;
inline constexpr uint8_t endProgram = 13;
}  // namespace step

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
    services.openFile(step::openConfig, configFileName, channel,
                      static_cast<int16_t>(configRecordLength),
                      static_cast<uint16_t>(FileMode::Record));
    services.readRecord(step::readConfig, channel, configRecordNumber, configRecord,
                        configRecordLength);
    services.closeAll(step::closeConfig);
    const Text sysopName = decodeSysopName(configRecord);

    services.clearScreen(step::clearScreen);
    services.showLine(step::showBanner, bannerText);
    services.showLine(step::showEmptyLine, Text{});
    const Text playerName = services.promptForText(step::promptForName, namePrompt);

    Text dropPath = dropDirectory;
    dropPath.append(dropFileName);
    services.openFile(step::openDropFile, dropPath, channel, defaultRecordLength,
                      static_cast<uint16_t>(FileMode::Output));
    const DropFileLines lines = buildDropFileLines(playerName, sysopName);
    for (std::size_t i = 0; i < DropFileLines::count; ++i)
        services.writeLine(step::writeDropFile, channel, lines[i]);
    services.closeAll(step::closeDropFile);
    services.endProgram(step::endProgram);
}

}  // namespace kestrin
