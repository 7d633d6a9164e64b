#pragma once
// The program's arguments as a DOS command tail. DOS hands a program the text
// after its name: each argument after one blank, at most 126 bytes, ended by
// a carriage return. The arguments here are POSIX paths (or DOS ones, with
// backslashes), so the directory part, up to the last slash or backslash, is
// resolved at start and held open (posix_names.h), and the tail names it by
// its DOS form; a folder that is not there, or cannot be resolved, gets a form
// that fails as it did when the drop file is opened. The part after the last
// separator, the start of the drop file's name, stays as typed. The working
// directory is held open at start too. A command line that does not fit even
// so is refused, never cut.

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
