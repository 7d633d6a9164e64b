#pragma once
// What the int 24h handler (traps.S) leaves for the file call that was under
// way when DOS raised the critical error. The handler fills it; the next
// FileSystem wrapper turns it into DosResult::criticalFailure and clears it.

#include <cstdint>

extern "C" {

struct DosCriticalRecord {
    uint8_t pending;           // 1 once the handler has run
    uint8_t unwound;           // 1 when the handler left DOS without its consent
    uint8_t errorCode;         // low byte of DI
    uint8_t flags;             // AH on entry: bit 7 not a disk, bit 3 "fail" allowed
    uint16_t deviceAttribute;  // word 4 of the device header at BP:SI (bit 15 character device)
    uint16_t extendedError;    // 59h inside the handler (DOS 3.0 and later), else 0
    uint8_t ignoring;          // set around the disk reset: answer "ignore" and record nothing
    uint8_t reserved;
};

// Written by the handler in traps.S, whose offsets follow this layout.
extern DosCriticalRecord dosCriticalRecord;
}

static_assert(sizeof(DosCriticalRecord) == 10);
