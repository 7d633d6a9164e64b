#include "platform/posix/posix_tail.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "dos_name.h"
#include "platform/posix/posix_write.h"

namespace kestrin::posix {

namespace {

constexpr std::size_t tailLimit = 126;
constexpr std::size_t qualifiedLimit = 129;

// The length of the qualified form of the drop file's name after the prefix's
// last slash ("rest" followed by Door.Sys): each component as the name rules
// shape it, with its separator.
std::size_t qualifiedLength(const std::string& rest) {
    const std::string name = rest + "DOOR.SYS";
    std::size_t total = 0;
    for (std::size_t i = 0; i <= name.size();) {
        std::size_t end = name.find('\\', i);
        if (end == std::string::npos) end = name.size();
        const ComponentShape shape =
            shapeComponent(reinterpret_cast<const uint8_t*>(name.data() + i), end - i);
        if (shape.kind == ComponentShape::Kind::Name)
            total += shape.length + (end < name.size() ? 1 : 0);
        i = end + 1;
    }
    return total;
}

}  // namespace

CommandTail::CommandTail(int argc, char** argv, PosixNames& names) {
    std::string tail;
    for (int i = 1; i < argc; ++i) tail += std::string(" ") + argv[i];

    const std::size_t slash = tail.rfind('/');
    if (slash != std::string::npos) {
        const std::string directory =
            tail.substr(1, slash);  // after the first blank, the slash kept
        const std::string rest = tail.substr(slash + 1);
        if (char* real = ::realpath(directory.c_str(), nullptr)) {
            // " C:\" + form + "\" + rest within the tail, and within the
            // qualified name once Door.Sys follows.
            const long byTail = static_cast<long>(tailLimit) - 5 - static_cast<long>(rest.size());
            const long byName =
                static_cast<long>(qualifiedLimit) - 4 - static_cast<long>(qualifiedLength(rest));
            const long limit = byTail < byName ? byTail : byName;
            std::string form;
            const bool formed =
                limit >= 0 && names.dosForm(real, static_cast<std::size_t>(limit), form);
            std::free(real);
            if (!formed) {
                fits = false;
                bytes[0] = 13;
                return;
            }
            tail = " C:\\" + form + (form.empty() ? "" : "\\") + rest;
        }
    }
    fits = tail.size() <= tailLimit;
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
