#pragma once
// The DOS file services (int 21h) that file access and name qualification use.
// Names are qualified, zero-terminated DOS paths ("C:\BBS\DOOR.SYS").

#include <cstdint>

#include "platform/dos_result.h"

namespace kestrin {

// The contract of every platform; the sim and POSIX implement it as such.
namespace abstract {

class FileSystem {
public:
    /// 3Dh: open an existing file; access 0 read, 1 write, 2 both (sharing bits 0).
    /// Value: the handle. Errors: 2 missing file, 3 missing path, 4 no free handle,
    /// 5 access denied, others as DOS gives them.
    virtual DosResult openHandle(const char* name, uint8_t access) = 0;
    /// 3Ch: create (or empty) a file with the given attributes. Value: the handle.
    virtual DosResult createFile(const char* name, uint16_t attributes) = 0;
    /// 3Eh: close a handle.
    virtual DosResult closeHandle(uint16_t handle) = 0;
    /// 4200h: move the file position to an absolute offset.
    virtual DosResult seekAbsolute(uint16_t handle, uint32_t offset) = 0;
    /// 3Fh: read up to count bytes. Value: the count read (fewer at the end).
    virtual DosResult readHandle(uint16_t handle, void* buffer, uint16_t count) = 0;
    /// 40h: write count bytes; count 0 cuts the file at the position. Value: the
    /// count written, fewer when the disk is full.
    virtual DosResult writeHandle(uint16_t handle, const void* buffer, uint16_t count) = 0;
    /// 59h (BX=0): the extended error of the last failed call (DOS 3.0 and later).
    virtual uint16_t extendedError() = 0;
    /// 0Dh: reset the disks (write DOS's buffers out).
    virtual void resetDisks() = 0;
    /// 19h: the current drive, 0 = A.
    virtual uint8_t currentDrive() = 0;
    /// 47h: the current directory of a drive (1 = A), without drive letter and
    /// leading backslash, zero-terminated ("" for the root). Error 15 for no such drive.
    virtual DosResult currentDirectory(uint8_t drive, char (&path)[64]) = 0;

protected:
    ~FileSystem() = default;
};

}  // namespace abstract

}  // namespace kestrin

// Which class the services call by this name: the abstract one, or the
// build's one platform (platform_binding.h on the build's include path).
#include "platform_binding.h"
