#pragma once
// Start-up, failure reporting and termination: the program's only way out.
// The main routine it starts comes from the entry point, so that nothing
// here depends on what stands above the services.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/process.h"
#include "platform/standard_io.h"
#include "platform/video.h"

namespace kestrin {

class Console;
class FileChannels;

using FailureCode = uint16_t;

// The failure codes the services raise, named by their texts.
namespace failure {
inline constexpr FailureCode illegalFunctionCall = 5;
inline constexpr FailureCode overflow = 6;
inline constexpr FailureCode outOfMemory = 7;
inline constexpr FailureCode divisionByZero = 11;
inline constexpr FailureCode deviceTimeout = 24;
inline constexpr FailureCode deviceFault = 25;
inline constexpr FailureCode outOfPaper = 27;
inline constexpr FailureCode fileNotFound = 53;
inline constexpr FailureCode badFileMode = 54;
inline constexpr FailureCode deviceIoError = 57;
inline constexpr FailureCode diskFull = 61;
inline constexpr FailureCode inputPastEndOfFile = 62;
inline constexpr FailureCode badRecordNumber = 63;
inline constexpr FailureCode badFileName = 64;
inline constexpr FailureCode tooManyFiles = 67;
inline constexpr FailureCode deviceUnavailable = 68;
inline constexpr FailureCode permissionDenied = 70;
inline constexpr FailureCode diskNotReady = 71;
inline constexpr FailureCode diskMediaError = 72;
inline constexpr FailureCode pathFileAccessError = 75;
inline constexpr FailureCode pathNotFound = 76;
}  // namespace failure

struct FailureMessage {
    FailureCode code;
    std::string_view text;
};

// The texts of the numbered failures, written exactly so in a report.
inline constexpr FailureMessage failureMessages[] = {
    {failure::illegalFunctionCall, "Illegal function call"},
    {failure::overflow, "Overflow"},
    {failure::outOfMemory, "Out of memory"},
    {failure::divisionByZero, "Division by zero"},
    {failure::deviceTimeout, "Device timeout"},
    {failure::deviceFault, "Device fault"},
    {failure::outOfPaper, "Out of paper"},
    {failure::fileNotFound, "File not found"},
    {failure::badFileMode, "Bad file mode"},
    {failure::deviceIoError, "Device I/O error"},
    {failure::diskFull, "Disk full"},
    {failure::inputPastEndOfFile, "Input past end of file"},
    {failure::badRecordNumber, "Bad record number"},
    {failure::badFileName, "Bad file name"},
    {failure::tooManyFiles, "Too many files"},
    {failure::deviceUnavailable, "Device unavailable"},
    {failure::permissionDenied, "Permission denied"},
    {failure::diskNotReady, "Disk not ready"},
    {failure::diskMediaError, "Disk-media error"},
    {failure::pathFileAccessError, "Path/File access error"},
    {failure::pathNotFound, "Path not found"},
};

// The same rows as the program holds them: for each, the code, the length
// and the text, one after the other in one block, which takes a fifth of the
// room the table's pointers and lengths would.
static_assert([] {
    for (const FailureMessage& m : failureMessages)
        if (m.code > 255 || m.text.size() > 255) return false;
    return true;
}());
inline constexpr auto packedFailureMessages = [] {
    constexpr std::size_t size = [] {
        std::size_t n = 0;
        for (const FailureMessage& m : failureMessages) n += 2 + m.text.size();
        return n;
    }();
    std::array<char, size> packed{};
    std::size_t at = 0;
    for (const FailureMessage& m : failureMessages) {
        packed[at++] = static_cast<char>(m.code);
        packed[at++] = static_cast<char>(m.text.size());
        for (char c : m.text) packed[at++] = c;
    }
    return packed;
}();

// The text a report gives for a code: its row, or "Unprintable error".
constexpr std::string_view failureText(FailureCode code) {
    const auto& rows = packedFailureMessages;
    for (std::size_t at = 0; at < rows.size(); at += std::size_t{2} + uint8_t(rows[at + 1]))
        if (uint8_t(rows[at]) == code) return {&rows[at + 2], uint8_t(rows[at + 1])};
    return "Unprintable error";
}
static_assert(failureText(failure::overflow) == "Overflow");
static_assert(failureText(failure::pathNotFound) == "Path not found");
static_assert(failureText(0) == "Unprintable error");

enum class FailureState : uint8_t { none, numbered, userBreak, startUp };

// The vectors of the program's own handlers: divide error, overflow, critical error.
inline constexpr uint8_t handlerVectors[3] = {0x00, 0x04, 0x24};

class Lifecycle {
public:
    // The termination closes the file channels, whose failures come back
    // here through raiseFailure: the one cycle among the services (see Run).
    // The console is set up and restored here, and writes the report.
    constexpr Lifecycle(Console& console, FileChannels& files, StandardIo& stdio, Video& video,
                        Process& process)
        : console_(console), files_(files), stdio_(stdio), video_(video), process_(process) {}
    Lifecycle(const Lifecycle&) = delete;
    Lifecycle& operator=(const Lifecycle&) = delete;

    // The start-up, then the main routine on `services`, as a C runtime
    // calls main: each platform's entry point names the launcher's main
    // sequence here. A template parameter rather than a pointer, so that the
    // call stays direct and the DOS build's stack budget sees the chain
    // through it. The main routine ends the run itself; a return would end
    // it normally.
    template <auto& mainRoutine, class Services>
    [[noreturn]] void startProgram(Services& services) {
        startUp();
        mainRoutine(services);
        endProgram();
    }
    [[noreturn]] void raiseFailure(FailureCode code);
    [[noreturn]] void endProgram();
    [[noreturn]] void breakProgram();

    // The launcher's call into a service that is under way: step number and
    // return address, turned into the report's location. Ignored once the
    // termination has begun, so that a failure there keeps the location of
    // what began it.
    void markCall(uint8_t site, const void* returnAddress);

    FailureState currentFailure() const { return currentFailure_; }
    // The code of the last numbered failure.
    FailureCode currentCode() const { return currentCode_; }

private:
    void startUp();
    void setUpArithmetic();
    void reportFailure(FailureCode code);
    [[noreturn]] void terminateRun();
    void exitKeyPrompt();
    void writeDirect(std::string_view text);
    void writeDirectLineEnd();

    Console& console_;
    FileChannels& files_;
    StandardIo& stdio_;
    Video& video_;
    Process& process_;
    FailureState currentFailure_ = FailureState::none;
    FailureCode currentCode_ = 0;
    Location location_{};
    bool terminating_ = false;
    // What start-up took over, put back at the end; the flags say whether it
    // was taken, so that an early end never writes a vector it did not save.
    bool handlersInstalled_ = false;
    bool breakCheckingSaved_ = false;
    bool savedBreakChecking_ = false;
    uint32_t savedVectors_[3] = {};
};

}  // namespace kestrin
