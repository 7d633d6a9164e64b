// The item scanner on arbitrary lines: the item lies inside the line, the
// scan stops inside it, and an accepted unquoted item has no comma and no
// blank at either end.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "services/console/name_input.h"

using namespace kestrin;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    uint8_t line[256] = {};
    const uint8_t length = static_cast<uint8_t>(size < 255 ? size : 255);
    std::memcpy(line, data, length);
    const ScannedItem s = scanTextItem(line, length);
    if (s.stop > length || s.item.length() > length) std::abort();
    // The item's bytes stand in the line as one run.
    bool found = s.item.empty();
    for (std::size_t at = 0; !found && at + s.item.length() <= length; ++at)
        found = std::memcmp(line + at, s.item.data(), s.item.length()) == 0;
    if (!found) std::abort();
    std::size_t first = 0;
    while (first < length && (line[first] == ' ' || line[first] == 9 || line[first] == 10)) ++first;
    const bool quoted = first < length && line[first] == '"';
    if (!quoted && !s.item.empty()) {
        if (std::memchr(s.item.data(), ',', s.item.length())) std::abort();
        if (s.item[0] == ' ' || s.item[s.item.length() - 1] == ' ') std::abort();
    }
    return 0;
}
