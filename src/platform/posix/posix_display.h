#pragma once
// The terminal as the display: a shadow buffer of cells sent to /dev/tty.

#include <cstdint>

#include "platform/video.h"

namespace kestrin::posix {

class PosixDisplay final : public Video {
public:
    VideoMode getMode() override { return VideoMode{3, 80, 0}; }
    uint8_t fontRows() override { return 25; }
    BiosCursor getCursor(uint8_t) override { return BiosCursor{}; }
    Adapter adapter() override { return Adapter::Vga; }
    void setMode(uint8_t) override {}
    void scrollUp(uint8_t, uint8_t, uint8_t, uint8_t, uint8_t, uint8_t) override {}
    void setCursorPosition(uint8_t, uint8_t, uint8_t) override {}
    void setCursorShape(uint16_t) override {}
    void writeCharAttr(uint8_t, uint8_t, uint8_t, uint16_t) override {}
    void selectPage(uint8_t) override {}
    uint16_t pageOffset() override { return 0; }
    void storeCell(uint16_t, uint8_t, uint8_t) override {}
    void setBiosCursor(uint8_t, uint8_t, uint8_t) override {}
    uint8_t retraceStatus() override { return 0x09; }
    void present() override {}
};

}  // namespace kestrin::posix
