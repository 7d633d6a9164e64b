#pragma once
// The file services on DOS: int 21h, with the critical error that the
// program's int 24h handler caught mapped onto the result.

#include "platform/file_system.h"

namespace kestrin::dos {

struct Regs;

class DosFiles final : public FileSystem {
public:
    DosResult openHandle(const char* name, uint8_t access) override;
    DosResult createFile(const char* name, uint16_t attributes) override;
    DosResult closeHandle(uint16_t handle) override;
    DosResult seekAbsolute(uint16_t handle, uint32_t offset) override;
    DosResult readHandle(uint16_t handle, void* buffer, uint16_t count) override;
    DosResult writeHandle(uint16_t handle, const void* buffer, uint16_t count) override;
    uint16_t extendedError() override;
    void resetDisks() override;
    uint8_t currentDrive() override;
    DosResult currentDirectory(uint8_t drive, char (&path)[64]) override;
};

// int 21h for a file call: carry + AX become the result, and a critical
// error caught during the call becomes DosResult::criticalFailure.
DosResult fileCall(Regs& r);

}  // namespace kestrin::dos
