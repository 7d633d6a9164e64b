#pragma once
// File access through numbered channels, and the devices a channel can name.

#include <cstddef>
#include <cstdint>

#include "platform/dos_result.h"
#include "platform/file_system.h"
#include "platform/process.h"
#include "platform/standard_io.h"
#include "services/console/console.h"
#include "services/files/file_failures.h"
#include "services/files/qualify.h"
#include "text.h"

namespace kestrin {

class Lifecycle;

enum class FileMode : uint8_t { output = 2, record = 4 };

// Device numbers: 0 is the disk, the named devices are negative.
namespace device {
inline constexpr int8_t disk = 0;
inline constexpr int8_t keyboard = -1;  // KYBD
inline constexpr int8_t screen = -2;    // SCRN
inline constexpr int8_t console = -3;   // CONS
inline constexpr int8_t com1 = -4;
inline constexpr int8_t com2 = -5;
inline constexpr int8_t lpt1 = -6;
inline constexpr int8_t lpt2 = -7;
inline constexpr int8_t lpt3 = -8;
inline constexpr int8_t pipe = -9;  // PIPE
}  // namespace device

// The device a name of the form "XXXX:..." stands for (compared without
// regard to case), or device::disk when it names no device.
int8_t deviceOfName(const Text& name);

// One open channel.
struct FileChannel {
    static constexpr uint16_t bufferCapacity = 512;
    static constexpr uint8_t truncatePending = 0x40;  // flag bit 6

    FileMode mode = FileMode::output;
    uint16_t handle = 0;
    int8_t device = device::disk;
    uint8_t flags = 0;
    uint16_t recordLength = 0;
    uint16_t bufferPosition = 0;
    uint8_t buffer[bufferCapacity] = {};
};

class FileChannels {
public:
    // The channels are a small fixed table: the program uses one at a time.
    static constexpr std::size_t tableSize = 4;

    // The lifecycle ends the run on a failure; its termination calls closeAll
    // here in turn (see Run). The console is the SCRN device, direct console
    // output the CONS device; the process holds interruptions while the drop
    // file is written.
    constexpr FileChannels(Lifecycle& lifecycle, Console& console, FileSystem& files,
                           StandardIo& stdio, Process& process)
        : lifecycle_(lifecycle),
          console_(console),
          files_(files),
          stdio_(stdio),
          process_(process),
          failures_(files, process) {}
    FileChannels(const FileChannels&) = delete;
    FileChannels& operator=(const FileChannels&) = delete;

    // As the launcher calls them: a channel is opened while it is free, read
    // and written while it is open, a record file only read and an output
    // file only written, a whole record at a time.
    void openFile(const Text& name, uint16_t channel, int16_t recordLength, uint16_t mode);
    void readRecord(uint16_t channel, int32_t recordNumber, uint8_t* destination, uint16_t length);
    void writeLine(uint16_t channel, const Text& text);
    void closeAll();

    // The steps beneath them.
    enum class FlushFrom : uint8_t { writeLine, close };
    void flushChannel(std::size_t slot, FlushFrom from);
    void closeChannel(std::size_t slot);

    // For tests: the channel bound to a number, or nullptr.
    const FileChannel* channel(uint16_t number) const;

private:
    struct Slot {
        uint16_t number = 0;  // 0: free
        FileChannel channel{};
    };

    std::size_t findSlot(uint16_t number) const;  // tableSize when not open
    void openDevice(int8_t device, uint16_t channel);
    uint16_t openDiskFile(const QualifiedName& name, FileMode mode);
    std::size_t takeSlot(uint16_t number);  // tableSize when the table is full
    void release(std::size_t slot);
    void putByte(std::size_t slot, uint8_t byte);
    enum class CloseFailure : uint8_t { ignored, chosen };
    FailureCode closeForGood(uint16_t handle, CloseFailure failure);

    Lifecycle& lifecycle_;
    Console& console_;
    FileSystem& files_;
    StandardIo& stdio_;
    Process& process_;
    FileFailures failures_;
    Slot slots_[tableSize] = {};
};

}  // namespace kestrin
