#pragma once
// Standard input and output by handle, and the DOS console calls (int 21h).

#include <cstdint>

#include "platform/dos_result.h"

namespace kestrin {

// The device information of a handle (4400h): the bits the console tests,
// and the word DOS gives for its console device.
namespace deviceInfo {
inline constexpr uint16_t consoleInput = 0x0001;
inline constexpr uint16_t consoleOutput = 0x0002;
inline constexpr uint16_t characterDevice = 0x0080;
// IOCTL (bit 15), not at the end of input (bit 6), output through int 29h
// (bit 4), and a character device that is console input and output.
inline constexpr uint16_t console = 0x80D3;
// A disk file on drive C: (the drive number in bits 0 to 5), as DOS gives
// for a redirected handle.
inline constexpr uint16_t fileOnDriveC = 0x0002;
}  // namespace deviceInfo

// The contract of every platform; the sim and POSIX implement it as such.
namespace abstract {

class StandardIo {
public:
    /// 3Fh on handle 0, one byte. Value 1 and the byte, or value 0 at the end of input.
    virtual DosResult readInputByte(uint8_t& byte) = 0;
    /// 40h on handle 1. Callers do not look at the result.
    virtual DosResult writeOutput(const void* bytes, uint16_t count) = 0;
    /// 4400h: device information of a handle (bit 7 character device,
    /// bit 0 console input, bit 1 console output).
    virtual DosResult deviceInformation(uint16_t handle) = 0;
    /// 06h: direct console output of one byte (never 255, which would read a key).
    virtual void directOutput(uint8_t byte) = 0;
    /// 0C00h: discard the keystrokes waiting in the keyboard buffer.
    virtual void flushKeyboard() = 0;
    /// 0C07h: discard waiting keystrokes, then wait for one and read it without
    /// echo and without Ctrl-C checking.
    virtual uint8_t flushAndReadKey() = 0;

protected:
    ~StandardIo() = default;
};

}  // namespace abstract

}  // namespace kestrin

// Which class the services call by this name: the abstract one, or the
// build's one platform (platform_binding.h on the build's include path).
#include "platform_binding.h"
