#include "platform/posix/posix_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "services/files/qualify.h"

namespace kestrin::posix {

namespace {

// ---- errno onto DOS -----------------------------------------------------------
//
// One table per kind of call. A row gives a DOS error (with the extended error
// that 59h then reports), or a critical error as int 24h would have seen it,
// or, for a write, a short count ("Disk full").

enum Kind { OpenCall, CreateCall, ReadCall, WriteCall, SeekCall, CloseCall };

constexpr int16_t noCritical = -1;

struct ErrnoRow {
    int number;
    uint16_t dosError;
    uint16_t extended;  // 0: the same as dosError
    int16_t critical;   // a critical error code, or noCritical
    bool shortCount;
};

// Critical error codes.
constexpr int16_t writeProtect = 0x00;
constexpr int16_t unknownUnit = 0x01;
constexpr int16_t notReady = 0x02;
constexpr int16_t unknownMedia = 0x07;
constexpr int16_t writeFault = 0x0A;
constexpr int16_t generalFailure = 0x0C;

constexpr uint16_t generalFailureError = 31;

constexpr ErrnoRow openTable[] = {
    {ENOENT, 2, 0, noCritical, false},        {ENOTDIR, 3, 0, noCritical, false},
    {ENAMETOOLONG, 3, 0, noCritical, false},  {ELOOP, 3, 0, noCritical, false},
    {EACCES, 5, 0, noCritical, false},        {EPERM, 5, 0, noCritical, false},
    // Write access to a read-only medium is refused as a CD-ROM refuses it,
    // so that a record file there is still opened for reading.
    {EROFS, 5, 0, noCritical, false},
    {EISDIR, 5, 0, noCritical, false},        {EFBIG, 5, 0, noCritical, false},
    {EOVERFLOW, 5, 0, noCritical, false},     {ETXTBSY, 5, 32, noCritical, false},  // a running program
    {EAGAIN, 5, 33, noCritical, false},       {EMFILE, 4, 0, noCritical, false},
    {ENFILE, 4, 0, noCritical, false},        {ENOMEM, 8, 0, noCritical, false},
    {ENXIO, 0, 0, unknownUnit, false},  // a FIFO without reader
    {ENODEV, 0, 0, unknownUnit, false},       {ENOMEDIUM, 0, 0, notReady, false},
    {EMEDIUMTYPE, 0, 0, unknownMedia, false}, {EIO, 0, 0, generalFailure, false},
};

constexpr ErrnoRow createTable[] = {
    {ENOENT, 3, 0, noCritical, false},        {ENOTDIR, 3, 0, noCritical, false},
    {ENAMETOOLONG, 3, 0, noCritical, false},  {ELOOP, 3, 0, noCritical, false},
    {EACCES, 5, 0, noCritical, false},        {EPERM, 5, 0, noCritical, false},
    {EISDIR, 5, 0, noCritical, false},        {EEXIST, 5, 0, noCritical, false},
    {ETXTBSY, 5, 32, noCritical, false},      {EAGAIN, 5, 33, noCritical, false},
    {ENOSPC, 5, 82, noCritical, false},  // no room for the directory entry
    {EDQUOT, 5, 82, noCritical, false},       {EMFILE, 4, 0, noCritical, false},
    {ENFILE, 4, 0, noCritical, false},        {ENOMEM, 8, 0, noCritical, false},
    {EROFS, 0, 0, writeProtect, false},       {ENXIO, 0, 0, unknownUnit, false},
    {ENODEV, 0, 0, unknownUnit, false},       {ENOMEDIUM, 0, 0, notReady, false},
    {EMEDIUMTYPE, 0, 0, unknownMedia, false}, {EIO, 0, 0, generalFailure, false},
};

constexpr ErrnoRow readTable[] = {
    {EBADF, 6, 0, noCritical, false},         {EISDIR, 5, 0, noCritical, false},
    {EAGAIN, 5, 33, noCritical, false},  // a mandatory lock
    {EINVAL, 5, 0, noCritical, false},        {ENXIO, 0, 0, unknownUnit, false},
    {ENOMEDIUM, 0, 0, notReady, false},       {EMEDIUMTYPE, 0, 0, unknownMedia, false},
    {EIO, 0, 0, generalFailure, false},
};

constexpr ErrnoRow writeTable[] = {
    {ENOSPC, 0, 0, noCritical, true},         {EDQUOT, 0, 0, noCritical, true},
    {EFBIG, 0, 0, noCritical, true},  // the file system's largest file
    {EBADF, 6, 0, noCritical, false},         {EAGAIN, 5, 33, noCritical, false},
    {EPERM, 5, 0, noCritical, false},         {EACCES, 5, 0, noCritical, false},
    {ETXTBSY, 5, 32, noCritical, false},      {EINVAL, 5, 0, noCritical, false},
    {EROFS, 0, 0, writeProtect, false},       {EPIPE, 0, 0, writeFault, false},
    {ENXIO, 0, 0, unknownUnit, false},        {ENOMEDIUM, 0, 0, notReady, false},
    {EMEDIUMTYPE, 0, 0, unknownMedia, false}, {EIO, 0, 0, generalFailure, false},
};

constexpr ErrnoRow seekTable[] = {
    {EBADF, 6, 0, noCritical, false},
    {ESPIPE, 1, 0, noCritical, false},
    {EINVAL, 1, 0, noCritical, false},
    {EOVERFLOW, 1, 0, noCritical, false},
};

constexpr ErrnoRow closeTable[] = {
    {EBADF, 6, 0, noCritical, false},
    {ENOSPC, 5, 0, noCritical, false},  // data the kernel could not place after all
    {EDQUOT, 5, 0, noCritical, false},
    {EIO, 0, 0, generalFailure, false},
};

template <std::size_t N>
const ErrnoRow* findRow(const ErrnoRow (&table)[N], int number) {
    for (const ErrnoRow& r : table)
        if (r.number == number) return &r;
    return nullptr;
}

const ErrnoRow* rowFor(int kind, int number) {
    switch (kind) {
        case OpenCall: return findRow(openTable, number);
        case CreateCall: return findRow(createTable, number);
        case ReadCall: return findRow(readTable, number);
        case WriteCall: return findRow(writeTable, number);
        case SeekCall: return findRow(seekTable, number);
        default: return findRow(closeTable, number);
    }
}

// ---- names ------------------------------------------------------------------

std::string dosUpper(const std::string& s) {
    std::string u = s;
    for (char& c : u)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    return u;
}

// The DOS rule form of a real name, or "" when the rules refuse it.
std::string ruleForm(const std::string& name) {
    const ComponentShape shape = shapeComponent(reinterpret_cast<const uint8_t*>(name.data()), name.size());
    if (shape.kind != ComponentShape::Kind::Name || shape.wildcard || shape.length == 0) return "";
    return std::string(shape.bytes, shape.length);
}

std::string alias(const std::string& real, uint32_t seed) {
    uint32_t h = 2166136261u ^ seed;
    for (unsigned char c : real) h = (h ^ c) * 16777619u;
    static const char hex[] = "0123456789ABCDEF";
    std::string a = "~";
    for (int i = 6; i >= 0; --i) a += hex[(h >> (i * 4)) & 0xF];
    return a;
}

std::string join(const std::string& dir, const std::string& name) {
    return dir == "/" ? "/" + name : dir + "/" + name;
}

bool isDirectory(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The entries of a directory in byte order, "." and ".." left out. 0 or errno.
int listEntries(const std::string& dir, std::vector<std::string>& out) {
    out.clear();
    DIR* d = ::opendir(dir.c_str());
    if (!d) return errno;
    while (const dirent* e = ::readdir(d)) {
        if (!std::strcmp(e->d_name, ".") || !std::strcmp(e->d_name, "..")) continue;
        out.emplace_back(e->d_name);
    }
    ::closedir(d);
    std::sort(out.begin(), out.end());
    return 0;
}

// The directory in dir that a qualified component names: an entry equal to it
// ignoring case, else one whose rule form it is; the first in byte order.
// 0 and the entry's name, or 3 (none), or an errno mapped by the caller.
int findDirectory(const std::string& dir, const std::string& component, std::string& found) {
    // The component itself (upper case) is the first in byte order of the
    // names equal to it ignoring case: when it is there, no listing is needed.
    if (isDirectory(join(dir, component))) {
        found = component;
        return 0;
    }
    std::vector<std::string> entries;
    if (const int e = listEntries(dir, entries)) {
        // An unreadable directory can still be passed through by its exact name.
        if (e != EACCES) return e;
        for (const std::string& guess : {component, [&] {
                 std::string l = component;
                 for (char& c : l)
                     if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
                 return l;
             }()}) {
            if (isDirectory(join(dir, guess))) {
                found = guess;
                return 0;
            }
        }
        return EACCES;
    }
    for (const std::string& e : entries) {
        if (dosUpper(e) == component && isDirectory(join(dir, e))) {
            found = e;
            return 0;
        }
    }
    for (const std::string& e : entries) {
        if (ruleForm(e) == component && isDirectory(join(dir, e))) {
            found = e;
            return 0;
        }
    }
    return -1;
}

bool isSeparator(char c) { return c == '\\' || c == '/'; }

}  // namespace

// ---- resolution -------------------------------------------------------------

PosixFiles::Resolved PosixFiles::resolve(const char* name) {
    Resolved r;
    const std::string s = name;
    if (s.size() < 3 || dosUpper(s.substr(0, 1)) != "C" || s[1] != ':' || !isSeparator(s[2])) {
        r.error = 3;  // no such drive
        return r;
    }
    std::vector<std::string> components(1);
    for (std::size_t i = 3; i < s.size(); ++i) {
        if (isSeparator(s[i])) components.emplace_back();
        else components.back() += s[i];
    }
    const std::string last = components.back();
    components.pop_back();

    std::string dir = "/";
    bool onWorkingDirectory = true;
    for (std::size_t i = 0; i < components.size(); ++i) {
        const std::string& c = components[i];
        if (c.empty()) {
            r.error = 3;
            return r;
        }
        // The working directory's own form leads back to it, whatever its siblings.
        if (onWorkingDirectory && i < cwdForms_.size() && c == cwdForms_[i]) {
            dir = join(dir, cwdParts_[i]);
            continue;
        }
        onWorkingDirectory = false;
        std::string found;
        const int e = findDirectory(dir, c, found);
        if (e != 0) {
            if (e == -1 || e == ENOENT || e == ENOTDIR) r.error = 3;
            else r.systemError = e;
            return r;
        }
        dir = join(dir, found);
    }
    if (last.empty()) {
        r.error = 3;
        return r;
    }
    struct stat exact;
    if (::lstat(join(dir, last).c_str(), &exact) == 0) {  // first in byte order, as below
        r.path = join(dir, last);
        r.exists = true;
        return r;
    }
    std::vector<std::string> entries;
    if (listEntries(dir, entries) == 0) {
        for (const std::string& e : entries) {
            if (dosUpper(e) == last) {
                r.path = join(dir, e);
                r.exists = true;
                return r;
            }
        }
    } else {
        // Not listable: the exact name, upper or lower case, may still be there.
        std::string lower = last;
        for (char& c : lower)
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
        for (const std::string& guess : {last, lower}) {
            struct stat st;
            if (::lstat(join(dir, guess).c_str(), &st) == 0) {
                r.path = join(dir, guess);
                r.exists = true;
                return r;
            }
        }
    }
    r.path = join(dir, last);  // a new file gets the qualified name
    return r;
}

// ---- the calls ----------------------------------------------------------------

DosResult PosixFiles::failed(uint16_t error, uint16_t extended) {
    extended_ = extended ? extended : error;
    return DosResult::failed(error);
}

DosResult PosixFiles::failedFromErrno(int kind, int number) {
    const ErrnoRow* row = rowFor(kind, number);
    if (!row) return failed(generalFailureError);
    if (row->critical != noCritical) {
        extended_ = 83;  // DOS's "fail on int 24h"
        return DosResult::criticalFailure(CriticalError{static_cast<uint8_t>(row->critical), false, 0});
    }
    return failed(row->dosError, row->extended);
}

namespace {

bool ownerCannotWrite(const struct stat& st) { return (st.st_mode & S_IWUSR) == 0; }

// Opened without blocking (a FIFO without reader fails instead of waiting),
// then made blocking for the transfers.
int openPlain(const std::string& path, int flags, mode_t mode = 0, bool regularFile = false) {
    if (regularFile) return ::open(path.c_str(), flags | O_NOCTTY | O_CLOEXEC, mode);
    const int fd = ::open(path.c_str(), flags | O_NOCTTY | O_NONBLOCK | O_CLOEXEC, mode);
    if (fd >= 0) ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

}  // namespace

DosResult PosixFiles::openHandle(const char* name, uint8_t access) {
    if (access > 2) return failed(12);  // invalid access code
    const Resolved r = resolve(name);
    if (r.error) return failed(r.error);
    if (r.systemError) return failedFromErrno(OpenCall, r.systemError);
    if (!r.exists) return failed(2);
    struct stat st;
    bool regularFile = false;
    if (::stat(r.path.c_str(), &st) == 0) {
        if (S_ISDIR(st.st_mode)) return failed(5);
        // The owner write bit is the read-only attribute, also for root.
        if (access != 0 && ownerCannotWrite(st)) return failed(5);
        regularFile = S_ISREG(st.st_mode);  // it cannot block on open
    }
    const int flags = access == 0 ? O_RDONLY : access == 1 ? O_WRONLY : O_RDWR;
    const int fd = openPlain(r.path, flags, 0, regularFile);
    if (fd < 0) return failedFromErrno(OpenCall, errno);
    if (fd > 0xFFFF) {
        ::close(fd);
        return failed(4);
    }
    return DosResult::success(static_cast<uint16_t>(fd));
}

DosResult PosixFiles::createFile(const char* name, uint16_t attributes) {
    const Resolved r = resolve(name);
    if (r.error) return failed(r.error);
    if (r.systemError) return failedFromErrno(CreateCall, r.systemError);
    if (r.exists) {
        struct stat st;
        if (::stat(r.path.c_str(), &st) == 0 && (S_ISDIR(st.st_mode) || ownerCannotWrite(st))) return failed(5);
    }
    const mode_t mode = (attributes & 1) ? 0444 : 0666;
    const int fd = openPlain(r.path, O_CREAT | O_TRUNC | O_RDWR, mode);
    if (fd < 0) return failedFromErrno(CreateCall, errno);
    if (fd > 0xFFFF) {
        ::close(fd);
        return failed(4);
    }
    return DosResult::success(static_cast<uint16_t>(fd));
}

DosResult PosixFiles::closeHandle(uint16_t handle) {
    if (::close(handle) != 0 && errno != EINTR) return failedFromErrno(CloseCall, errno);  // EINTR: closed anyway
    return DosResult::success(0);
}

DosResult PosixFiles::seekAbsolute(uint16_t handle, uint32_t offset) {
    if (::lseek(handle, static_cast<off_t>(offset), SEEK_SET) < 0) return failedFromErrno(SeekCall, errno);
    return DosResult::success(static_cast<uint16_t>(offset & 0xFFFF));
}

DosResult PosixFiles::readHandle(uint16_t handle, void* buffer, uint16_t count) {
    auto* bytes = static_cast<uint8_t*>(buffer);
    uint16_t done = 0;
    while (done < count) {
        const ssize_t n = ::read(handle, bytes + done, count - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return failedFromErrno(ReadCall, errno);
        }
        if (n == 0) break;
        done = static_cast<uint16_t>(done + n);
    }
    return DosResult::success(done);
}

DosResult PosixFiles::writeHandle(uint16_t handle, const void* buffer, uint16_t count) {
    if (count == 0) {
        // A write of nothing sets the end of the file at the position.
        const off_t at = ::lseek(handle, 0, SEEK_CUR);
        if (at >= 0 && ::ftruncate(handle, at) == 0) return DosResult::success(0);
        if (errno == EINVAL || errno == ESPIPE) return DosResult::success(0);  // not a regular file
        const ErrnoRow* row = rowFor(WriteCall, errno);
        if (row && row->shortCount) return DosResult::success(0);
        return failedFromErrno(WriteCall, errno);
    }
    const auto* bytes = static_cast<const uint8_t*>(buffer);
    uint16_t done = 0;
    while (done < count) {
        const ssize_t n = ::write(handle, bytes + done, count - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            const ErrnoRow* row = rowFor(WriteCall, errno);
            if (row && row->shortCount) break;  // the caller sees fewer bytes than it asked
            return failedFromErrno(WriteCall, errno);
        }
        if (n == 0) break;
        done = static_cast<uint16_t>(done + n);
    }
    return DosResult::success(done);
}

uint16_t PosixFiles::extendedError() { return extended_; }

void PosixFiles::resetDisks() { ::sync(); }

uint8_t PosixFiles::currentDrive() { return 2; }

DosResult PosixFiles::currentDirectory(uint8_t drive, char (&path)[64]) {
    path[0] = 0;
    if (drive != 0 && drive != 3) return failed(15);
    std::string cwd(256, '\0');
    while (!::getcwd(cwd.data(), cwd.size())) {
        if (errno != ERANGE) return failed(15);
        cwd.resize(cwd.size() * 2);
    }
    cwd.resize(std::strlen(cwd.c_str()));
    if (cwd != cwdPath_) {
        cwdPath_ = cwd;
        workingForms(cwd);
    }

    std::string dos;
    for (const std::string& f : cwdForms_) dos += (dos.empty() ? "" : "\\") + f;
    const std::size_t n = std::min<std::size_t>(dos.size(), 63);
    std::memcpy(path, dos.data(), n);
    path[n] = 0;
    return DosResult::success(0);
}

// The DOS form of the working directory, a form for each of its components
// (listing each parent once); kept until the working directory changes.
void PosixFiles::workingForms(const std::string& cwd) {
    std::vector<std::string> parts;
    for (std::size_t i = 0; i < cwd.size();) {
        const std::size_t j = cwd.find('/', i);
        const std::size_t end = j == std::string::npos ? cwd.size() : j;
        if (end > i) parts.push_back(cwd.substr(i, end - i));
        i = end + 1;
    }
    std::vector<std::string> forms;
    std::string dir = "/";
    for (const std::string& part : parts) {
        std::string form = ruleForm(part);
        std::string found;
        if (form.empty() || findDirectory(dir, form, found) != 0 || found != part) form = alias(part, 0);
        forms.push_back(form);
        dir = join(dir, part);
    }
    // Within DOS's 63 characters: one alias stands for as many leading
    // components as it takes.
    auto length = [&](std::size_t from) {
        std::size_t n = from == 0 ? 0 : 8;
        for (std::size_t i = from; i < forms.size(); ++i) n += forms[i].size() + (n ? 1 : 0);
        return n;
    };
    std::size_t from = 0;
    while (from < forms.size() && length(from) > 63) ++from;
    if (from > 0) {
        std::string prefix;
        for (std::size_t i = 0; i < from; ++i) prefix += (i ? "/" : "") + parts[i];
        std::vector<std::string> f{alias(prefix, 0x5A5A5A5A)};
        std::vector<std::string> p{prefix};
        for (std::size_t i = from; i < forms.size(); ++i) {
            f.push_back(forms[i]);
            p.push_back(parts[i]);
        }
        forms = f;
        parts = p;
    }
    cwdForms_ = forms;
    cwdParts_ = parts;
}

}  // namespace kestrin::posix
