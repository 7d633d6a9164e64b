#pragma once
// Real files behind the DOS file services. There is one drive, C:, whose
// root is the POSIX root and whose current directory is the working
// directory. DOS names are case-insensitive and 8.3, POSIX names are
// neither, so every component of a qualified name is resolved against the
// real directory entries:
//
// - a directory component matches an entry whose own name, shaped by the DOS
//   name rules, gives that component ("Downloads" is DOWNLOAD.S); an entry
//   equal to it ignoring case wins, then the first in byte order;
// - the last component of an open or a create matches only an entry whose own
//   name is that 8.3 name ignoring case (door.sys~ and Door.System are never
//   taken for DOOR.SYS); a new file gets the qualified, upper-case name;
// - the working directory's DOS form (47h) uses the rule form of each
//   component where that form leads back to it, else an alias "~" and seven
//   hexadecimal digits, and one alias for a leading part of the path when the
//   whole would pass DOS's 63 characters; the components of the last form
//   given map back to the working directory itself whatever its siblings;
// - a file is read-only when its owner write bit is clear (also for root);
// - errno values become DOS errors and critical errors through one table per
//   kind of call (posix_files.cpp).

#include <cstdint>
#include <string>
#include <vector>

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

    // Where a qualified DOS name leads: the POSIX path, or the DOS error.
    struct Resolved {
        uint16_t error = 0;     // 0, or the DOS error (3 for a missing directory)
        int systemError = 0;    // or the errno of a directory that could not be read
        std::string path;       // the file's POSIX path (for a missing file: where to create it)
        bool exists = false;    // an entry with the exact 8.3 name is there
    };
    Resolved resolve(const char* name);
    void workingForms(const std::string& cwd);

private:
    DosResult failed(uint16_t error, uint16_t extended = 0);
    DosResult failedFromErrno(int kind, int error);

    uint16_t extended_ = 0;
    // The last DOS form of the working directory: each of its components and
    // the real path part (one or more POSIX components) it stands for.
    std::vector<std::string> cwdForms_;
    std::string cwdPath_;  // the working directory the forms were made for
    std::vector<std::string> cwdParts_;
};

}  // namespace kestrin::posix
