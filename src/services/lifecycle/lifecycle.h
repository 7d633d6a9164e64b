#pragma once
// Start-up, failure reporting and termination: the program's only way out.

#include <cstdint>

#include "platform/process.h"

namespace kestrin {

class Run;

using FailureCode = uint16_t;

// The failure codes the services raise, named by their texts.
namespace failure {
inline constexpr FailureCode illegalFunctionCall = 5;
inline constexpr FailureCode overflow = 6;
inline constexpr FailureCode outOfMemory = 7;
inline constexpr FailureCode divisionByZero = 11;
inline constexpr FailureCode outOfStringSpace = 14;
inline constexpr FailureCode stringFormulaTooComplex = 16;
inline constexpr FailureCode deviceTimeout = 24;
inline constexpr FailureCode deviceFault = 25;
inline constexpr FailureCode outOfPaper = 27;
inline constexpr FailureCode badFileNameOrNumber = 52;
inline constexpr FailureCode fileNotFound = 53;
inline constexpr FailureCode badFileMode = 54;
inline constexpr FailureCode fileAlreadyOpen = 55;
inline constexpr FailureCode deviceIoError = 57;
inline constexpr FailureCode badRecordLength = 59;
inline constexpr FailureCode diskFull = 61;
inline constexpr FailureCode inputPastEndOfFile = 62;
inline constexpr FailureCode badRecordNumber = 63;
inline constexpr FailureCode badFileName = 64;
inline constexpr FailureCode tooManyFiles = 67;
inline constexpr FailureCode deviceUnavailable = 68;
inline constexpr FailureCode permissionDenied = 70;
inline constexpr FailureCode diskNotReady = 71;
inline constexpr FailureCode diskMediaError = 72;
inline constexpr FailureCode advancedFeatureUnavailable = 73;
inline constexpr FailureCode pathFileAccessError = 75;
inline constexpr FailureCode pathNotFound = 76;
}  // namespace failure

enum class FailureState : uint8_t { None, Numbered, Break, StartUp };

class Lifecycle {
public:
    constexpr explicit Lifecycle(Run& run) : run_(run) {}

    [[noreturn]] void startProgram();
    [[noreturn]] void raiseFailure(FailureCode code);
    [[noreturn]] void endProgram();
    [[noreturn]] void breakProgram();

    // The launcher's call into a service that is under way: step number and
    // return address, turned into the report's location.
    void markCall(uint8_t site, const void* returnAddress);

    FailureState currentFailure = FailureState::None;
    FailureCode currentCode = 0;
    Location location{};

private:
    void reportFailure(FailureCode code);
    [[noreturn]] void terminateRun();

    Run& run_;
};

}  // namespace kestrin
