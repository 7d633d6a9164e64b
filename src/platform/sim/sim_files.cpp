/*
 * Plays DOS's file calls on maps of drives, directories and files held in memory, so that a test
 * can steer a run into chosen failures and inspect it afterwards. A file call first asks injected,
 * which counts it and may replace its result; otherwise its checks run in order and the first that
 * fails decides the error. An open handle holds a name, an access code and a position, and the
 * file is looked up by that name at each read or write. Failures leave the value that
 * extendedError reports, and record logs the outcome as the call returns.
 */
#include "platform/sim/sim_files.h"

#include <algorithm>
#include <cstring>

#include "text.h"

namespace kestrin::sim {

namespace {

// The access codes of an open (3Dh, AL).
constexpr uint8_t accessRead = 0;
constexpr uint8_t accessWrite = 1;
constexpr uint8_t accessReadWrite = 2;

// The attribute bit of a read-only file (3Ch, CX).
constexpr uint16_t readOnlyAttribute = 0x01;

// DOS names are case-insensitive and take both separators.
std::string normal(const std::string& name) {
    // Brings the spellings of a name to one map key: "c:/games/" and "C:\GAMES" both become
    // "C:\GAMES". The size limit of 3 keeps the backslash of a root such as "C:\".
    std::string n = name;
    for (char& c : n) {
        if (c == '/') c = '\\';
        c = asciiUpper(c);
    }
    while (n.size() > 3 && n.back() == '\\') n.pop_back();
    return n;
}

// An entry in the root gives "C:", without the backslash; a name with no backslash gives an empty
// string.
std::string parentOf(const std::string& name) {
    const auto cut = name.rfind('\\');
    return cut == std::string::npos ? std::string() : name.substr(0, cut);
}

}  // namespace

SimFiles::SimFiles() {
    drives['C'] = SimDrive{};
}

void SimFiles::addDirectory(const std::string& qualified) {
    std::string d = normal(qualified);
    // Climbs towards the root and adds each level: "C:\GAMES\SAVE" adds itself and "C:\GAMES",
    // then stops at "C:". Roots are not stored, since parentExists knows them by their length.
    while (d.size() > 3) {
        directories.insert(d);
        d = parentOf(d);
    }
    // A drive already present keeps its free space and other settings.
    if (!d.empty() && !drives.count(d[0])) drives[d[0]] = SimDrive{};
}

void SimFiles::setCurrentDirectory(char drive, const std::string& directory) {
    const char letter = asciiUpper(drive);
    // The set of directories needs the qualified name, while the drive keeps the path without
    // letter and leading backslash, the form currentDirectory copies out.
    if (!directory.empty()) addDirectory(std::string(1, letter) + ":\\" + directory);
    drives[letter].currentDirectory = normal(directory);
}

void SimFiles::failCall(SimCall call, unsigned nth, DosResult result, uint16_t extended) {
    injections_.push_back(Injected{call, nth, result, extended});
}

unsigned SimFiles::callCount(SimCall call) const {
    const auto it = calls_.find(call);
    return it == calls_.end() ? 0 : it->second;
}

std::vector<uint32_t> SimFiles::writeCounts() const {
    std::vector<uint32_t> counts;
    // These are the counts asked for, so a write cut short by a full disk still appears with its
    // whole count; the result in the log holds what was written.
    for (const SimCallRecord& r : log)
        if (r.call == SimCall::write && r.result.ok()) counts.push_back(r.argument);
    return counts;
}

bool SimFiles::injected(SimCall call, DosResult& result) {
    // Counts the call whether or not it is to fail, so a call must come through here exactly once
    // or the later Nth uses shift. If two entries match, the one registered first wins.
    const unsigned n = ++calls_[call];
    for (const Injected& i : injections_) {
        if (i.call == call && i.nth == n) {
            result = i.result;
            // An injected success leaves the extended error as it was. A failure takes the value
            // given to failCall, else the critical error's own, else the plain error code.
            if (!result.ok()) {
                extended_ = i.extended        ? i.extended
                            : result.critical ? result.criticalError.extendedError
                                              : result.error;
                if (extended_ == 0) extended_ = dosError::fail;
            }
            return true;
        }
    }
    return false;
}

DosResult SimFiles::fail(uint16_t error, uint16_t extended) {
    // An extended code of 0 means that 59h repeats the plain error. A sharing conflict passes
    // both, since the open then gives 5 and 59h gives 32.
    extended_ = extended ? extended : error;
    return DosResult::failed(error);
}

DosResult SimFiles::critical(uint8_t code, uint16_t extended) {
    // After a critical error 59h gives dosError::fail; the extended argument travels inside the
    // CriticalError instead.
    extended_ = dosError::fail;
    return DosResult::criticalFailure(CriticalError{code, false, extended});
}

DosResult SimFiles::record(SimCall call, const std::string& name, uint16_t handle,
                           uint32_t argument, DosResult result) {
    // Returns the result unchanged, so that callers can log and return in one statement. With no
    // stamp function set, the stamp is 0.
    log.push_back(
        SimCallRecord{call, name, handle, argument, result, stamp ? stamp() : uint16_t{0}});
    return result;
}

SimDrive* SimFiles::driveOf(const std::string& name) {
    // Expects a name from normal, because drives is keyed by upper-case letter. The pointer stays
    // good as long as the drive is not removed from the map.
    if (name.size() < 2 || name[1] != ':') return nullptr;
    const auto it = drives.find(name[0]);
    return it == drives.end() ? nullptr : &it->second;
}

// Looks only at the directory part; whether the drive exists is for driveOf, which the callers ask
// first.
bool SimFiles::parentExists(const std::string& name) const {
    const std::string parent = parentOf(name);
    return parent.size() == 2 || directories.count(parent) > 0;  // "C:" is the root
}

DosResult SimFiles::openHandle(const char* rawName, uint8_t access) {
    const std::string name = normal(rawName);
    DosResult r;
    // An injected result goes back as it is, before the name is checked; even an injected success
    // opens no handle here.
    if (injected(SimCall::open, r)) return record(SimCall::open, name, 0, access, r);
    auto result = [&](DosResult x) { return record(SimCall::open, name, 0, access, x); };
    const SimDrive* drive = driveOf(name);
    // The drive test must come first: a name that has a drive is at least two characters long, so
    // back() never meets an empty string.
    if (!drive || !parentExists(name) || name.back() == '\\' || name.back() == ':')
        return result(fail(dosError::pathNotFound));
    if (directories.count(name)) return result(fail(dosError::accessDenied));
    const auto file = files.find(name);
    if (file == files.end()) return result(fail(dosError::fileNotFound));
    if (access > accessReadWrite) return result(fail(dosError::invalidAccessCode));
    if (file->second.sharingConflict)
        return result(fail(dosError::accessDenied, dosError::sharingViolation));
    if (file->second.readOnly && access != accessRead) return result(fail(dosError::accessDenied));
    if (handles_.size() >= handleLimit) return result(fail(dosError::tooManyOpenFiles));
    // Takes the lowest free number from 5 up, as DOS keeps 0 to 4 for its standard handles. With 5
    // and 7 held, the next is 6.
    uint16_t h = 5;
    while (handles_.count(h)) ++h;
    handles_[h] = OpenFile{name, access, 0};
    return result(DosResult::success(h));
}

DosResult SimFiles::createFile(const char* rawName, uint16_t attributes) {
    const std::string name = normal(rawName);
    DosResult r;
    if (injected(SimCall::create, r)) return record(SimCall::create, name, 0, attributes, r);
    auto result = [&](DosResult x) { return record(SimCall::create, name, 0, attributes, x); };
    SimDrive* drive = driveOf(name);
    if (!drive || !parentExists(name) || name.back() == '\\' || name.back() == ':')
        return result(fail(dosError::pathNotFound));
    if (directories.count(name)) return result(fail(dosError::accessDenied));
    const auto file = files.find(name);
    if (file != files.end() && file->second.readOnly) return result(fail(dosError::accessDenied));
    if (file != files.end() && file->second.sharingConflict)
        return result(fail(dosError::accessDenied, dosError::sharingViolation));
    if (handles_.size() >= handleLimit) return result(fail(dosError::tooManyOpenFiles));
    // Comes before any change, so a refused create leaves the old contents and the free space
    // alone.
    if (drive->writeProtected) return result(critical(criticalError::writeProtect));
    // Creating an existing file empties it.
    if (file != files.end()) {
        // UINT64_MAX stands for unlimited space and must stay as it is; adding to it would wrap
        // round to a small number.
        if (drive->freeBytes != UINT64_MAX) drive->freeBytes += file->second.bytes.size();
        file->second.bytes.clear();
    } else {
        // The attribute governs later opens and creates. The handle returned here can still write,
        // since writeHandle looks at the handle's access and not at the file's attribute.
        files[name] = SimFile{"", (attributes & readOnlyAttribute) != 0};
    }
    uint16_t h = 5;
    while (handles_.count(h)) ++h;
    handles_[h] = OpenFile{name, 2, 0};
    return result(DosResult::success(h));
}

DosResult SimFiles::closeHandle(uint16_t handle) {
    const auto open = handles_.find(handle);
    // Copied, not referenced, because the log needs the name after the handle's entry is erased.
    const std::string name = open == handles_.end() ? std::string() : open->second.name;
    DosResult r;
    if (injected(SimCall::close, r)) {
        // DOS's close refuses only a handle it does not hold, so after a plain
        // error the handle is gone; a critical error abandons the close half-way.
        if (!r.critical && open != handles_.end()) handles_.erase(open);
        return record(SimCall::close, name, handle, 0, r);
    }
    if (open == handles_.end())
        return record(SimCall::close, name, handle, 0, fail(dosError::invalidHandle));
    handles_.erase(open);
    return record(SimCall::close, name, handle, 0, DosResult::success(0));
}

DosResult SimFiles::seekAbsolute(uint16_t handle, uint32_t offset) {
    const auto open = handles_.find(handle);
    const std::string name = open == handles_.end() ? std::string() : open->second.name;
    DosResult r;
    if (injected(SimCall::seek, r)) return record(SimCall::seek, name, handle, offset, r);
    if (open == handles_.end())
        return record(SimCall::seek, name, handle, offset, fail(dosError::invalidHandle));
    // The position may lie past the end, and the file does not change. A read there gives 0 bytes;
    // a write fills the gap with zeros.
    open->second.position = offset;
    // The result carries only the low 16 bits: offset 12345h gives 2345h.
    return record(SimCall::seek, name, handle, offset,
                  DosResult::success(static_cast<uint16_t>(offset)));
}

DosResult SimFiles::readHandle(uint16_t handle, void* buffer, uint16_t count) {
    const auto open = handles_.find(handle);
    const std::string name = open == handles_.end() ? std::string() : open->second.name;
    DosResult r;
    if (injected(SimCall::read, r)) return record(SimCall::read, name, handle, count, r);
    auto result = [&](DosResult x) { return record(SimCall::read, name, handle, count, x); };
    if (open == handles_.end()) return result(fail(dosError::invalidHandle));
    if (open->second.access == accessWrite) return result(fail(dosError::accessDenied));
    // The entry must stay in files while a handle is open on it; at throws if it has gone.
    const SimFile& file = files.at(open->second.name);
    if (file.locked) return result(fail(dosError::accessDenied, dosError::lockViolation));
    const uint32_t pos = open->second.position;
    // Stays 0 at or past the end, which is success and not an error. With 100 bytes, position 90
    // and a count of 20, n is 10.
    uint32_t n = 0;
    if (pos < file.bytes.size())
        n = std::min<uint32_t>(count, static_cast<uint32_t>(file.bytes.size() - pos));
    if (n) std::memcpy(buffer, file.bytes.data() + pos, n);
    open->second.position = pos + n;
    return result(DosResult::success(static_cast<uint16_t>(n)));
}

DosResult SimFiles::writeHandle(uint16_t handle, const void* buffer, uint16_t count) {
    const auto open = handles_.find(handle);
    const std::string name = open == handles_.end() ? std::string() : open->second.name;
    DosResult r;
    if (injected(SimCall::write, r)) return record(SimCall::write, name, handle, count, r);
    auto result = [&](DosResult x) { return record(SimCall::write, name, handle, count, x); };
    if (open == handles_.end()) return result(fail(dosError::invalidHandle));
    if (open->second.access == accessRead) return result(fail(dosError::accessDenied));
    SimFile& file = files.at(open->second.name);
    if (file.locked) return result(fail(dosError::accessDenied, dosError::lockViolation));
    // The open or create found this drive, so it must stay in drives while the handle is open.
    SimDrive& drive = *driveOf(open->second.name);
    if (drive.writeProtected) return result(critical(criticalError::writeProtect));
    const uint64_t pos = open->second.position;
    const uint64_t size = file.bytes.size();
    if (count == 0) {
        // A write of nothing sets the file's end at the position.
        if (pos > size && pos - size > drive.freeBytes) return result(DosResult::success(0));
        // Works in both directions: with 100 bytes, position 40 gives back 60 and position 130
        // takes 30, which the line above has checked for.
        if (drive.freeBytes != UINT64_MAX) drive.freeBytes = drive.freeBytes + size - pos;
        file.bytes.resize(pos, '\0');
        return result(DosResult::success(0));
    }
    // What fits: the bytes that overwrite, and the growth the free space allows.
    uint64_t fits = count;
    const uint64_t end = pos + count;
    if (end > size) {
        const uint64_t growth = end - size;
        const uint64_t gap = pos > size ? pos - size : 0;
        if (growth > drive.freeBytes) fits = drive.freeBytes > gap ? drive.freeBytes - gap : 0;
    }
    // When nothing fits, file and position stay as they were and the call succeeds with 0; a full
    // disk shows as a short count, not as an error.
    if (fits > 0) {
        if (pos + fits > file.bytes.size()) {
            // The growth includes any gap before the position: 100 bytes, position 110 and 15
            // bytes to store make 25, and resize zeroes the gap.
            const uint64_t grown = pos + fits - file.bytes.size();
            if (drive.freeBytes != UINT64_MAX) drive.freeBytes -= grown;
            file.bytes.resize(pos + fits, '\0');
        }
        std::memcpy(file.bytes.data() + pos, buffer, fits);
        open->second.position = static_cast<uint32_t>(pos + fits);
    }
    return result(DosResult::success(static_cast<uint16_t>(fits)));
}

uint16_t SimFiles::extendedError() {
    // Counted directly and not through injected, so failCall has no effect on this call, nor on
    // resetDisks and currentDrive. Reading the value does not clear it.
    ++calls_[SimCall::extendedError];
    record(SimCall::extendedError, "", 0, 0, DosResult::success(extended_));
    return extended_;
}

void SimFiles::resetDisks() {
    ++calls_[SimCall::resetDisks];
    record(SimCall::resetDisks, "", 0, 0, DosResult::success(0));
}

uint8_t SimFiles::currentDrive() {
    ++calls_[SimCall::currentDrive];
    record(SimCall::currentDrive, "", 0, 0, DosResult::success(currentDriveNumber));
    return currentDriveNumber;
}

DosResult SimFiles::currentDirectory(uint8_t drive, char (&path)[64]) {
    // Set before anything can fail, so that a failed call leaves an empty path.
    path[0] = 0;
    DosResult r;
    if (injected(SimCall::currentDirectory, r))
        return record(SimCall::currentDirectory, "", 0, drive, r);
    // Drive 0 is the current one and 1 is A: with currentDriveNumber 2, both 0 and 3 give 'C'.
    const char letter = static_cast<char>('A' + (drive == 0 ? currentDriveNumber : drive - 1));
    const auto it = drive > 26 ? drives.end() : drives.find(letter);
    if (it == drives.end())
        return record(SimCall::currentDirectory, "", 0, drive, fail(dosError::invalidDrive));
    const std::string& d = it->second.currentDirectory;
    // Leaves room for the closing zero in the 64 bytes; a longer path is cut.
    const std::size_t n = std::min<std::size_t>(d.size(), 63);
    std::memcpy(path, d.data(), n);
    path[n] = 0;
    return record(SimCall::currentDirectory, std::string(1, letter) + ":\\" + d, 0, drive,
                  DosResult::success(0));
}

}  // namespace kestrin::sim
