// The sysop-name decoding and the drop-file lines on arbitrary records and
// names: the lines are those of the tests' own statement of the file (names
// cut to the 252 bytes a field holds, their line breaks and end marks as
// blanks), and no line can split.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "../tests/support/door_sys.h"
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
    std::string file;
    for (std::size_t i = 0; i < DropFileLines::count; ++i) {
        Text line = lines[i];
        for (uint8_t b : line)
            if (b == 10 || b == 13 || b == 26) std::abort();  // a line would split
        file.append(reinterpret_cast<const char*>(line.data()), line.length());
        file += "\r\n";
    }
    const auto asString = [](const Text& t) {
        return std::string(reinterpret_cast<const char*>(t.data()), t.length());
    };
    if (file != test::doorSys(asString(player), asString(sysop))) std::abort();
    return 0;
}
