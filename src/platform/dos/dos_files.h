#pragma once
// The file services on DOS: int 21h, with the critical error that the
// program's int 24h handler caught mapped onto the result.

#include "platform/file_system.h"

namespace kestrin::dos {

struct Regs;

// The services' FileSystem in the DOS build (binding/platform_binding.h): the
// operations of abstract::FileSystem, called directly.
class DosFiles {
public:
    DosResult openHandle(const char* name, uint8_t access);
    DosResult createFile(const char* name, uint16_t attributes);
    DosResult closeHandle(uint16_t handle);
    DosResult seekAbsolute(uint16_t handle, uint32_t offset);
    DosResult readHandle(uint16_t handle, void* buffer, uint16_t count);
    DosResult writeHandle(uint16_t handle, const void* buffer, uint16_t count);
    uint16_t extendedError();
    void resetDisks();
    uint8_t currentDrive();
    DosResult currentDirectory(uint8_t drive, char (&path)[64]);
};

// int 21h for a file call: carry + AX become the result, and a critical
// error caught during the call becomes DosResult::criticalFailure.
DosResult fileCall(Regs& r);

}  // namespace kestrin::dos
