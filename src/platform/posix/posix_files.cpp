#include "platform/posix/posix_files.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/posix/posix_process.h"
#include "platform/posix/posix_write.h"

namespace kestrin::posix {

namespace {

// ---- errno onto DOS -----------------------------------------------------------
//
// One table per kind of call. A row gives a DOS error (with the extended error
// that 59h then reports), or a critical error as int 24h would have seen it,
// or, for a write, a short count ("Disk full").

enum Kind { openCall, createCall, readCall, writeCall, seekCall, closeCall };

constexpr int16_t noCritical = -1;

struct ErrnoRow {
    int number;
    uint16_t dosError;
    uint16_t extended;  // 0: the same as dosError
    int16_t critical;   // a critical error code, or noCritical
    bool shortCount;
};

// Every DOS error and critical error by its name.
namespace err = dosError;
namespace crit = criticalError;

// clang-format off
constexpr ErrnoRow openTable[] = {
    {ENOENT, err::fileNotFound, 0, noCritical, false},        {ENOTDIR, err::pathNotFound, 0, noCritical, false},
    {ENAMETOOLONG, err::pathNotFound, 0, noCritical, false},  {ELOOP, err::pathNotFound, 0, noCritical, false},
    {EACCES, err::accessDenied, 0, noCritical, false},        {EPERM, err::accessDenied, 0, noCritical, false},
    {EISDIR, err::accessDenied, 0, noCritical, false},        {EFBIG, err::accessDenied, 0, noCritical, false},
    {EOVERFLOW, err::accessDenied, 0, noCritical, false},
    {ETXTBSY, err::accessDenied, err::sharingViolation, noCritical, false},  // a running program
    {EAGAIN, err::accessDenied, err::lockViolation, noCritical, false},
    {EMFILE, err::tooManyOpenFiles, 0, noCritical, false},    {ENFILE, err::tooManyOpenFiles, 0, noCritical, false},
    {ENOMEM, err::insufficientMemory, 0, noCritical, false},
    // An open for writing on a read-only medium is made read-only instead
    // (posix_files.h); should that be refused too, the medium is the cause.
    {EROFS, 0, 0, crit::writeProtect, false},
    {ENXIO, 0, 0, crit::unknownUnit, false},  // a FIFO without reader
    {ENODEV, 0, 0, crit::unknownUnit, false},                  {ENOMEDIUM, 0, 0, crit::notReady, false},
    {EMEDIUMTYPE, 0, 0, crit::unknownMedia, false},            {EIO, 0, 0, crit::generalFailure, false},
};
// clang-format on

// clang-format off
constexpr ErrnoRow createTable[] = {
    {ENOENT, err::pathNotFound, 0, noCritical, false},        {ENOTDIR, err::pathNotFound, 0, noCritical, false},
    {ENAMETOOLONG, err::pathNotFound, 0, noCritical, false},  {ELOOP, err::pathNotFound, 0, noCritical, false},
    {EACCES, err::accessDenied, 0, noCritical, false},        {EPERM, err::accessDenied, 0, noCritical, false},
    {EISDIR, err::accessDenied, 0, noCritical, false},
    {ETXTBSY, err::accessDenied, err::sharingViolation, noCritical, false},
    {EAGAIN, err::accessDenied, err::lockViolation, noCritical, false},
    {ENOSPC, err::accessDenied, err::cannotMakeDirectoryEntry, noCritical, false},  // no room for the entry
    {EDQUOT, err::accessDenied, err::cannotMakeDirectoryEntry, noCritical, false},
    {EMFILE, err::tooManyOpenFiles, 0, noCritical, false},    {ENFILE, err::tooManyOpenFiles, 0, noCritical, false},
    {ENOMEM, err::insufficientMemory, 0, noCritical, false},
    {EROFS, 0, 0, crit::writeProtect, false},                  {ENXIO, 0, 0, crit::unknownUnit, false},
    {ENODEV, 0, 0, crit::unknownUnit, false},                  {ENOMEDIUM, 0, 0, crit::notReady, false},
    {EMEDIUMTYPE, 0, 0, crit::unknownMedia, false},            {EIO, 0, 0, crit::generalFailure, false},
};
// clang-format on

// clang-format off
constexpr ErrnoRow readTable[] = {
    {EBADF, err::invalidHandle, 0, noCritical, false},        {EISDIR, err::accessDenied, 0, noCritical, false},
    {EAGAIN, err::accessDenied, err::lockViolation, noCritical, false},  // a mandatory lock
    {EINVAL, err::accessDenied, 0, noCritical, false},        {ENXIO, 0, 0, crit::unknownUnit, false},
    {ENOMEDIUM, 0, 0, crit::notReady, false},                  {EMEDIUMTYPE, 0, 0, crit::unknownMedia, false},
    {EIO, 0, 0, crit::generalFailure, false},
};
// clang-format on

// clang-format off
constexpr ErrnoRow writeTable[] = {
    {ENOSPC, 0, 0, noCritical, true},                    {EDQUOT, 0, 0, noCritical, true},
    {EFBIG, 0, 0, noCritical, true},  // the file-size limit, or the file system's largest file
    {EBADF, err::invalidHandle, 0, noCritical, false},
    {EAGAIN, err::accessDenied, err::lockViolation, noCritical, false},
    {EPERM, err::accessDenied, 0, noCritical, false},         {EACCES, err::accessDenied, 0, noCritical, false},
    {ETXTBSY, err::accessDenied, err::sharingViolation, noCritical, false},
    {EINVAL, err::accessDenied, 0, noCritical, false},
    {EROFS, 0, 0, crit::writeProtect, false},                  {EPIPE, 0, 0, crit::writeFault, false},
    {ENXIO, 0, 0, crit::unknownUnit, false},                   {ENOMEDIUM, 0, 0, crit::notReady, false},
    {EMEDIUMTYPE, 0, 0, crit::unknownMedia, false},            {EIO, 0, 0, crit::generalFailure, false},
};
// clang-format on

// clang-format off
constexpr ErrnoRow seekTable[] = {
    {EBADF, err::invalidHandle, 0, noCritical, false},
    {ESPIPE, err::invalidFunction, 0, noCritical, false},
    {EINVAL, err::invalidFunction, 0, noCritical, false},
    {EOVERFLOW, err::invalidFunction, 0, noCritical, false},
};
// clang-format on

// clang-format off
constexpr ErrnoRow closeTable[] = {
    {EBADF, err::invalidHandle, 0, noCritical, false},
    {ENOSPC, err::accessDenied, 0, noCritical, false},  // data the kernel could not place after all
    {EDQUOT, err::accessDenied, 0, noCritical, false},
    {EIO, 0, 0, crit::generalFailure, false},
};
// clang-format on

template <std::size_t N>
const ErrnoRow* findRow(const ErrnoRow (&table)[N], int number) {
    for (const ErrnoRow& r : table)
        if (r.number == number) return &r;
    return nullptr;
}

const ErrnoRow* rowFor(int kind, int number) {
    switch (kind) {
        case openCall: return findRow(openTable, number);
        case createCall: return findRow(createTable, number);
        case readCall: return findRow(readTable, number);
        case writeCall: return findRow(writeTable, number);
        case seekCall: return findRow(seekTable, number);
        default: return findRow(closeTable, number);
    }
}

bool ownerCannotWrite(mode_t mode) {
    return (mode & S_IWUSR) == 0;
}

// Opened without blocking (a FIFO without reader fails instead of waiting),
// then made blocking for the transfers. A regular file cannot block on open.
int openPlain(int at, const std::string& name, int flags, bool regularFile) {
    if (regularFile) return ::openat(at, name.c_str(), flags | O_NOCTTY | O_CLOEXEC);
    const int fd = ::openat(at, name.c_str(), flags | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd >= 0) ::fcntl(fd, F_SETFL, 0);  // none of the flags F_SETFL changes is wanted
    return fd;
}

// The mode of what an existing entry leads to (a symbolic link is followed).
bool targetMode(const PosixNames::Resolved& r, mode_t& mode) {
    if (!S_ISLNK(r.mode)) {
        mode = r.mode;
        return true;
    }
    struct stat st;
    if (::fstatat(r.directory.at, r.name().c_str(), &st, 0) != 0) return false;
    mode = st.st_mode;
    return true;
}

// A link that a write may follow: the user's own, or root's. A link that
// someone else planted in a folder they may write (a shared, sticky drop
// folder) never makes this run write over a file of ours; the kernel keeps
// the same rule for the last link in a sticky folder, this one for every link.
bool trustedLink(const struct stat& st) {
    return st.st_uid == ::geteuid() || st.st_uid == 0;
}

constexpr int maxLinks = 40;

// Where the entry `name` in the folder `at` leads for an open that writes,
// resolved one component at a time, no link followed implicitly: each link
// met, the entry itself or any folder of a target, must be trusted, and each
// is read through the one handle its owner was read from, so it cannot be
// swapped in between. 0 with `end` a handle of the folder that holds the end
// of the chain (the caller closes it) and `leaf` its name there; or the
// errno: EACCES for another user's link, ELOOP past 40 links.
int followTrustedLinks(int at, const std::string& name, int& end, std::string& leaf) {
    constexpr int asPlace = O_PATH | O_NOFOLLOW | O_CLOEXEC;
    int dir = aboveStandardHandles(::openat(at, ".", asPlace | O_DIRECTORY));
    if (dir < 0) return errno;
    std::vector<std::string> pending{name};  // the components still to walk, last first
    int links = 0;
    int error = 0;
    while (!pending.empty() && !error) {
        const std::string c = pending.back();
        pending.pop_back();
        const bool last = pending.empty();
        if (!last && (c.empty() || c == ".")) continue;
        const int fd = aboveStandardHandles(::openat(dir, c.empty() ? "." : c.c_str(), asPlace));
        struct stat st;
        if (fd < 0 || statOf(fd, st) != 0) {
            error = errno;
            if (fd >= 0) ::close(fd);
            break;
        }
        if (S_ISLNK(st.st_mode)) {
            char target[PATH_MAX];
            const ssize_t n = ++links > maxLinks ? -1 : ::readlinkat(fd, "", target, sizeof target);
            if (links > maxLinks)
                error = ELOOP;
            else if (!trustedLink(st))
                error = EACCES;
            else if (n < 0)
                error = errno;
            else if (n == 0 || static_cast<std::size_t>(n) >= sizeof target)
                error = n == 0 ? ENOENT : ENAMETOOLONG;
            ::close(fd);
            if (error) break;
            const std::string to(target, static_cast<std::size_t>(n));
            if (to[0] == '/') {
                const int root = aboveStandardHandles(::openat(AT_FDCWD, "/", asPlace));
                if (root < 0) {
                    error = errno;
                    break;
                }
                ::close(dir);
                dir = root;
            }
            // The target's components, in place of the link's.
            std::vector<std::string> parts;
            for (std::size_t i = 0; i <= to.size();) {
                const std::size_t slash = std::min(to.find('/', i), to.size());
                if (slash > i || slash == to.size()) parts.push_back(to.substr(i, slash - i));
                i = slash + 1;
            }
            pending.insert(pending.end(), parts.rbegin(), parts.rend());
            continue;
        }
        if (last) {
            ::close(fd);
            end = dir;
            leaf = c.empty() ? "." : c;
            return 0;
        }
        if (!S_ISDIR(st.st_mode)) {
            ::close(fd);
            error = ENOTDIR;
            break;
        }
        ::close(dir);
        dir = fd;
    }
    ::close(dir);
    return error;
}

// A file with more than one name may be opened for writing only (the drop
// file's open) when it is the user's own: where the kernel lets anyone link
// any file (fs.protected_hardlinks off), another user's file could be given
// the drop file's name. Closes a refused handle.
bool ownNames(int fd) {
    struct stat st;
    if (statOf(fd, st) != 0 || !S_ISREG(st.st_mode) || st.st_nlink <= 1 || st.st_uid == ::geteuid())
        return true;
    ::close(fd);
    return false;
}

// Runs at the same time write the drop file one after another, as DOS's file
// sharing makes them: a lock on the whole file, waited for, from the cut to
// the close (which lets it go). Where the file system has no locks the write
// goes ahead unlocked, as under DOS without file sharing. The wait for
// another run's lock comes before anything is cut, so a signal may end the
// run while it waits (a run stopped while it writes would otherwise leave the
// waiting one to be ended only by SIGKILL).
bool lockTaken(int fd, bool wait) {
    struct flock whole {};
    whole.l_type = F_WRLCK;
    whole.l_whence = SEEK_SET;
    int result;
    while ((result = ::fcntl(fd, wait ? F_OFD_SETLKW : F_OFD_SETLK, &whole)) != 0 &&
           errno == EINTR) {
    }
    if (result != 0 && errno == EINVAL)  // a kernel without open file description locks
        while ((result = ::flock(fd, wait ? LOCK_EX : LOCK_EX | LOCK_NB)) != 0 && errno == EINTR) {
        }
    return result == 0;
}

void lockWhole(int fd) {
    if (lockTaken(fd, false)) return;
    if (errno != EAGAIN && errno != EACCES && errno != EWOULDBLOCK) return;
    PosixProcess::letHeldSignalsThrough(true);
    lockTaken(fd, true);
    PosixProcess::letHeldSignalsThrough(false);
}

}  // namespace

// ---- results ------------------------------------------------------------------

DosResult PosixFiles::failed(uint16_t error, uint16_t extended) {
    extended_ = extended ? extended : error;
    return DosResult::failed(error);
}

DosResult PosixFiles::failedFromErrno(int kind, int number) {
    const ErrnoRow* row = rowFor(kind, number);
    if (!row) return failed(err::generalFailure);
    if (row->critical != noCritical) {
        extended_ = err::fail;  // DOS's "fail on int 24h"
        return DosResult::criticalFailure(
            CriticalError{static_cast<uint8_t>(row->critical), false, 0});
    }
    return failed(row->dosError, row->extended);
}

DosResult PosixFiles::writeProtected() {
    extended_ = err::fail;
    return DosResult::criticalFailure(CriticalError{crit::writeProtect, false, 0});
}

DosResult PosixFiles::handleOf(int fd) {
    fd = aboveStandardHandles(fd);
    if (fd < 0) return failedFromErrno(openCall, errno);
    if (fd > 0xFFFF) {
        ::close(fd);
        return failed(err::tooManyOpenFiles);
    }
    return DosResult::success(static_cast<uint16_t>(fd));
}

void PosixFiles::atStart(uint16_t handle, bool yes) {
    atStart_.erase(std::remove(atStart_.begin(), atStart_.end(), handle), atStart_.end());
    if (yes) atStart_.push_back(handle);
}

bool PosixFiles::isAtStart(uint16_t handle) const {
    return std::find(atStart_.begin(), atStart_.end(), handle) != atStart_.end();
}

bool PosixFiles::onReadOnlyMedium(uint16_t handle) const {
    return std::find(readOnlyMedium_.begin(), readOnlyMedium_.end(), handle) !=
           readOnlyMedium_.end();
}

// ---- the calls ----------------------------------------------------------------

DosResult PosixFiles::openHandle(const char* name, uint8_t access) {
    if (access > 2) return failed(err::invalidAccessCode);
    recalledName_.clear();
    if (created_.handle >= 0 && created_.stage == Created::Stage::closed && created_.name == name) {
        created_.stage = Created::Stage::reopened;  // the handle the create made
        return DosResult::success(static_cast<uint16_t>(created_.handle));
    }
    dropCreated();
    // The drop file (write only) is DOS's upper-case name, or not there yet.
    const PosixNames::Resolved r = names_.resolve(name, access != 1);
    if (r.error) return failed(r.error);
    if (r.systemError) return failedFromErrno(openCall, r.systemError);
    if (!r.exists) {
        // The create that follows takes this resolution over: it makes a new
        // file only, so one that has appeared meanwhile is not lost.
        recalledName_ = name;
        recalled_ = r;
        return failed(err::fileNotFound);
    }
    int at = r.directory.at;
    std::string path = r.name();
    mode_t mode = r.mode;
    bool known = true;
    int walked = -1;  // the folder at the end of the links, for a write
    if (S_ISLNK(mode)) {
        if (access != 0) {
            // The folder as resolution found it (through any links, as typed),
            // then the links from the entry on, each one checked.
            const int folder = aboveStandardHandles(::openat(
                at, PosixNames::within(r.directory, "").c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
            int error = folder < 0 ? errno : followTrustedLinks(folder, r.leaf, walked, path);
            if (folder >= 0) ::close(folder);
            if (error) return failedFromErrno(openCall, error);
            at = walked;
        }
        struct stat st;
        known = ::fstatat(at, path.c_str(), &st, access != 0 ? AT_SYMLINK_NOFOLLOW : 0) == 0;
        mode = known ? st.st_mode : 0;
    }
    const DosResult opened = openFound(at, path, mode, known, access);
    if (walked >= 0) ::close(walked);
    return opened;
}

// The open of an entry found (and, for a write, at the end of its links).
DosResult PosixFiles::openFound(int at, const std::string& path, mode_t mode, bool known,
                                uint8_t access) {
    if (known && S_ISDIR(mode)) return failed(err::accessDenied);
    // The owner write bit is the read-only attribute, also for root.
    if (known && access != 0 && ownerCannotWrite(mode)) return failed(err::accessDenied);
    const bool regularFile = known && S_ISREG(mode);

    // A link that has taken the entry's place since is not followed by a write.
    const int flags = access == 0 ? O_RDONLY : (access == 1 ? O_WRONLY : O_RDWR) | O_NOFOLLOW;
    int fd = openPlain(at, path, flags, regularFile);
    bool readOnlyMedium = false;
    if (fd < 0 && errno == EROFS) {
        fd = openPlain(at, path, O_RDONLY, regularFile);
        readOnlyMedium = fd >= 0;
    }
    if (fd < 0) return failedFromErrno(openCall, errno);
    if (access == 1 && !ownNames(fd)) return failedFromErrno(openCall, EACCES);
    const DosResult handle = handleOf(fd);
    if (handle.ok() && readOnlyMedium) readOnlyMedium_.push_back(handle.value);
    if (handle.ok()) atStart(handle.value, true);
    return handle;
}

DosResult PosixFiles::createFile(const char* name, uint16_t attributes) {
    dropCreated();
    const PosixNames::Resolved r = recalledName_ == name ? recalled_ : names_.resolve(name);
    recalledName_.clear();
    if (r.error) return failed(r.error);
    if (r.systemError) return failedFromErrno(createCall, r.systemError);
    mode_t mode = 0;
    if (r.exists && targetMode(r, mode) && (S_ISDIR(mode) || ownerCannotWrite(mode)))
        return failed(err::accessDenied);

    const mode_t permissions = (attributes & 1) ? 0444 : 0666;
    const std::string path = r.name();
    int fd = ::openat(r.directory.at, path.c_str(),
                      O_CREAT | O_EXCL | O_RDWR | O_NOCTTY | O_CLOEXEC, permissions);
    if (fd >= 0) {
        names_.created(r);
        const DosResult handle = handleOf(fd);
        if (!handle.ok()) return handle;
        // The file service closes a new file and opens it again: this handle
        // is kept for that open, so that no other file can take the name in
        // between. Locked at once, before another run can have written it,
        // it needs neither the lock nor the cut later.
        created_ =
            Created{handle.value, Created::Stage::made, name, lockTaken(handle.value, false)};
        atStart(handle.value, true);
        return handle;
    }
    if (errno != EEXIST) return failedFromErrno(createCall, errno);
    // There after all (another program made it meanwhile): opened as it is.
    fd = openPlain(r.directory.at, path, O_RDONLY, false);
    if (fd < 0) return failedFromErrno(openCall, errno);
    return handleOf(fd);
}

void PosixFiles::dropCreated() {
    if (created_.handle >= 0 && created_.stage == Created::Stage::closed) {
        atStart(static_cast<uint16_t>(created_.handle), false);
        ::close(created_.handle);
    }
    created_ = Created{};
}

DosResult PosixFiles::closeHandle(uint16_t handle) {
    if (handle == created_.handle && created_.stage == Created::Stage::made) {
        created_.stage = Created::Stage::closed;  // kept for the open that follows
        return DosResult::success(0);
    }
    if (handle == created_.handle) created_ = Created{};
    readOnlyMedium_.erase(std::remove(readOnlyMedium_.begin(), readOnlyMedium_.end(), handle),
                          readOnlyMedium_.end());
    atStart(handle, false);
    if (::close(handle) != 0 && errno != EINTR)
        return failedFromErrno(closeCall, errno);  // EINTR: closed anyway
    return DosResult::success(0);
}

DosResult PosixFiles::seekAbsolute(uint16_t handle, uint32_t offset) {
    if (offset == 0 && isAtStart(handle)) return DosResult::success(0);  // just opened: there
    atStart(handle, false);
    if (::lseek(handle, static_cast<off_t>(offset), SEEK_SET) < 0)
        return failedFromErrno(seekCall, errno);
    return DosResult::success(static_cast<uint16_t>(offset & 0xFFFF));
}

DosResult PosixFiles::readHandle(uint16_t handle, void* buffer, uint16_t count) {
    if (count > 0) atStart(handle, false);
    auto* bytes = static_cast<uint8_t*>(buffer);
    uint16_t done = 0;
    while (done < count) {
        const ssize_t n = ::read(handle, bytes + done, count - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return failedFromErrno(readCall, errno);
        }
        if (n == 0) break;
        done = static_cast<uint16_t>(done + n);
    }
    return DosResult::success(done);
}

DosResult PosixFiles::writeHandle(uint16_t handle, const void* buffer, uint16_t count) {
    if (onReadOnlyMedium(handle)) return writeProtected();
    if (count == 0) {
        // A write of nothing sets the end of the file at the position. A file
        // this run made, locked since, is empty there.
        if (handle == created_.handle && created_.locked && isAtStart(handle))
            return DosResult::success(0);
        lockWhole(handle);
        const off_t at = isAtStart(handle) ? 0 : ::lseek(handle, 0, SEEK_CUR);
        if (at >= 0 && ::ftruncate(handle, at) == 0) return DosResult::success(0);
        const int error = errno;
        // A device or a pipe has no end to set; a regular file that keeps its
        // old end would mix old bytes with new ones.
        struct stat st;
        if (statOf(handle, st) == 0 && !S_ISREG(st.st_mode)) return DosResult::success(0);
        return failedFromErrno(writeCall, error);
    }
    atStart(handle, false);
    const Written w = writeAll(handle, buffer, count);
    if (w.error) {
        // A full disk is a short count, as under DOS; any other error fails the call.
        const ErrnoRow* row = rowFor(writeCall, w.error);
        if (!row || !row->shortCount) return failedFromErrno(writeCall, w.error);
    }
    return DosResult::success(static_cast<uint16_t>(w.count));
}

uint16_t PosixFiles::extendedError() {
    return extended_;
}

void PosixFiles::resetDisks() {
    ::sync();
}

uint8_t PosixFiles::currentDrive() {
    return 2;
}

DosResult PosixFiles::currentDirectory(uint8_t drive, char (&path)[64]) {
    path[0] = 0;
    if (drive != 0 && drive != 3) return failed(err::invalidDrive);
    std::string form;
    if (names_.workingForm(form) != 0) return failed(err::invalidDrive);
    std::memcpy(path, form.data(), form.size());
    path[form.size()] = 0;
    return DosResult::success(0);
}

}  // namespace kestrin::posix
