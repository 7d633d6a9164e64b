#pragma once
// The program's arguments as a DOS command tail. DOS hands a program the text
// after its name: each argument after one blank, at most 126 bytes, ended by
// a carriage return. The arguments here are POSIX paths, so the directory
// part (up to the last slash) of an existing directory is rebuilt as the DOS
// form that leads back to exactly that directory (posix_names.h); the part
// after the last slash, the start of the drop file's name, stays as typed,
// and so does a directory that does not exist (it then fails as under DOS).
// A command line that does not fit even so is refused, never cut.

#include <cstdint>

#include "platform/posix/posix_names.h"

namespace kestrin::posix {

struct CommandTail {
    CommandTail(int argc, char** argv, PosixNames& names);

    bool fits = true;
    uint8_t bytes[127] = {};  // ended by 13
};

// The refusal of a command line that does not fit: one line on standard
// error; returns the exit status of a usage error.
int refuseCommandLine(const char* program);

}  // namespace kestrin::posix
