#include "services/files/file_channels.h"

#include "services/lifecycle/lifecycle.h"

namespace kestrin {

namespace {

constexpr uint8_t access_read = 0;
constexpr uint8_t access_write = 1;
constexpr uint8_t access_readWrite = 2;

constexpr uint16_t defaultRecordLength = 128;
constexpr uint16_t defaultOutputLength = 512;

struct DeviceName {
    char name[5];
    int8_t number;
};

constexpr DeviceName deviceTable[] = {
    {"KYBD", device::keyboard}, {"SCRN", device::screen}, {"CONS", device::console},
    {"COM1", device::com1},     {"COM2", device::com2},   {"LPT1", device::lpt1},
    {"LPT2", device::lpt2},     {"LPT3", device::lpt3},   {"PIPE", device::pipe},
};

// Zero-filled in place: a FileChannel{} temporary would take its size in stack.
void clearChannel(FileChannel& c) {
    c.mode = FileMode::output;
    c.handle = 0;
    c.device = device::disk;
    c.flags = 0;
    c.recordLength = 0;
    c.bufferPosition = 0;
    for (uint8_t& b : c.buffer) b = 0;
}

}  // namespace

int8_t deviceOfName(const Text& name) {
    if (name.length() < 5 || name[4] != ':') return device::disk;
    for (const DeviceName& d : deviceTable) {
        bool same = true;
        for (std::size_t i = 0; i < 4; ++i)
            if (asciiUpper(name[i]) != static_cast<uint8_t>(d.name[i])) same = false;
        if (same) return d.number;
    }
    return device::disk;
}

const FileChannel* FileChannels::channel(uint16_t number) const {
    const std::size_t s = findSlot(number);
    return s == tableSize ? nullptr : &slots_[s].channel;
}

std::size_t FileChannels::findSlot(uint16_t number) const {
    if (number == 0) return tableSize;
    for (std::size_t i = 0; i < tableSize; ++i)
        if (slots_[i].number == number) return i;
    return tableSize;
}

std::size_t FileChannels::takeSlot(uint16_t number) {
    for (std::size_t i = 0; i < tableSize; ++i) {
        if (slots_[i].number == 0) {
            slots_[i].number = number;
            clearChannel(slots_[i].channel);
            return i;
        }
    }
    return tableSize;
}

void FileChannels::release(std::size_t slot) {
    slots_[slot].number = 0;
    clearChannel(slots_[slot].channel);
}

// ---- openFile -------------------------------------------------------------

// The launcher's arguments are fixed (channel 1, config.qdr as a record file
// of 204 bytes, the drop file for output, one channel open at a time): only
// what a name can bring about is checked.
void FileChannels::openFile(const Text& name, uint16_t channelNumber, int16_t recordLength,
                            uint16_t modeWord) {
    const int8_t dev = deviceOfName(name);
    const FileMode mode = static_cast<FileMode>(static_cast<uint8_t>(modeWord));
    if (dev != device::disk) {
        openDevice(dev, channelNumber);
        return;
    }

    QualifiedName qualified;
    if (const FailureCode code = FileFailures::ofName(applyNameRules(name, files_, qualified)))
        lifecycle_.raiseFailure(code);
    uint16_t length = static_cast<uint16_t>(recordLength);
    if (recordLength == -1)
        length = mode == FileMode::record ? defaultRecordLength : defaultOutputLength;

    const uint16_t handle = openDiskFile(qualified, mode);

    // The table is the program's only memory for channels.
    const std::size_t slot = takeSlot(channelNumber);
    if (slot == tableSize) {
        closeForGood(handle, CloseFailure::ignored);  // keep no handle that no channel holds
        lifecycle_.raiseFailure(failure::outOfMemory);
    }
    FileChannel& ch = slots_[slot].channel;
    ch.mode = mode;
    ch.handle = handle;
    ch.device = device::disk;
    ch.recordLength = length;
    if (mode == FileMode::output) ch.flags = FileChannel::truncatePending;
}

// A device name comes only from the command tail, in the drop file's name.
void FileChannels::openDevice(int8_t dev, uint16_t channelNumber) {
    switch (dev) {
        case device::keyboard:
            // The keyboard can only be read.
            lifecycle_.raiseFailure(failure::badFileMode);
        case device::com1:
        case device::com2:
        case device::lpt1:
        case device::lpt2:
        case device::lpt3:
            // Neither takes a file name as its settings.
            lifecycle_.raiseFailure(failure::badFileName);
        case device::pipe: lifecycle_.raiseFailure(failure::deviceUnavailable);
        default: break;
    }
    // SCRN and CONS: sequential output.
    const std::size_t slot = takeSlot(channelNumber);
    if (slot == tableSize) lifecycle_.raiseFailure(failure::outOfMemory);
    FileChannel& ch = slots_[slot].channel;
    ch.mode = FileMode::output;
    ch.device = dev;
    ch.recordLength = defaultOutputLength;
}

// Open attempt, create-close-open when the file is missing, and the access
// lowering for a read-only record file. Returns the handle.
uint16_t FileChannels::openDiskFile(const QualifiedName& name, FileMode mode) {
    uint8_t access = mode == FileMode::record ? access_readWrite : access_write;

    // No outside signal may end the process between the drop file's
    // truncation and its completion; closeAll lets them through again.
    if (mode == FileMode::output) process_.holdInterruptions(true);

    for (;;) {
        DosResult r = files_.openHandle(name.bytes, access);
        OpenStep step = OpenStep::open;
        if (!r.ok() && !r.critical && r.error == dosError::fileNotFound) {
            const DosResult created = files_.createFile(name.bytes, 0);
            if (!created.ok())
                lifecycle_.raiseFailure(failures_.ofOpen(created, OpenStep::create, mode));
            if (const FailureCode code = closeForGood(created.value, CloseFailure::chosen))
                lifecycle_.raiseFailure(code);
            r = files_.openHandle(name.bytes, access);
            step = OpenStep::reopen;
        }
        if (r.ok()) return r.value;
        // Read and write, then write only, then read only.
        if (!r.critical && r.error == dosError::accessDenied && mode == FileMode::record &&
            access != access_read) {
            --access;
            continue;
        }
        lifecycle_.raiseFailure(failures_.ofOpen(r, step, mode));
    }
}

// ---- readRecord -------------------------------------------------------------

void FileChannels::readRecord(uint16_t channelNumber, int32_t recordNumber, uint8_t* destination,
                              uint16_t length) {
    FileChannel& ch = slots_[findSlot(channelNumber)].channel;
    const uint32_t offset = static_cast<uint32_t>(recordNumber - 1) * ch.recordLength;

    const DosResult moved = files_.seekAbsolute(ch.handle, offset);
    if (!moved.ok()) lifecycle_.raiseFailure(failures_.ofSeek(moved));

    const DosResult read = files_.readHandle(ch.handle, destination, length);
    if (!read.ok()) lifecycle_.raiseFailure(failures_.of(read));

    // Past the end of the file the record reads as zero bytes.
    const uint16_t got = read.value < length ? read.value : length;
    for (uint16_t i = got; i < length; ++i) destination[i] = 0;
}

// ---- writeLine and the flush ------------------------------------------------

void FileChannels::writeLine(uint16_t channelNumber, const Text& text) {
    const std::size_t slot = findSlot(channelNumber);
    if (slots_[slot].channel.device == device::screen) {
        console_.showLine(text);
        return;
    }
    // No line end is inserted: a file and CONS have no line width.
    for (uint8_t b : text) putByte(slot, b);
    putByte(slot, 13);
    putByte(slot, 10);
}

void FileChannels::putByte(std::size_t slot, uint8_t byte) {
    FileChannel& ch = slots_[slot].channel;
    if (ch.device == device::console) {
        if (byte != 255) stdio_.directOutput(byte);  // 255 would read a key
        return;
    }
    if (ch.bufferPosition >= ch.recordLength) flushChannel(slot, FlushFrom::writeLine);
    ch.buffer[ch.bufferPosition++] = byte;
}

void FileChannels::flushChannel(std::size_t slot, FlushFrom from) {
    FileChannel& ch = slots_[slot].channel;
    if (ch.device != device::disk || ch.mode != FileMode::output) return;

    auto written = [&](const DosResult& r, uint16_t asked) {
        // Chosen first: a write-protected disk is reset before anything else.
        const FailureCode code = failures_.ofWrite(r, asked);
        if (!code) return;
        if (from == FlushFrom::writeLine && !r.ok()) {
            ch.bufferPosition = 0;  // those bytes are given up; the channel stays open
        } else {
            // A short count (the disk is full) keeps what was written, the
            // short part included; and closeAll must come to an end, so a
            // failing channel goes before its failure.
            closeForGood(ch.handle, CloseFailure::ignored);
            release(slot);
        }
        lifecycle_.raiseFailure(code);
    };

    if (ch.flags & FileChannel::truncatePending) {
        ch.flags = static_cast<uint8_t>(ch.flags & ~FileChannel::truncatePending);
        written(files_.writeHandle(ch.handle, ch.buffer, 0), 0);  // cuts the file at position 0
    }
    if (ch.bufferPosition > 0) {
        const uint16_t n = ch.bufferPosition;
        written(files_.writeHandle(ch.handle, ch.buffer, n), n);
        ch.bufferPosition = 0;
    }
}

// ---- closing ----------------------------------------------------------------

void FileChannels::closeChannel(std::size_t slot) {
    FileChannel& ch = slots_[slot].channel;
    if (ch.device != device::disk) {
        release(slot);
        return;
    }
    if (ch.mode == FileMode::output) flushChannel(slot, FlushFrom::close);
    const FailureCode code = closeForGood(ch.handle, CloseFailure::chosen);
    release(slot);
    if (code) lifecycle_.raiseFailure(code);
}

// Closes a handle that is being given up; returns the close's failure, or 0
// when it closed or its failure is Ignored. When DOS abandons the close with a
// critical error, the handle may still be open: it is closed once more, and
// that result is not looked at, so that no handle outlives its channel. A
// failure is chosen between the two closes, as a write-protected disk must be
// reset before its handle is touched again.
FailureCode FileChannels::closeForGood(uint16_t handle, CloseFailure failure) {
    const DosResult closed = files_.closeHandle(handle);
    if (closed.ok()) return 0;
    const FailureCode code = failure == CloseFailure::chosen ? failures_.of(closed) : 0;
    if (closed.critical) files_.closeHandle(handle);
    return code;
}

void FileChannels::closeAll() {
    for (;;) {
        std::size_t first = tableSize;
        for (std::size_t i = 0; i < tableSize; ++i) {
            if (slots_[i].number != 0) {
                first = i;
                break;
            }
        }
        if (first == tableSize) break;
        closeChannel(first);
    }
    process_.holdInterruptions(false);
}

}  // namespace kestrin
