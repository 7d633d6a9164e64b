#include "platform/posix/posix_names.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "dos_name.h"
#include "platform/dos_result.h"
#include "text.h"

namespace kestrin::posix {

namespace {

std::string dosUpper(std::string s) {
    for (char& c : s) c = asciiUpper(c);
    return s;
}

std::string dosLower(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
    return s;
}

// The DOS rule form of a real name, or "" when the rules refuse it.
std::string ruleForm(const std::string& name) {
    if (name.find('\\') != std::string::npos) return "";  // a DOS separator
    const ComponentShape shape =
        shapeComponent(reinterpret_cast<const uint8_t*>(name.data()), name.size());
    if (shape.kind != ComponentShape::Kind::name || shape.wildcard || shape.length == 0) return "";
    return std::string(shape.bytes, shape.length);
}

std::string join(const std::string& dir, const std::string& name) {
    return dir == "/" ? "/" + name : dir + "/" + name;
}

std::string keyJoin(const std::string& parentKey, const std::string& component) {
    return parentKey.empty() ? component : parentKey + "\\" + component;
}

bool directoryAt(const PosixNames::Directory& d, const std::string& name,
                 struct stat* st = nullptr) {
    struct stat own;
    if (!st) st = &own;
    return ::fstatat(d.at, PosixNames::within(d, name).c_str(), st, 0) == 0 && S_ISDIR(st->st_mode);
}

bool directoryAt(const std::string& path, struct stat* st = nullptr) {
    return directoryAt(PosixNames::Directory{AT_FDCWD, path, 0}, "", st);
}

std::string alias(const std::string& path, uint32_t seed) {
    uint32_t h = 2166136261u ^ seed;
    for (unsigned char c : path) h = (h ^ c) * 16777619u;
    static const char hex[] = "0123456789ABCDEF";
    std::string a = "~";
    for (int i = 6; i >= 0; --i) a += hex[(h >> (i * 4)) & 0xF];
    return a;
}

bool isSeparator(char c) {
    return c == '\\' || c == '/';
}

}  // namespace

int aboveStandardHandles(int fd) {
    if (fd < 0 || fd > 2) return fd;
    const int moved = ::fcntl(fd, F_DUPFD_CLOEXEC, 3);
    const int error = errno;
    ::close(fd);
    errno = error;
    return moved;
}

int statOf(int fd, struct stat& st) {
    static constexpr char self[] = "";
    return ::fstatat(fd, self, &st, AT_EMPTY_PATH);
}

// ---- listings -----------------------------------------------------------------

PosixNames::~PosixNames() {
    for (int fd : handles_) ::close(fd);
}

std::string PosixNames::within(const Directory& d, const std::string& name) {
    if (d.path.empty()) return name.empty() ? "." : name;
    return name.empty() ? d.path : join(d.path, name);
}

// The entries of a directory in byte order, "." and ".." left out: 0, or the
// errno. A read that fails part way is an error, never the end of the list.
// A handle held for reading (path "" and own) is read from where it is, and
// left open.
int PosixNames::readEntries(int at, const std::string& path, std::vector<Entry>& entries,
                            bool own) {
    const int fd =
        own ? at
            : ::openat(at, path.empty() ? "." : path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return errno;
    alignas(8) char buffer[4096];  // read in a loop: a few entries a call are plenty
    int error = 0;
    for (;;) {
        const ssize_t n = ::getdents64(fd, buffer, sizeof buffer);
        if (n <= 0) {
            if (n < 0) error = errno;
            break;
        }
        for (ssize_t offset = 0; offset < n;) {
            const auto* e = reinterpret_cast<const dirent64*>(buffer + offset);
            offset += e->d_reclen;
            if (!std::strcmp(e->d_name, ".") || !std::strcmp(e->d_name, "..")) continue;
            entries.push_back(Entry{e->d_name, e->d_type});
        }
    }
    if (!own) ::close(fd);
    std::sort(entries.begin(), entries.end(),
              [](const Entry& a, const Entry& b) { return a.name < b.name; });
    return error;
}

namespace {

// A listing's key: the absolute path, or the held handle and the path under it.
std::string listingKey(const PosixNames::Directory& d) {
    if (d.at == AT_FDCWD) return d.path;
    std::string key(1, '\x01');
    key += std::to_string(d.at);
    key += '/';
    key += d.path;
    return key;
}

}  // namespace

// A directory's entries, listed once per run.
const std::vector<PosixNames::Entry>* PosixNames::listing(const Directory& dir, int& error) {
    const std::string key = listingKey(dir);
    if (auto it = listings_.find(key); it != listings_.end()) {
        error = 0;
        return &it->second;
    }
    // A folder held for reading is listed through its own handle, once:
    // should that fail, another attempt opens the folder afresh.
    const auto unread = std::find(unread_.begin(), unread_.end(), dir.at);
    const bool own = dir.path.empty() && unread != unread_.end();
    if (own) unread_.erase(unread);
    std::vector<Entry> entries;
    error = readEntries(dir.at, dir.path, entries, own);
    if (error) return nullptr;
    return &(listings_[key] = std::move(entries));
}

void PosixNames::created(const Resolved& file) {
    const auto it = listings_.find(listingKey(file.directory));
    if (it == listings_.end()) return;
    Entry e{file.leaf, DT_REG};
    auto& list = it->second;
    const auto at =
        std::lower_bound(list.begin(), list.end(), e,
                         [](const Entry& a, const Entry& b) { return a.name < b.name; });
    if (at == list.end() || at->name != e.name) list.insert(at, e);
}

// ---- resolution -----------------------------------------------------------------

// A directory as the cache holds it, or the same folder held open.
PosixNames::Directory PosixNames::heldOrAsIs(const Directory& d) const {
    if (d.at == AT_FDCWD)
        if (const auto it = held_.find(d.path); it != held_.end())
            return Directory{it->second, "", 0};
    return d;
}

// The directory in dir that a component names. 0 and the directory, -1 for
// none, or the errno of a directory that could not be read.
int PosixNames::findDirectory(const Directory& dir, const std::string& component,
                              Directory& found) {
    auto take = [&](const std::string& name) {
        found = Directory{dir.at, within(dir, name), 0};
        return 0;
    };
    // The name as given, then in lower case: the common cases, without a listing.
    if (directoryAt(dir, component)) return take(component);
    const std::string lower = dosLower(component);
    if (lower != component && directoryAt(dir, lower)) return take(lower);
    int error = 0;
    const std::vector<Entry>* entries = listing(dir, error);
    if (!entries) return error == ENOENT || error == ENOTDIR ? -1 : error;
    auto isDirectory = [&](const Entry& e) {
        if (e.type == DT_DIR) return true;
        if (e.type != DT_LNK && e.type != DT_UNKNOWN) return false;
        return directoryAt(dir, e.name);
    };
    const std::string upper = dosUpper(component);
    for (const Entry& e : *entries)
        if (dosUpper(e.name) == upper && isDirectory(e)) return take(e.name);
    for (const Entry& e : *entries)
        if (ruleForm(e.name) == upper && isDirectory(e)) return take(e.name);
    return -1;
}

namespace {

// A qualified name's folders and its last component: false for a drive other
// than C: or a name without the root's separator.
bool splitDosName(const std::string& s, std::vector<std::string>& folders, std::string& leaf) {
    if (s.size() < 3 || (s[0] != 'C' && s[0] != 'c') || s[1] != ':' || !isSeparator(s[2]))
        return false;
    folders.assign(1, std::string());
    for (std::size_t i = 3; i < s.size(); ++i) {
        if (isSeparator(s[i]))
            folders.emplace_back();
        else
            folders.back() += s[i];
    }
    leaf = folders.back();
    folders.pop_back();
    return true;
}

}  // namespace

PosixNames::Resolved PosixNames::resolve(const char* dosName, bool probeLower) {
    Resolved r;
    std::vector<std::string> folders;
    std::string leaf;
    if (!splitDosName(dosName, folders, leaf)) {
        r.error = dosError::pathNotFound;  // no such drive
        return r;
    }
    if (!walkFolders(folders, r)) return r;
    if (leaf.empty()) {
        r.error = dosError::pathNotFound;
        return r;
    }
    findLeaf(leaf, r, probeLower);
    return r;
}

// From the root through each folder of the name, each resolved once per run:
// true with r.directory the last one, else false with r's error set.
bool PosixNames::walkFolders(const std::vector<std::string>& folders, Resolved& r) {
    std::string key;
    Directory dir{AT_FDCWD, "/", 0};
    for (const std::string& c : folders) {
        if (c.empty()) {
            r.error = dosError::pathNotFound;
            return false;
        }
        key = keyJoin(key, dosUpper(c));
        if (auto it = directories_.find(key); it != directories_.end()) {
            dir = heldOrAsIs(it->second);
            if (dir.error == ENOENT || dir.error == ENOTDIR) {
                r.error = dosError::pathNotFound;
                return false;
            }
            if (dir.error) {
                r.systemError = dir.error;
                return false;
            }
            continue;
        }
        Directory found;
        const int e = findDirectory(dir, c, found);
        if (e == -1) {
            r.error = dosError::pathNotFound;
            return false;
        }
        if (e != 0) {
            r.systemError = e;
            return false;
        }
        dir = heldOrAsIs(found);
        directories_.emplace(key, dir);
    }
    r.directory = dir;
    return true;
}

// The entry in r.directory that the last component names. The name as given
// wins, then in lower case; only then a listing for an entry equal to it
// ignoring case, the first in byte order. Without probeLower the lower-case
// name is looked for in the listing, which a name not there needs anyway.
void PosixNames::findLeaf(const std::string& last, Resolved& r, bool probeLower) {
    const Directory& dir = r.directory;
    struct stat st;
    auto found = [&](const std::string& name) {
        if (::fstatat(dir.at, within(dir, name).c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
            return false;
        r.leaf = name;
        r.exists = true;
        r.mode = st.st_mode;
        return true;
    };
    // A listing read earlier in the run may be older than the file.
    if (listings_.count(listingKey(dir))) probeLower = true;
    const std::string lower = dosLower(last);
    if (found(last) || (probeLower && lower != last && found(lower))) return;
    int error = 0;
    if (const std::vector<Entry>* entries = listing(dir, error)) {
        if (!probeLower)  // the lower-case name still wins, read from the listing
            for (const Entry& e : *entries)
                if (e.name == lower && lower != last && found(e.name)) return;
        const std::string upper = dosUpper(last);
        for (const Entry& e : *entries)
            if (dosUpper(e.name) == upper && found(e.name)) return;
    } else if (error != EACCES) {
        // Not knowing what the directory holds is no reason to create in it.
        r.systemError = error == ENOENT || error == ENOTDIR ? 0 : error;
        if (!r.systemError) r.error = dosError::pathNotFound;
        return;
    }
    // Not there, or in a directory that may be passed but not read, where the
    // two names tried above are all that can be known.
    r.leaf = last;
    r.exists = false;
    r.mode = 0;
}

// ---- the held folders -----------------------------------------------------------

// A folder opened to be held: for reading where it may be read, so that its
// one listing needs no other handle; else only as a place.
int PosixNames::holdOpen(int at, const char* path) {
    int fd = aboveStandardHandles(::openat(at, path, O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fd >= 0) {
        unread_.push_back(fd);
        return fd;
    }
    if (errno == EACCES)
        fd = aboveStandardHandles(::openat(at, path, O_PATH | O_DIRECTORY | O_CLOEXEC));
    return fd;
}

void PosixNames::holdWorkingDirectory() {
    if (cwdTried_) held_.erase(cwdPath_);
    cwdTried_ = true;
    cwdFormed_ = false;
    cwdPath_.clear();
    cwd_ = holdOpen(AT_FDCWD, ".");
    cwdError_ = cwd_ < 0 ? errno : 0;
    if (cwd_ >= 0) handles_.push_back(cwd_);
}

// The path is read when the form is first asked for, not at start: a run
// that ends before it never needs it, and a working directory moved since is
// named where it now is.
int PosixNames::workingForm(std::string& form) {
    if (!cwdTried_) holdWorkingDirectory();
    if (cwdError_) return cwdError_;
    if (!cwdFormed_) {
        std::string path(256, '\0');
        while (!::getcwd(path.data(), path.size())) {
            if (errno != ERANGE) return errno;  // asked again, tried again
            path.resize(path.size() * 2);
        }
        cwdPath_ = path.c_str();
        if (!dosForm(cwdPath_, 63, cwdForm_)) cwdForm_.clear();  // 63 always holds one alias
        held_[cwdPath_] = cwd_;
        cwdFormed_ = true;
    }
    form = cwdForm_;
    return 0;
}

// The folder a typed path names, opened for use as a directory handle: the
// handle, or minus the errno. The path as typed first (one call in the common
// case); then component by component, each as typed, else an entry equal to
// it ignoring case, else, for a component that is itself a clean 8.3 name,
// an entry that the name rules shape into it; the first in byte order.
int PosixNames::openTyped(const std::string& typed) {
    constexpr int asFolder = O_PATH | O_DIRECTORY | O_CLOEXEC;
    const bool onC = typed.size() >= 2 && (typed[0] == 'C' || typed[0] == 'c') && typed[1] == ':';
    std::string t = onC ? typed.substr(2) : typed;
    if (t.empty()) t.push_back('.');
    const int base = cwd_ >= 0 ? cwd_ : AT_FDCWD;
    const int fd = holdOpen(base, t.c_str());
    if (fd >= 0) return fd;
    if (errno != ENOENT && errno != ENOTDIR) return -errno;

    int at = aboveStandardHandles(
        ::openat(isSeparator(t[0]) ? AT_FDCWD : base, isSeparator(t[0]) ? "/" : ".", asFolder));
    if (at < 0) return -errno;
    for (std::size_t i = 0; i < t.size();) {
        std::size_t end = i;
        while (end < t.size() && !isSeparator(t[end])) ++end;
        const std::string c = t.substr(i, end - i);
        i = end + 1;
        if (c.empty() || c == ".") continue;
        int next = aboveStandardHandles(::openat(at, c.c_str(), asFolder));
        int error = next < 0 ? errno : 0;
        if (error == ENOENT || error == ENOTDIR) {
            std::vector<Entry> entries;
            error = readEntries(at, "", entries, false);
            const std::string upper = dosUpper(c);
            const bool clean = ruleForm(c) == upper;
            for (int pass = 0; pass < 2 && !error && next < 0; ++pass) {
                if (pass == 1 && !clean) break;  // a name the rules cut stands only for itself
                for (const Entry& e : entries) {
                    const std::string form = pass == 0 ? dosUpper(e.name) : ruleForm(e.name);
                    if (form != upper) continue;
                    next = aboveStandardHandles(::openat(at, e.name.c_str(), asFolder));
                    if (next >= 0) break;
                }
            }
            if (!error && next < 0) error = ENOENT;
        }
        ::close(at);
        if (error) return -error;
        at = next;
    }
    return at;
}

std::string PosixNames::holdFolder(const std::string& typed, bool& held) {
    if (!cwdTried_) holdWorkingDirectory();
    const int fd = openTyped(typed);
    Directory d;
    held = fd >= 0;
    if (fd >= 0) {
        handles_.push_back(fd);
        d = Directory{fd, "", 0};
    } else {
        d.error = -fd;
    }
    // Seeded with a text that no absolute path is, so that no directory's own
    // alias can be this one.
    const std::string key = freeAlias("", "\x01" + typed);
    directories_[key] = d;
    return key;
}

// ---- DOS forms -----------------------------------------------------------------

// An alias not yet handed out under the parent for another directory.
std::string PosixNames::freeAlias(const std::string& parentKey, const std::string& path) {
    for (uint32_t seed = 0;; ++seed) {
        const std::string key = keyJoin(parentKey, alias(path, seed));
        const auto it = directories_.find(key);
        if (it == directories_.end() || (it->second.at == AT_FDCWD && it->second.path == path))
            return key;
    }
}

// The key of a child directory under a parent key, made once and remembered.
std::string PosixNames::childKey(const std::string& parentKey, const std::string& parentPath,
                                 const std::string& part) {
    const std::string path = join(parentPath, part);
    const std::string memo = parentKey + '\0' + path;
    if (auto it = children_.find(memo); it != children_.end()) return it->second;

    std::string key;
    const std::string form = ruleForm(part);
    bool clean = !form.empty() && dosUpper(part) == form;
    if (clean) {
        const auto it = directories_.find(keyJoin(parentKey, form));
        clean = it == directories_.end() || (it->second.at == AT_FDCWD && it->second.path == path);
    }
    if (clean && part != form) {
        // Resolution tries the upper-case name first, then the lower-case one:
        // neither may be another directory.
        struct stat own {};
        bool ownKnown = false;
        for (const std::string& other : {form, dosLower(form)}) {
            if (other == part) break;
            struct stat st;
            if (!directoryAt(join(parentPath, other), &st)) continue;
            if (!ownKnown) ownKnown = directoryAt(path, &own);
            if (!ownKnown || st.st_dev != own.st_dev || st.st_ino != own.st_ino) clean = false;
            break;  // the first that is there is the one resolution takes
        }
    }
    key = clean ? keyJoin(parentKey, form) : freeAlias(parentKey, path);
    directories_[key] = Directory{AT_FDCWD, path, 0};
    children_.emplace(memo, key);
    return key;
}

bool PosixNames::dosForm(const std::string& directory, std::size_t limit, std::string& form) {
    std::vector<std::string> parts;
    for (std::size_t i = 0; i < directory.size();) {
        const std::size_t j = directory.find('/', i);
        const std::size_t end = j == std::string::npos ? directory.size() : j;
        if (end > i) parts.push_back(directory.substr(i, end - i));
        i = end + 1;
    }
    // Whole, or with the first `from` components under one alias at the root.
    for (std::size_t from = 0; from <= parts.size(); ++from) {
        std::string key;
        std::string path = "/";
        for (std::size_t i = 0; i < from; ++i) path = join(path, parts[i]);
        if (from > 0) {
            key = freeAlias("", path);
            directories_[key] = Directory{AT_FDCWD, path, 0};
        }
        for (std::size_t i = from; i < parts.size(); ++i) {
            key = childKey(key, path, parts[i]);
            path = join(path, parts[i]);
        }
        if (key.size() <= limit) {
            form = key;
            return true;
        }
    }
    return false;
}

}  // namespace kestrin::posix
