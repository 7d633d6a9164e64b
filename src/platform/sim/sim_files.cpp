#include "platform/sim/sim_files.h"

namespace kestrin::sim {

DosResult SimFiles::openHandle(const char*, uint8_t) { return DosResult::failed(dosError::fileNotFound); }
DosResult SimFiles::createFile(const char*, uint16_t) { return DosResult::failed(dosError::accessDenied); }
DosResult SimFiles::closeHandle(uint16_t) { return DosResult::success(0); }
DosResult SimFiles::seekAbsolute(uint16_t, uint32_t) { return DosResult::success(0); }
DosResult SimFiles::readHandle(uint16_t, void*, uint16_t) { return DosResult::success(0); }
DosResult SimFiles::writeHandle(uint16_t, const void*, uint16_t count) { return DosResult::success(count); }
uint16_t SimFiles::extendedError() { return 0; }
void SimFiles::resetDisks() {}
uint8_t SimFiles::currentDrive() { return 2; }
DosResult SimFiles::currentDirectory(uint8_t, char (&path)[64]) {
    path[0] = 0;
    return DosResult::success(0);
}

}  // namespace kestrin::sim
