#pragma once
// The native program's command line: which options it answers, the texts it
// answers them with, and what is left of argv as the drop file's prefix.
// Pure (it reads argv and writes nothing), so that any host entry answers in
// the same words and a table test reaches every case.

#include <string>
#include <string_view>

namespace kestrin::cli {

enum class Action { run, showHelp, showVersion, usageError };

struct CommandLine {
    Action action = Action::run;
    std::string error;  // for UsageError: the line for standard error, line end included
};

/// -h/--help and -V/--version are answered only as the single argument; a
/// long option may be abbreviated to any prefix that names one option alone
/// (--he, --vers), as getopt_long takes it, but takes no "=value". The first
/// "--" ends the options and is taken out of argv (argc one less), so that
/// the arguments after it are the prefix whatever they begin with; any other
/// argument before it that begins with '-' is a usage error. On Run, argv[1]
/// to argv[argc - 1] are the prefix.
CommandLine parseCommandLine(int& argc, char** argv);

/// The text standard output gets for Help or Version.
std::string_view answerText(Action action);

}  // namespace kestrin::cli
