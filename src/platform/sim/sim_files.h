#pragma once
// Simulated drives and files, in memory, behaving as DOS does for the calls
// the file service makes: drives with current directories, directories,
// files with the read-only attribute, free space, an open-handle limit,
// sharing and lock conflicts, write-protected disks, and any call made to
// fail with a chosen DOS error or critical error on its Nth use. Every call
// is recorded, so that a test can see what was written and what was closed.

#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/file_system.h"

namespace kestrin::sim {

struct SimFile {
    std::string bytes;
    bool readOnly = false;
    bool sharingConflict = false;  // another program holds it: opens give 5, extended error 32
    bool locked = false;  // another program locked it: reads and writes give 5, extended 33
};

struct SimDrive {
    std::string currentDirectory;  // without drive and leading backslash; "" is the root
    uint64_t freeBytes = UINT64_MAX;
    bool writeProtected = false;  // creates and writes meet critical error 0
};

// The DOS file functions, for the log and for injected failures.
enum class SimCall : uint8_t {
    open,
    create,
    close,
    seek,
    read,
    write,
    extendedError,
    resetDisks,
    currentDrive,
    currentDirectory
};

struct SimCallRecord {
    SimCall call;
    std::string name;  // the file's qualified name (for handle calls, the handle's file)
    uint16_t handle = 0;
    uint32_t argument = 0;  // open: access; seek: offset; read and write: the count asked
    DosResult result{};
    uint16_t stamp = 0;  // what SimFiles::stamp gave when the call was made
};

class SimFiles final : public FileSystem {
public:
    SimFiles();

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

    // Setting the machine up. Directory names are qualified ("C:\GAMES").
    void addDirectory(const std::string& qualified);                     // and its parents
    void setCurrentDirectory(char drive, const std::string& directory);  // "GAMES", "" for the root
    // The Nth use (counted from 1 over the whole run) of a call fails with
    // this result; extended is what 59h gives afterwards.
    void failCall(SimCall call, unsigned nth, DosResult result, uint16_t extended = 0);

    // What the run did. A test may set stamp to tag each call with something
    // it can see only from outside, such as the failure raised so far.
    std::vector<SimCallRecord> log;
    std::function<uint16_t()> stamp;
    std::vector<uint32_t> writeCounts() const;  // the count of each successful write
    unsigned openHandleCount() const { return static_cast<unsigned>(handles_.size()); }
    unsigned callCount(SimCall call) const;

    // Files by their qualified upper-case DOS name ("C:\GAMES\CONFIG.QDR").
    std::map<std::string, SimFile> files;
    std::set<std::string> directories;  // qualified, without a trailing backslash; roots implied
    std::map<char, SimDrive> drives;    // by upper-case letter; C: only at first
    uint8_t currentDriveNumber = 2;     // 0 = A
    unsigned handleLimit = 15;          // handles the program may hold at once; then error 4

private:
    struct OpenFile {
        std::string name;
        uint8_t access = 0;
        uint32_t position = 0;
    };
    struct Injected {
        SimCall call;
        unsigned nth;
        DosResult result;
        uint16_t extended;
    };

    bool injected(SimCall call, DosResult& result);
    DosResult fail(uint16_t error, uint16_t extended = 0);
    DosResult critical(uint8_t code, uint16_t extended = 0);
    DosResult record(SimCall call, const std::string& name, uint16_t handle, uint32_t argument,
                     DosResult result);
    SimDrive* driveOf(const std::string& name);
    bool parentExists(const std::string& name) const;

    std::map<uint16_t, OpenFile> handles_;
    std::vector<Injected> injections_;
    std::map<SimCall, unsigned> calls_;
    uint16_t extended_ = 0;
};

}  // namespace kestrin::sim
