#pragma once
// The launcher: the main sequence, the configuration record and its
// decoding, and the lines of the drop file.

#include <cstddef>
#include <cstdint>

#include "text.h"

namespace kestrin {

class LauncherServices;

inline constexpr TextLiteral configFileName{"config.qdr"};
inline constexpr uint16_t configRecordLength = 204;
inline constexpr int32_t configRecordNumber = 1;
inline constexpr TextLiteral bannerText{"KESTRIN v1.01.  Runs Quandor #2 straight from DOS."};
inline constexpr TextLiteral namePrompt{"What name will you use for the game"};
inline constexpr TextLiteral dropFileName{"Door.Sys"};

// The sysop-name field: the last 32 bytes of the 204-byte record.
inline constexpr std::size_t sysopNameFieldOffset = 172;
inline constexpr std::size_t sysopNameFieldLength = 32;

using ConfigRecord = uint8_t[configRecordLength];

// The steps of the main sequence, numbered by their place in it from 1. Each
// call into a service passes its step, whose number is where a failure
// report on the host says the failure arose (the DOS program gives the
// call's address instead). Taking the command tail and decoding the sysop's
// name are steps that no failure can come from.
enum class Step : uint8_t {
    takeCommandTail = 1,
    openConfig,
    readConfig,
    closeConfig,
    decodeSysopName,
    clearScreen,
    showBanner,
    showEmptyLine,
    promptForName,
    openDropFile,
    writeDropFile,
    closeDropFile,
    endProgram,
};
static_assert(static_cast<uint8_t>(Step::openDropFile) == 10);
static_assert(static_cast<uint8_t>(Step::endProgram) == 13);

// The main sequence, from the command tail to endProgram. Does not return.
[[noreturn]] void runLauncher(LauncherServices& services);

// The command-tail rule applied to the raw tail (PSP 81h to FFh).
Text commandTail(const uint8_t (&rawTail)[127]);

// The sysop's name from record 1 of config.qdr.
Text decodeSysopName(const ConfigRecord& record);

// The stored byte's decoded code (0 to 128); the caller stops at byte 32.
constexpr uint8_t decodeSysopByte(uint8_t b) {
    if (b & 1) return static_cast<uint8_t>((b + 1) / 2);
    if (b % 4 == 0) return static_cast<uint8_t>(b / 2);
    return static_cast<uint8_t>(b / 2 + 1);
}

// The 52 lines of the drop file, without their line ends.
class DropFileLines {
public:
    static constexpr std::size_t count = 52;
    constexpr DropFileLines(const Text& player, const Text& sysop)
        : player_(player), sysop_(sysop) {}
    Text operator[](std::size_t index) const;

private:
    const Text& player_;
    const Text& sysop_;
};

DropFileLines buildDropFileLines(const Text& playerName, const Text& sysopName);

}  // namespace kestrin
