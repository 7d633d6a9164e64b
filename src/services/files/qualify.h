#pragma once
// DOS file-name qualification: a typed name becomes a fully qualified,
// upper-case DOS path ("config.qdr" -> "C:\GAMES\CONFIG.QDR"), and the DOS
// name rules decide which names are refused.
//
// Relies on the platform's current drive (19h) and current directory (47h).

#include <cstddef>
#include <cstdint>

#include "dos_name.h"
#include "platform/file_system.h"
#include "text.h"

namespace kestrin {

class Run;

// At most 129 characters and a zero byte.
struct QualifiedName {
    static constexpr std::size_t limit = 129;
    char bytes[limit + 1] = {};
    uint8_t length = 0;
};

enum class QualifyOutcome : uint8_t { Ok, BadFileName, DeviceUnavailable };

// The qualification without the failure path.
QualifyOutcome applyNameRules(const Text& name, FileSystem& files, QualifiedName& out);

// The qualification as openFile uses it, into out: refused names end the
// run with "Bad file name" or "Device unavailable".
void qualifyFileName(Run& run, const Text& name, QualifiedName& out);

}  // namespace kestrin
