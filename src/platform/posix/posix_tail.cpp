#include "platform/posix/posix_tail.h"

#include <cstring>
#include <string>

#include "command_tail.h"
#include "platform/posix/posix_files.h"
#include "platform/posix/posix_write.h"

namespace kestrin::posix {

namespace {

constexpr std::size_t tailLimit = 126;

// A DOS name's drive other than C: (there is none): such a folder is left as typed.
bool onAnotherDrive(const std::string& directory) {
    return directory.size() >= 2 && directory[1] == ':' && directory[0] != 'C' &&
           directory[0] != 'c';
}

}  // namespace

CommandTail::CommandTail(int argc, char** argv, PosixNames& names, RefusedDropPath refused) {
    names.holdWorkingDirectory();
    std::string tail;
    for (int i = 1; i < argc; ++i) tail += std::string(" ") + argv[i];

    // A folder that is not there is measured as typed, as DOS would see it.
    fits = tail.size() <= tailLimit;
    const auto* raw = reinterpret_cast<const uint8_t*>(tail.data());
    const TailSpan span = commandTailSpan(raw, tail.size());
    std::size_t slash = std::string::npos;
    for (std::size_t i = span.begin; i < span.end; ++i)
        if (tail[i] == '/' || tail[i] == '\\') slash = i;
    if (slash != std::string::npos) {
        // As typed, not upper-cased: a POSIX name, found in another case only
        // when it is not there as typed.
        const std::string directory = tail.substr(span.begin, slash + 1 - span.begin);
        bool held = false;
        const std::string form =
            onAnotherDrive(directory) ? std::string() : names.holdFolder(directory, held);
        bool rebuilt = !form.empty();
        if (rebuilt && !held && fits && refused) {
            // The name rules come first, as on DOS: a path they refuse fails
            // at the open as "Bad file name", whatever became of its folder.
            PosixFiles files(names);
            rebuilt = !refused(applyCommandTailRule(raw, tail.size()), files);
        }
        if (rebuilt) {
            tail = " C:\\" + form + "\\" + tail.substr(slash + 1);
            if (held) fits = tail.size() <= tailLimit;
        }
    }
    const std::size_t n = fits ? tail.size() : 0;
    std::memcpy(bytes, tail.data(), n);
    bytes[n] = 13;
}

int refuseCommandLine(const char* program) {
    if (!program) program = "kestrin";
    const char* name = std::strrchr(program, '/');
    name = name ? name + 1 : program;
    const std::string line =
        std::string(name) +
        ": the command line is too long: a DOS command tail holds at most 126 bytes\n";
    writeAll(2, line.data(), line.size());
    return 2;
}

}  // namespace kestrin::posix
