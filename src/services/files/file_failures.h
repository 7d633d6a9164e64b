#pragma once
// How a refused file call becomes a failure code: the one place that chooses
// them. A critical error goes by its code and by whether a disk or a
// character device met it; a DOS error by the call that got it; from DOS 3.0
// on, the extended error picks out a sharing or lock violation. Choosing
// touches the machine: it may ask DOS for the extended error, and a
// write-protected disk is reset there and then.

#include <cstdint>

#include "platform/dos_result.h"
#include "platform/file_system.h"
#include "platform/process.h"
#include "services/files/qualify.h"

namespace kestrin {

enum class FileMode : uint8_t;
using FailureCode = uint16_t;

// Which attempt of an open a refusal came from.
enum class OpenStep : uint8_t {
    open,    // the first attempt at each access
    create,  // the create of a missing file
    reopen,  // the open after that create
};

class FileFailures {
public:
    // The DOS version says whether there is an extended error to ask for.
    constexpr FileFailures(FileSystem& files, Process& process)
        : files_(files), process_(process) {}

    // A name the qualification refused; 0 for one it took.
    static FailureCode ofName(QualifyOutcome outcome);
    // An open of a file of `mode` refused at `step`.
    FailureCode ofOpen(const DosResult& r, OpenStep step, FileMode mode);
    // A seek refused: a position DOS cannot reach is a bad record number.
    FailureCode ofSeek(const DosResult& r);
    // A write of `asked` bytes: 0 when all were written, "Disk full" for a
    // short count.
    FailureCode ofWrite(const DosResult& r, uint16_t asked);
    // The critical error when the call met one, else as access denied.
    FailureCode of(const DosResult& r);

private:
    FailureCode ofAccess();
    FailureCode ofCritical(const CriticalError& e);
    bool hasExtendedError();

    FileSystem& files_;
    Process& process_;
};

}  // namespace kestrin
