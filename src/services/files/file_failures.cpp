/*
 * Results of refused DOS calls are sorted here into failure codes. The choosers for opens, seeks
 * and writes send a critical error down one shared path and settle ordinary DOS errors themselves
 * or as access failures. Those for opens and seeks never test for success, so they must be given a
 * result that failed; zero, meaning no failure, comes only from the name and write choosers.
 */
#include "services/files/file_failures.h"

#include "services/files/file_channels.h"
#include "services/lifecycle/lifecycle.h"

namespace kestrin {

namespace {

constexpr bool isSharingOrLock(uint16_t extended) {
    return extended == dosError::sharingViolation || extended == dosError::lockViolation;
}

}  // namespace

// There is no extended error before DOS 3.0.
bool FileFailures::hasExtendedError() {
    return process_.dosVersion().major >= 3;
}

FailureCode FileFailures::ofName(QualifyOutcome outcome) {
    switch (outcome) {
        case QualifyOutcome::badFileName: return failure::badFileName;
        case QualifyOutcome::deviceUnavailable: return failure::deviceUnavailable;
        default: return 0;
    }
}

// Access denied, and every refusal that has no failure of its own.
FailureCode FileFailures::ofAccess() {
    // The version test must stay first, as it keeps the extended error from being asked for before
    // DOS 3. The answer comes from DOS and not from the caller's result, so choose before making
    // another file call.
    if (hasExtendedError() && isSharingOrLock(files_.extendedError()))
        return failure::permissionDenied;
    return failure::pathFileAccessError;
}

FailureCode FileFailures::of(const DosResult& r) {
    return r.critical ? ofCritical(r.criticalError) : ofAccess();
}

FailureCode FileFailures::ofCritical(const CriticalError& e) {
    // Tested ahead of the code, which would otherwise pick a device or disk failure for a lock.
    // The extended error was saved with the critical error, so DOS is not asked again.
    if (hasExtendedError() && isSharingOrLock(e.extendedError)) return failure::permissionDenied;
    switch (e.code) {
        case criticalError::writeProtect:
            // Write out (or give up) what DOS still holds for that disk before
            // anything else touches it.
            files_.resetDisks();
            return failure::permissionDenied;
        case criticalError::unknownUnit: return failure::deviceUnavailable;
        case criticalError::outOfPaper: return failure::outOfPaper;
        case criticalError::writeFault: return failure::deviceFault;
        case criticalError::notReady:
            return e.characterDevice ? failure::deviceTimeout : failure::diskNotReady;
        case criticalError::unknownMedia:
            return e.characterDevice ? failure::deviceIoError : failure::diskMediaError;
        default: return failure::deviceIoError;
    }
}

FailureCode FileFailures::ofOpen(const DosResult& r, OpenStep step, FileMode mode) {
    if (r.critical) return ofCritical(r.criticalError);
    if (r.error == dosError::pathNotFound && step == OpenStep::open) return failure::pathNotFound;
    // openDiskFile answers a first "not found" with a create, so from there this is a refused
    // create or reopen.
    if (r.error == dosError::fileNotFound) return failure::fileNotFound;
    if (r.error == dosError::accessDenied) {
        if (step != OpenStep::create) return ofAccess();
        // Before DOS 3.0 nothing tells a full directory apart.
        if (!hasExtendedError()) return failure::tooManyFiles;
        if (files_.extendedError() == dosError::cannotMakeDirectoryEntry)
            return failure::tooManyFiles;
        return failure::pathFileAccessError;
    }
    // A path not found during the create also ends here: too many files for output, an access
    // error for a record file.
    return mode == FileMode::output ? failure::tooManyFiles : failure::pathFileAccessError;
}

FailureCode FileFailures::ofSeek(const DosResult& r) {
    return r.critical ? ofCritical(r.criticalError) : failure::badRecordNumber;
}

FailureCode FileFailures::ofWrite(const DosResult& r, uint16_t asked) {
    // With 512 asked and 300 written the disk is full; the truncating write asks for 0, so its
    // count always suffices.
    if (r.ok()) return r.value >= asked ? 0 : failure::diskFull;
    return of(r);
}

}  // namespace kestrin
