#include "platform/dos/dos_files.h"

#include "platform/dos/bios_call.h"
#include "platform/dos/critical_error.h"

constinit DosCriticalRecord dosCriticalRecord{};

namespace kestrin::dos {

DosResult fileCall(Regs& r) {
    // What a call outside the file wrappers may have left is not this call's.
    dosCriticalRecord.pending = 0;
    intcall<0x21>(r);
    if (dosCriticalRecord.pending) {
        DosCriticalRecord caught = dosCriticalRecord;
        dosCriticalRecord = DosCriticalRecord{};
        if (caught.unwound) {
            // DOS was left inside its critical section; a call above 0Ch
            // (here 19h, current drive) puts it back in a stable state.
            Regs settle{};
            settle.ah = 0x19;
            intcall<0x21>(settle);
        }
        CriticalError error;
        error.code = caught.errorCode;
        error.characterDevice =
            (caught.flags & 0x80) != 0 && (caught.deviceAttribute & 0x8000) != 0;
        error.extendedError = caught.extendedError;
        return DosResult::criticalFailure(error);
    }
    return r.carry() ? DosResult::failed(r.ax) : DosResult::success(r.ax);
}

// 3Dh: open an existing file.
DosResult DosFiles::openHandle(const char* name, uint8_t access) {
    Regs r;
    r.ah = 0x3D;
    r.al = access;
    r.dx = nearOffset(name);
    return fileCall(r);
}

// 3Ch: create or empty a file.
DosResult DosFiles::createFile(const char* name, uint16_t attributes) {
    Regs r;
    r.ah = 0x3C;
    r.cx = attributes;
    r.dx = nearOffset(name);
    return fileCall(r);
}

// 3Eh: close a handle.
DosResult DosFiles::closeHandle(uint16_t handle) {
    Regs r;
    r.ah = 0x3E;
    r.bx = handle;
    return fileCall(r);
}

// 4200h: move the file position to CX:DX from the start.
DosResult DosFiles::seekAbsolute(uint16_t handle, uint32_t offset) {
    Regs r;
    r.ax = 0x4200;
    r.bx = handle;
    r.cx = static_cast<uint16_t>(offset >> 16);
    r.dx = static_cast<uint16_t>(offset);
    return fileCall(r);
}

// 3Fh: read from a handle.
DosResult DosFiles::readHandle(uint16_t handle, void* buffer, uint16_t count) {
    Regs r;
    r.ah = 0x3F;
    r.bx = handle;
    r.cx = count;
    r.dx = nearOffset(buffer);
    return fileCall(r);
}

// 40h: write to a handle; CX = 0 cuts the file at the position.
DosResult DosFiles::writeHandle(uint16_t handle, const void* buffer, uint16_t count) {
    Regs r;
    r.ah = 0x40;
    r.bx = handle;
    r.cx = count;
    r.dx = nearOffset(buffer);
    return fileCall(r);
}

// 59h, BX = 0: extended error (destroys DS and ES, which intcall puts back).
uint16_t DosFiles::extendedError() {
    Regs r;
    r.ah = 0x59;
    intcall<0x21>(r);
    return r.ax;
}

// 0Dh: disk reset. It runs after a write-protect error, when a further
// critical error must be answered with "ignore" rather than reported.
void DosFiles::resetDisks() {
    Regs r;
    r.ah = 0x0D;
    dosCriticalRecord.ignoring = 1;
    intcall<0x21>(r);
    dosCriticalRecord = DosCriticalRecord{};
}

// 19h: current drive.
uint8_t DosFiles::currentDrive() {
    Regs r;
    r.ah = 0x19;
    intcall<0x21>(r);
    return r.al;
}

// 47h: current directory of drive DL (0 = current, 1 = A) into DS:SI.
DosResult DosFiles::currentDirectory(uint8_t drive, char (&path)[64]) {
    path[0] = 0;
    Regs r;
    r.ah = 0x47;
    r.dl = drive;
    r.si = nearOffset(path);
    return fileCall(r);
}

}  // namespace kestrin::dos
