#include "services/files/file_channels.h"

#include "services/run.h"

namespace kestrin {

// Least form until file access lands.
void FileChannels::openFile(const Text&, uint16_t, int16_t, uint16_t) {}
void FileChannels::readRecord(uint16_t, int32_t, uint8_t* destination, uint16_t length) {
    for (uint16_t i = 0; i < length; ++i) destination[i] = 0;
}
void FileChannels::writeLine(uint16_t, const Text&) {}
void FileChannels::closeAll() {}

}  // namespace kestrin
