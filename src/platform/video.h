#pragma once
// The PC BIOS video services (int 10h), display memory, the BIOS data area's
// cursor and page records, and the CGA status port. Rows and columns here are
// the BIOS's: counted from 0.

#include <cstdint>

namespace kestrin {

struct VideoMode {
    uint8_t mode = 3;
    uint8_t columns = 80;
    uint8_t page = 0;
};

struct BiosCursor {
    uint8_t row = 0;
    uint8_t column = 0;
    uint16_t shape = 0x0607;  // start line in the high byte, end line in the low byte
};

enum class Adapter : uint8_t { mda, cga, ega, vga, other };

// The bits of the CGA status port (3DAh) that a wait for a retrace tests.
namespace retrace {
inline constexpr uint8_t horizontal = 0x01;  // display enable off: between two cells' scans
inline constexpr uint8_t vertical = 0x08;
}  // namespace retrace

// The contract of every platform; the sim and POSIX implement it as such.
namespace abstract {

class Video {
public:
    /// 0Fh: mode, columns, active page.
    virtual VideoMode getMode() = 0;
    /// 1130h: number of rows on the screen, or 0 when the BIOS gives no font information.
    virtual uint8_t fontRows() = 0;
    /// 03h: cursor position and shape of a page.
    virtual BiosCursor getCursor(uint8_t page) = 0;
    /// 1Ah/1Bh and 12h: the adapter kind.
    virtual Adapter adapter() = 0;
    /// 00h: set a video mode (clears the screen).
    virtual void setMode(uint8_t mode) = 0;
    /// 06h: scroll rows top..bottom, columns left..right up by lines (0 clears).
    virtual void scrollUp(uint8_t lines, uint8_t attribute, uint8_t top, uint8_t left,
                          uint8_t bottom, uint8_t right) = 0;
    /// 02h: set the cursor position of a page.
    virtual void setCursorPosition(uint8_t page, uint8_t row, uint8_t column) = 0;
    /// 01h: set the cursor shape (2707h hides it).
    virtual void setCursorShape(uint16_t shape) = 0;
    /// 09h: write a character and attribute count times at the page's cursor.
    virtual void writeCharAttr(uint8_t page, uint8_t character, uint8_t attribute,
                               uint16_t count) = 0;
    /// 05h: select the display page.
    virtual void selectPage(uint8_t page) = 0;
    /// 0040:004E: offset of the active page in display memory.
    virtual uint16_t pageOffset() = 0;
    /// Display memory (B800h or B000h): store one cell at a byte offset.
    virtual void storeCell(uint16_t offset, uint8_t character, uint8_t attribute) = 0;
    /// 0040:0050 + 2 x page: the BIOS's record of a page's cursor, written directly.
    virtual void setBiosCursor(uint8_t page, uint8_t row, uint8_t column) = 0;
    /// Port 3DAh: bit 0 horizontal retrace (display enable off), bit 3
    /// vertical retrace (see namespace retrace).
    virtual uint8_t retraceStatus() = 0;
    /// Sends what changed to a display that is not memory-mapped; nothing on a PC.
    virtual void present() = 0;

protected:
    ~Video() = default;
};

}  // namespace abstract

}  // namespace kestrin

// Which class the services call by this name: the abstract one, or the
// build's one platform (platform_binding.h on the build's include path).
#include "platform_binding.h"
