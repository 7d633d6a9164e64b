#pragma once
// DOS file-name qualification: a typed name becomes a fully qualified,
// upper-case DOS path ("config.qdr" -> "C:\GAMES\CONFIG.QDR"), and the DOS
// name rules decide which names are refused.

#include <cstddef>
#include <cstdint>

#include "dos_name.h"
#include "platform/file_system.h"
#include "text.h"

namespace kestrin {

// At most 129 characters and a zero byte.
struct QualifiedName {
    static constexpr std::size_t limit = 129;
    char bytes[limit + 1] = {};
    uint8_t length = 0;
};

enum class QualifyOutcome : uint8_t { ok, badFileName, deviceUnavailable };

// The qualification of name into out, against the current drive (19h) and
// directory (47h) for what it leaves out; a refused name's outcome says
// which failure it is (see FileFailures::ofName).
QualifyOutcome applyNameRules(const Text& name, FileSystem& files, QualifiedName& out);

}  // namespace kestrin
