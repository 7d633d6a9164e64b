#pragma once
// How a refused file call becomes a failure code. A critical error goes by its
// code and by whether a disk or a character device met it; a DOS error by the
// call that got it; from DOS 3.0 on, the extended error picks out a sharing or
// lock violation. Choosing touches the machine: it may ask DOS for the
// extended error, and a write-protected disk is reset there and then.

#include <cstdint>

#include "platform/dos_result.h"

namespace kestrin {

class Run;
enum class FileMode : uint8_t;
using FailureCode = uint16_t;

namespace fileFailure {

// Access denied, and every refusal that has no failure of its own.
FailureCode ofAccess(Run& run);
FailureCode ofCritical(Run& run, const CriticalError& e);
// The critical error when the call met one, else as access denied.
FailureCode of(Run& run, const DosResult& r);
// An open of a file of `mode` refused with DOS error `error`, other than a
// first attempt's file or path not found; `fromCreate`: the create was.
FailureCode ofOpen(Run& run, uint16_t error, bool fromCreate, FileMode mode);

[[noreturn]] void raiseAccess(Run& run);
[[noreturn]] void raiseCritical(Run& run, const CriticalError& e);

}  // namespace fileFailure

}  // namespace kestrin
