#pragma once
// The PC BIOS video services (int 10h), text display memory, the BIOS data
// area's cursor and page records, and the CGA status port.

#include "platform/video.h"

namespace kestrin::dos {

class DosVideo final : public Video {
public:
    VideoMode getMode() override;
    uint8_t fontRows() override;
    BiosCursor getCursor(uint8_t page) override;
    Adapter adapter() override;
    void setMode(uint8_t mode) override;
    void scrollUp(uint8_t lines, uint8_t attribute, uint8_t top, uint8_t left, uint8_t bottom,
                  uint8_t right) override;
    void setCursorPosition(uint8_t page, uint8_t row, uint8_t column) override;
    void setCursorShape(uint16_t shape) override;
    void writeCharAttr(uint8_t page, uint8_t character, uint8_t attribute, uint16_t count) override;
    void selectPage(uint8_t page) override;
    uint16_t pageOffset() override;
    void storeCell(uint16_t offset, uint8_t character, uint8_t attribute) override;
    void setBiosCursor(uint8_t page, uint8_t row, uint8_t column) override;
    uint8_t retraceStatus() override;
    void present() override {}
};

}  // namespace kestrin::dos
