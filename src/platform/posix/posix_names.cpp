#include "platform/posix/posix_names.h"

#include <dirent.h>
#include <sys/stat.h>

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
    if (shape.kind != ComponentShape::Kind::Name || shape.wildcard || shape.length == 0) return "";
    return std::string(shape.bytes, shape.length);
}

std::string join(const std::string& dir, const std::string& name) {
    return dir == "/" ? "/" + name : dir + "/" + name;
}

std::string keyJoin(const std::string& parentKey, const std::string& component) {
    return parentKey.empty() ? component : parentKey + "\\" + component;
}

bool directoryAt(const std::string& path, struct stat* st = nullptr) {
    struct stat own;
    if (!st) st = &own;
    return ::stat(path.c_str(), st) == 0 && S_ISDIR(st->st_mode);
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

// ---- listings -----------------------------------------------------------------

// The entries of a directory in byte order, "." and ".." left out; listed
// once. A read that fails part way is an error, never the end of the list.
const std::vector<PosixNames::Entry>* PosixNames::listing(const std::string& dir, int& error) {
    error = 0;
    if (auto it = listings_.find(dir); it != listings_.end()) return &it->second;
    DIR* d = ::opendir(dir.c_str());
    if (!d) {
        error = errno;
        return nullptr;
    }
    std::vector<Entry> entries;
    for (;;) {
        errno = 0;
        const dirent* e = ::readdir(d);
        if (!e) {
            error = errno;
            break;
        }
        if (!std::strcmp(e->d_name, ".") || !std::strcmp(e->d_name, "..")) continue;
        entries.push_back(Entry{e->d_name, e->d_type});
    }
    ::closedir(d);
    if (error) return nullptr;
    std::sort(entries.begin(), entries.end(),
              [](const Entry& a, const Entry& b) { return a.name < b.name; });
    return &(listings_[dir] = std::move(entries));
}

void PosixNames::created(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    const std::string dir = slash == 0 ? "/" : path.substr(0, slash);
    const auto it = listings_.find(dir);
    if (it == listings_.end()) return;
    Entry e{path.substr(slash + 1), DT_REG};
    auto& list = it->second;
    const auto at =
        std::lower_bound(list.begin(), list.end(), e,
                         [](const Entry& a, const Entry& b) { return a.name < b.name; });
    if (at == list.end() || at->name != e.name) list.insert(at, e);
}

// ---- resolution -----------------------------------------------------------------

// The directory in dir that a component names. 0 and the entry's name, -1 for
// none, or the errno of a directory that could not be read.
int PosixNames::findDirectory(const std::string& dir, const std::string& component,
                              std::string& found) {
    // The name as given, then in lower case: the common cases, without a listing.
    if (directoryAt(join(dir, component))) {
        found = component;
        return 0;
    }
    const std::string lower = dosLower(component);
    if (lower != component && directoryAt(join(dir, lower))) {
        found = lower;
        return 0;
    }
    int error = 0;
    const std::vector<Entry>* entries = listing(dir, error);
    if (!entries) return error == ENOENT || error == ENOTDIR ? -1 : error;
    auto isDirectory = [&](const Entry& e) {
        if (e.type == DT_DIR) return true;
        if (e.type != DT_LNK && e.type != DT_UNKNOWN) return false;
        return directoryAt(join(dir, e.name));
    };
    const std::string upper = dosUpper(component);
    for (const Entry& e : *entries) {
        if (dosUpper(e.name) == upper && isDirectory(e)) {
            found = e.name;
            return 0;
        }
    }
    for (const Entry& e : *entries) {
        if (ruleForm(e.name) == upper && isDirectory(e)) {
            found = e.name;
            return 0;
        }
    }
    return -1;
}

PosixNames::Resolved PosixNames::resolve(const char* dosName) {
    Resolved r;
    const std::string s = dosName;
    if (s.size() < 3 || (s[0] != 'C' && s[0] != 'c') || s[1] != ':' || !isSeparator(s[2])) {
        r.error = dosError::pathNotFound;  // no such drive
        return r;
    }
    std::vector<std::string> components(1);
    for (std::size_t i = 3; i < s.size(); ++i) {
        if (isSeparator(s[i]))
            components.emplace_back();
        else
            components.back() += s[i];
    }
    const std::string last = components.back();
    components.pop_back();

    std::string key;
    std::string dir = "/";
    for (const std::string& c : components) {
        if (c.empty()) {
            r.error = dosError::pathNotFound;
            return r;
        }
        key = keyJoin(key, dosUpper(c));
        if (auto it = directories_.find(key); it != directories_.end()) {
            dir = it->second;
            continue;
        }
        std::string found;
        const int e = findDirectory(dir, c, found);
        if (e == -1) {
            r.error = dosError::pathNotFound;
            return r;
        }
        if (e != 0) {
            r.systemError = e;
            return r;
        }
        dir = join(dir, found);
        directories_.emplace(key, dir);
    }
    if (last.empty()) {
        r.error = dosError::pathNotFound;
        return r;
    }

    // The name as given wins, then in lower case; only then a listing for an
    // entry equal to it ignoring case, the first in byte order.
    struct stat st;
    const std::string lower = dosLower(last);
    for (const std::string* guess : {&last, &lower}) {
        if (guess == &lower && lower == last) break;
        if (::lstat(join(dir, *guess).c_str(), &st) == 0) {
            r.path = join(dir, *guess);
            r.exists = true;
            r.mode = st.st_mode;
            return r;
        }
    }
    int error = 0;
    if (const std::vector<Entry>* entries = listing(dir, error)) {
        const std::string upper = dosUpper(last);
        for (const Entry& e : *entries) {
            if (dosUpper(e.name) == upper) {
                r.path = join(dir, e.name);
                r.exists = ::lstat(r.path.c_str(), &st) == 0;
                r.mode = r.exists ? st.st_mode : 0;
                if (r.exists) return r;
            }
        }
    } else if (error != EACCES) {
        // Not knowing what the directory holds is no reason to create in it.
        r.systemError = error == ENOENT || error == ENOTDIR ? 0 : error;
        if (!r.systemError) r.error = dosError::pathNotFound;
        return r;
    }
    // Not there, or in a directory that may be passed but not read, where the
    // two names tried above are all that can be known.
    r.path = join(dir, last);
    r.exists = false;
    r.mode = 0;
    return r;
}

// ---- DOS forms -----------------------------------------------------------------

// An alias not yet handed out under the parent for another directory.
std::string PosixNames::freeAlias(const std::string& parentKey, const std::string& path) {
    for (uint32_t seed = 0;; ++seed) {
        const std::string key = keyJoin(parentKey, alias(path, seed));
        const auto it = directories_.find(key);
        if (it == directories_.end() || it->second == path) return key;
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
        clean = it == directories_.end() || it->second == path;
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
    directories_[key] = path;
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
            directories_[key] = path;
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
