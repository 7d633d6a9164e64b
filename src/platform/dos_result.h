#pragma once
// What a DOS call gives back: a value (AX) or a DOS error code, and for file
// calls the critical error that the int 24h handler caught during the call.

#include <cstdint>

namespace kestrin {

// The critical error as DOS hands it to int 24h.
struct CriticalError {
    uint8_t code = 0;  // low byte of DI: 0 write-protect, 1 unknown unit, 2 not ready, ...
    bool characterDevice = false;  // bit 7 of AH set and the device is not a disk
    uint16_t extendedError = 0;    // 59h inside the handler: 32 sharing, 33 lock violation
};

// Eight bytes, with no record of its own size 3 in it: the DOS build returns
// it in two registers (-freg-struct-return) rather than through memory.
struct DosResult {
    uint16_t value = 0;  // AX on success: a handle, a byte count, device information
    uint8_t error = 0;   // DOS error code (AL with carry set: every code fits); 0 on success
    bool critical = false;
    CriticalError criticalError{};

    constexpr bool ok() const { return error == 0 && !critical; }

    static constexpr DosResult success(uint16_t v) { return DosResult{v, 0, false, {}}; }
    static constexpr DosResult failed(uint16_t e) {
        return DosResult{0, static_cast<uint8_t>(e), false, {}};
    }
    static constexpr DosResult criticalFailure(CriticalError c) {
        // DOS returns "fail" (83) to the caller when the handler answers fail.
        return DosResult{0, 83, true, c};
    }
};
static_assert(sizeof(DosResult) == 8 && sizeof(CriticalError) == 4);

// DOS error codes that the services tell apart.
namespace dosError {
inline constexpr uint16_t invalidFunction = 1;
inline constexpr uint16_t fileNotFound = 2;
inline constexpr uint16_t pathNotFound = 3;
inline constexpr uint16_t tooManyOpenFiles = 4;
inline constexpr uint16_t accessDenied = 5;
inline constexpr uint16_t invalidHandle = 6;
inline constexpr uint16_t insufficientMemory = 8;
inline constexpr uint16_t invalidAccessCode = 12;
inline constexpr uint16_t invalidDrive = 15;
inline constexpr uint16_t generalFailure = 31;
inline constexpr uint16_t sharingViolation = 32;
inline constexpr uint16_t lockViolation = 33;
inline constexpr uint16_t cannotMakeDirectoryEntry = 82;
inline constexpr uint16_t fail = 83;
}  // namespace dosError

// Critical error codes as int 24h gets them (the low byte of DI).
namespace criticalError {
inline constexpr uint8_t writeProtect = 0x00;
inline constexpr uint8_t unknownUnit = 0x01;
inline constexpr uint8_t notReady = 0x02;
inline constexpr uint8_t unknownMedia = 0x07;
inline constexpr uint8_t outOfPaper = 0x09;
inline constexpr uint8_t writeFault = 0x0A;
inline constexpr uint8_t generalFailure = 0x0C;
}  // namespace criticalError

}  // namespace kestrin
