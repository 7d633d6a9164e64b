#include "platform/posix/posix_files.h"

namespace kestrin::posix {

DosResult PosixFiles::openHandle(const char*, uint8_t) { return DosResult::failed(dosError::fileNotFound); }
DosResult PosixFiles::createFile(const char*, uint16_t) { return DosResult::failed(dosError::accessDenied); }
DosResult PosixFiles::closeHandle(uint16_t) { return DosResult::success(0); }
DosResult PosixFiles::seekAbsolute(uint16_t, uint32_t) { return DosResult::success(0); }
DosResult PosixFiles::readHandle(uint16_t, void*, uint16_t) { return DosResult::success(0); }
DosResult PosixFiles::writeHandle(uint16_t, const void*, uint16_t count) { return DosResult::success(count); }
uint16_t PosixFiles::extendedError() { return 0; }
void PosixFiles::resetDisks() {}
uint8_t PosixFiles::currentDrive() { return 2; }
DosResult PosixFiles::currentDirectory(uint8_t, char (&path)[64]) {
    path[0] = 0;
    return DosResult::success(0);
}

}  // namespace kestrin::posix
