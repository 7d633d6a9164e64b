#pragma once
// Real files behind the DOS file services, on the names that PosixNames
// resolves (posix_names.h):
//
// - the working directory's DOS form (47h) is PosixNames's form of it, within
//   DOS's 63 characters, so that config.qdr is found and created in the
//   working directory whatever its name;
// - a file is read-only when its owner write bit is clear (also for root);
// - a create (3Ch) makes a new file only: one that has appeared since the
//   open found none is opened as it is, never emptied (the file service
//   closes the handle of a create and opens the file again);
// - a file is opened for writing through a symbolic link only when each link
//   on the way, in any component of any target, belongs to the user who runs
//   the program or to root (at most 40); another user's link is access
//   denied, and its target is not touched; so is a file with more than one
//   name that belongs to another user;
// - the first cut of a file (the drop file's truncation) waits for and takes
//   an advisory lock on the whole file, held to its close: runs at the same
//   time write it one after another;
// - a read-only medium lets a file be opened for writing, as DOS does with a
//   write-protected disk, and refuses the first write or cut on it with the
//   write-protect critical error; so does a create there;
// - errno values become DOS errors and critical errors through one table per
//   kind of call (posix_files.cpp).

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/file_system.h"
#include "platform/posix/posix_names.h"

namespace kestrin::posix {

class PosixFiles final : public FileSystem {
public:
    PosixFiles() : names_(ownNames_) {}
    explicit PosixFiles(PosixNames& shared) : names_(shared) {}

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

private:
    DosResult failed(uint16_t error, uint16_t extended = 0);
    DosResult failedFromErrno(int kind, int error);
    DosResult writeProtected();
    DosResult handleOf(int fd);
    DosResult openFound(int at, const std::string& path, mode_t mode, bool known, uint8_t access);
    bool onReadOnlyMedium(uint16_t handle) const;

    PosixNames ownNames_;
    PosixNames& names_;
    uint16_t extended_ = 0;
    void atStart(uint16_t handle, bool yes);
    bool isAtStart(uint16_t handle) const;

    std::vector<uint16_t> readOnlyMedium_;  // handles opened for writing on a read-only medium
    std::vector<uint16_t> atStart_;  // handles whose position is 0: a cut there needs no lseek
    std::string recalledName_;       // an open that found no such file: the create may take
    PosixNames::Resolved recalled_;  // its resolution

    // The handle of the file last created, kept open across the close that
    // the file service makes before it opens the new file again.
    struct Created {
        enum class Stage { made, closed, reopened };
        int handle = -1;
        Stage stage = Stage::made;
        std::string name;
        bool locked = false;  // locked from its creation: no one else has written it
    };
    Created created_;
    void dropCreated();
};

}  // namespace kestrin::posix
