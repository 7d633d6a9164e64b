#include "services/files/file_failures.h"

#include "services/files/file_channels.h"
#include "services/run.h"

namespace kestrin::fileFailure {

namespace {

// There is no extended error before DOS 3.0.
bool hasExtendedError(Run& run) {
    return run.platform.process.dosVersion().major >= 3;
}

constexpr bool isSharingOrLock(uint16_t extended) {
    return extended == dosError::sharingViolation || extended == dosError::lockViolation;
}

}  // namespace

FailureCode ofAccess(Run& run) {
    if (hasExtendedError(run) && isSharingOrLock(run.platform.files.extendedError()))
        return failure::permissionDenied;
    return failure::pathFileAccessError;
}

FailureCode of(Run& run, const DosResult& r) {
    return r.critical ? ofCritical(run, r.criticalError) : ofAccess(run);
}

FailureCode ofCritical(Run& run, const CriticalError& e) {
    if (hasExtendedError(run) && isSharingOrLock(e.extendedError)) return failure::permissionDenied;
    switch (e.code) {
        case criticalError::writeProtect:
            // Write out (or give up) what DOS still holds for that disk before
            // anything else touches it.
            run.platform.files.resetDisks();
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

FailureCode ofOpen(Run& run, uint16_t error, bool fromCreate, FileMode mode) {
    if (error == dosError::fileNotFound) return failure::fileNotFound;
    if (error == dosError::accessDenied && fromCreate) {
        // Before DOS 3.0 nothing tells a full directory apart.
        if (!hasExtendedError(run)) return failure::tooManyFiles;
        if (run.platform.files.extendedError() == dosError::cannotMakeDirectoryEntry)
            return failure::tooManyFiles;
        return failure::pathFileAccessError;
    }
    return mode == FileMode::Output ? failure::tooManyFiles : failure::pathFileAccessError;
}

void raiseAccess(Run& run) {
    run.lifecycle.raiseFailure(ofAccess(run));
}

void raiseCritical(Run& run, const CriticalError& e) {
    run.lifecycle.raiseFailure(ofCritical(run, e));
}

}  // namespace kestrin::fileFailure
