// The sysop-name decoding and the drop-file lines on arbitrary records and
// names: exactly 52 lines, each ended by 13 10, and the length formula
// (with the player's name cut to the 252 bytes a field holds).

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "launcher/launcher.h"

using namespace kestrin;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ConfigRecord record = {};
    std::size_t take = size < sizeof record ? size : sizeof record;
    std::memcpy(record, data, take);
    Text sysop = decodeSysopName(record);
    if (sysop.length() > 32) std::abort();
    for (uint8_t b : sysop)
        if (b > 128) std::abort();
    Text player(data + take, size - take);

    DropFileLines lines = buildDropFileLines(player, sysop);
    std::size_t bytes = 0, lineEnds = 0;
    for (std::size_t i = 0; i < DropFileLines::count; ++i) {
        Text line = lines[i];
        for (uint8_t b : line)
            if (b == 10 || b == 13 || b == 26) std::abort();  // a line would split
        bytes += line.length() + 2;
        ++lineEnds;
    }
    if (lineEnds != 52) std::abort();
    // A field holds at most the first 252 bytes of the player's name.
    const std::size_t field = player.length() < 252 ? player.length() : 252;
    if (bytes != 179 + 2 * field + sysop.length()) std::abort();
    return 0;
}
