#pragma once
// The program's arguments as a DOS command tail. DOS hands a program the text
// after its name: each argument after one blank, at most 126 bytes, ended by
// a carriage return. The arguments here are POSIX paths (or DOS ones, with
// backslashes). The core's tail rule (command_tail.h) says which bytes are the
// tail; their directory part, up to the last slash or backslash, is resolved
// at start as typed and held open (posix_names.h), and the tail names it by
// its DOS form. The part after the last separator, the start of the drop
// file's name, stays as typed. A folder that is not there, or cannot be
// resolved, is left as typed when the name rules refuse the drop file's path
// (so the open fails with "Bad file name", as on DOS); otherwise it gets a
// form that fails at the open as the hold did. The working directory is held
// open at start too. A command line that does not fit even so is refused,
// never cut.

#include <cstdint>

#include "platform/file_system.h"
#include "platform/posix/posix_names.h"
#include "text.h"

namespace kestrin::posix {

// Whether the file service's name rules refuse the drop file's path under
// this directory (the tail): given by the program's wiring, since the
// platform lies below the services. Without it, every folder that could not
// be held takes the form that fails as the hold did.
using RefusedDropPath = bool (*)(const Text& dropDirectory, FileSystem& files);

struct CommandTail {
    CommandTail(int argc, char** argv, PosixNames& names, RefusedDropPath refused = nullptr);

    bool fits = true;
    uint8_t bytes[127] = {};  // ended by 13
};

// The refusal of a command line that does not fit: one line on standard
// error; returns the exit status of a usage error.
int refuseCommandLine(const char* program);

}  // namespace kestrin::posix
