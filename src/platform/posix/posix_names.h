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
// - the working directory's DOS form leads back to exactly that directory,
//   whatever its siblings: each component keeps its own name where that is a
//   clean 8.3 name that no sibling answers to first, else it becomes an alias
//   "~" and seven hexadecimal digits.
//
// The working directory and the command line's folder are held open from the
// start (holdWorkingDirectory, holdFolder): a name in either is resolved and
// opened relative to that handle, so that renaming the folder, or putting a
// link in its place, cannot send a later open elsewhere. A folder the command
// line names is found as typed, or in another case; a typed component that the
// 8.3 rules would cut never stands for another entry. A folder that is not
// there, or that could not be resolved, gets a DOS form that fails as it did.
//
// Each directory is resolved, and listed, at most once per run; the listings
// are kept true across the program's own creates. A directory that cannot be
// read is a failure (its errno), never a directory without the entry.

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace kestrin::posix {

// A descriptor the program keeps, moved to 3 or above when the system gave
// it one of the standard handles (closed when the program started): taken
// over, handle 0 or 1 would be read or written as redirected input or
// output. -1 (with errno) when it cannot be moved; it is closed then.
int aboveStandardHandles(int fd);

// fstat, with the empty name the kernel reads taken from this program's own
// read-only data: the C library's fstat passes one of its own, whose first
// read pages in a 64 KB window of the library that the run needs for nothing
// else.
int statOf(int fd, struct stat& st);

class PosixNames {
public:
    PosixNames() = default;
    ~PosixNames();
    PosixNames(const PosixNames&) = delete;
    PosixNames& operator=(const PosixNames&) = delete;

    // A directory: a path relative to a folder held open, or an absolute path
    // (at AT_FDCWD). An empty path is the held folder itself.
    struct Directory {
        int at = AT_FDCWD;
        std::string path;
        int error = 0;  // a folder of the command line that failed: its errno
    };

    struct Resolved {
        uint16_t error = 0;   // 0, or the DOS error: path not found (no such directory or drive)
        int systemError = 0;  // or the errno of a directory that could not be read
        Directory directory;  // where the entry is (or is to be created)
        std::string leaf;     // its name there
        bool exists = false;  // an entry with the exact 8.3 name is there
        mode_t mode = 0;      // its lstat mode

        // The entry's name for the *at calls, relative to directory.at.
        std::string name() const { return within(directory, leaf); }
    };
    // probeLower: look for the lower-case name by itself before any listing
    // (the common name of a file that other programs make); without it, a
    // name that is not there as given costs one listing and nothing more.
    Resolved resolve(const char* dosName, bool probeLower = true);

    // A name within a directory, relative to its handle.
    static std::string within(const Directory& d, const std::string& name);

    // Holds the working directory open (again); its path is read, and its
    // DOS form made, at the first workingForm. Called at start; a test that
    // changes the working directory calls it again.
    void holdWorkingDirectory();
    // The working directory's DOS form (see dosForm), within 63 characters.
    // 0, or the errno of a working directory whose path could not be read.
    int workingForm(std::string& form);

    // The folder a command-line argument names (a POSIX path, or a DOS one
    // with backslashes), held open: its DOS form, one alias at the root
    // ("~" and seven digits). A folder that is not there, or whose resolution
    // failed, gets a form of its own that fails as it did when a name in it
    // is opened: "path not found" or the errno. held: whether it is there.
    std::string holdFolder(const std::string& typed, bool& held);

    // The DOS form of an existing directory, given as an absolute POSIX path
    // without symbolic links: its components joined by backslashes, without
    // drive and leading backslash ("" for the root), at most limit characters
    // (leading components share one alias when the whole is longer). False
    // when not even one alias fits.
    bool dosForm(const std::string& directory, std::size_t limit, std::string& form);

    // A file the program made: the listing of its directory gets it too.
    void created(const Resolved& file);

private:
    struct Entry {
        std::string name;
        unsigned char type;  // d_type
    };
    static int readEntries(int at, const std::string& path, std::vector<Entry>& entries, bool own);
    int holdOpen(int at, const char* path);
    const std::vector<Entry>* listing(const Directory& dir, int& error);
    bool walkFolders(const std::vector<std::string>& folders, Resolved& r);
    void findLeaf(const std::string& last, Resolved& r, bool probeLower);
    int findDirectory(const Directory& dir, const std::string& component, Directory& found);
    int openTyped(const std::string& typed);
    std::string childKey(const std::string& parentKey, const std::string& parentPath,
                         const std::string& part);
    std::string freeAlias(const std::string& parentKey, const std::string& path);
    Directory heldOrAsIs(const Directory& d) const;

    std::unordered_map<std::string, Directory> directories_;  // DOS key -> directory
    std::unordered_map<std::string, std::string>
        children_;  // parent key, NUL, POSIX path -> DOS key
    std::unordered_map<std::string, std::vector<Entry>> listings_;
    std::unordered_map<std::string, int> held_;  // absolute path -> the same folder held open
    std::vector<int> handles_;                   // every handle held, closed at the end
    std::vector<int> unread_;                    // held for reading, and not yet listed
    int cwd_ = -1;                               // the working directory, held
    int cwdError_ = 0;
    std::string cwdPath_;
    std::string cwdForm_;
    bool cwdFormed_ = false;
    bool cwdTried_ = false;
};

}  // namespace kestrin::posix
