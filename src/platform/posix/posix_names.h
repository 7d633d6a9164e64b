#pragma once
// Where a qualified DOS name leads among real POSIX entries. There is one
// drive, C:, whose root is the POSIX root. DOS names are case-insensitive
// and 8.3, POSIX names are neither, so each component is resolved against
// the real entries of its directory:
//
// - a directory component: the entry of that name as given, then the one in
//   lower case (both by stat, no listing); only then the listing, in which an
//   entry equal to it ignoring case wins, then one whose own name the DOS name
//   rules shape into it ("Downloads" is DOWNLOAD.S), the first in byte order;
// - the last component of an open or a create matches only an entry whose own
//   name is that 8.3 name ignoring case (door.sys~ and Door.System are never
//   taken for DOOR.SYS); a missing file gets the qualified name as given;
// - the DOS forms this run hands out (the working directory's, the command
//   line's folders) lead back to exactly the directory they were made for,
//   whatever its siblings: each component keeps its own name where that is a
//   clean 8.3 name that no sibling answers to first, else it becomes an alias
//   "~" and seven hexadecimal digits.
//
// Each directory is resolved, and listed, at most once per run; the listings
// are kept true across the program's own creates. A directory that cannot be
// read is a failure (its errno), never a directory without the entry.

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace kestrin::posix {

class PosixNames {
public:
    struct Resolved {
        uint16_t error = 0;   // 0, or the DOS error: path not found (no such directory or drive)
        int systemError = 0;  // or the errno of a directory that could not be read
        std::string path;     // the POSIX path (for a missing file: where to create it)
        bool exists = false;  // an entry with the exact 8.3 name is there
        mode_t mode = 0;      // its lstat mode
    };
    Resolved resolve(const char* dosName);

    // The DOS form of an existing directory, given as an absolute POSIX path
    // without symbolic links: its components joined by backslashes, without
    // drive and leading backslash ("" for the root), at most limit characters
    // (leading components share one alias when the whole is longer). False
    // when not even one alias fits.
    bool dosForm(const std::string& directory, std::size_t limit, std::string& form);

    // A file the program made: the listing of its directory gets it too.
    void created(const std::string& path);

private:
    struct Entry {
        std::string name;
        unsigned char type;  // d_type
    };
    const std::vector<Entry>* listing(const std::string& dir, int& error);
    int findDirectory(const std::string& dir, const std::string& component, std::string& found);
    std::string childKey(const std::string& parentKey, const std::string& parentPath,
                         const std::string& part);
    std::string freeAlias(const std::string& parentKey, const std::string& path);

    std::unordered_map<std::string, std::string> directories_;  // DOS key -> POSIX path
    std::unordered_map<std::string, std::string>
        children_;  // parent key, NUL, POSIX path -> DOS key
    std::unordered_map<std::string, std::vector<Entry>> listings_;
};

}  // namespace kestrin::posix
