// The command-tail rule followed by name qualification, on arbitrary tails:
// a qualified name is at most 129 characters, starts with a drive, holds no
// refused byte and no lower-case letter, and every component is 8.3.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "launcher/launcher.h"
#include "platform/sim/sim_files.h"
#include "services/files/qualify.h"

using namespace kestrin;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    uint8_t raw[127] = {};
    std::memcpy(raw, data, size < sizeof raw ? size : sizeof raw);
    Text path = commandTail(raw);
    if (path.length() > 127) std::abort();
    for (uint8_t b : path)
        if (b == 13 || (b >= 'a' && b <= 'z')) std::abort();
    path.append(dropFileName);

    sim::SimFiles files;  // C:\GAMES current, D: present; fresh, as its call log grows
    files.setCurrentDirectory('C', "GAMES");
    files.setCurrentDirectory('D', "");
    QualifiedName q;
    if (applyNameRules(path, files, q) != QualifyOutcome::ok) return 0;

    if (q.length > QualifiedName::limit || q.bytes[q.length] != 0) std::abort();
    if (std::strlen(q.bytes) != q.length) std::abort();
    if (q.length < 3 || q.bytes[1] != ':' || (q.bytes[2] != '\\' && q.bytes[2] != '/'))
        std::abort();
    std::size_t base = 0, ext = 0;
    bool inExt = false;
    for (std::size_t i = 3; i <= q.length; ++i) {
        const uint8_t b = static_cast<uint8_t>(q.bytes[i]);
        if (b == 0 || b == '\\' || b == '/') {
            if (base > 8 || ext > 3) std::abort();
            base = ext = 0;
            inExt = false;
            continue;
        }
        if (b < 32 || std::strchr("\"+,:;<=>[]|", b) || (b >= 'a' && b <= 'z')) std::abort();
        if (b == '.') {
            if (inExt && base > 0) std::abort();  // a second dot
            inExt = base > 0 ? true : inExt;
            continue;
        }
        (inExt ? ext : base)++;
    }
    return 0;
}
