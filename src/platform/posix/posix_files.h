#pragma once
// Real files: drive C: is the POSIX root, its current directory the working
// directory; DOS names are resolved against the real directory entries.

#include <cstdint>

#include "platform/file_system.h"

namespace kestrin::posix {

class PosixFiles final : public FileSystem {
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

}  // namespace kestrin::posix
