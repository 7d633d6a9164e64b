#pragma once
// The PC BIOS video services (int 10h), text display memory, the BIOS data
// area's cursor and page records, and the CGA status port.

#include "platform/video.h"

namespace kestrin::dos {

// The services' Video in the DOS build (binding/platform_binding.h): the
// operations of abstract::Video, called directly.
class DosVideo {
public:
    VideoMode getMode();
    uint8_t fontRows();
    BiosCursor getCursor(uint8_t page);
    Adapter adapter();
    void setMode(uint8_t mode);
    void scrollUp(uint8_t lines, uint8_t attribute, uint8_t top, uint8_t left, uint8_t bottom,
                  uint8_t right);
    void setCursorPosition(uint8_t page, uint8_t row, uint8_t column);
    void setCursorShape(uint16_t shape);
    void writeCharAttr(uint8_t page, uint8_t character, uint8_t attribute, uint16_t count);
    void selectPage(uint8_t page);
    uint16_t pageOffset();
    void storeCell(uint16_t offset, uint8_t character, uint8_t attribute);
    void setBiosCursor(uint8_t page, uint8_t row, uint8_t column);
    uint8_t retraceStatus();
    void present() {}
};

}  // namespace kestrin::dos
