// The native program: the POSIX platform wired to the services.

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "launcher/launcher.h"
#include "main/start_run.h"
#include "platform/posix/posix_pc.h"
#include "platform/posix/posix_tty.h"
#include "platform/posix/posix_write.h"
#include "services/files/qualify.h"

namespace {

constexpr char usage[] =
    "Usage: kestrin [--] [prefix]\n"
    "Asks the player's name and writes the drop file Door.Sys at the prefix,\n"
    "with the sysop's name from config.qdr in the current directory.\n"
    "  -h, --help     show this text\n"
    "  -V, --version  show the version\n"
    "  --             end of options: what follows is the prefix\n";
constexpr char version[] =
    "kestrin " KESTRIN_VERSION
    "\n"
    "Copyright (C) 2026 The KESTRIN developers\n"
    "License MIT: the MIT License, in the copyright file of its documentation.\n"
    "This is free software: you are free to change and redistribute it.\n"
    "There is NO WARRANTY, to the extent permitted by law.\n";

enum class Action { Run, Help, Version, UsageError };

struct CommandLine {
    Action action = Action::Run;
    std::string error;  // for UsageError: the line for standard error
};

// Shown in an error line: control bytes become '?', so the line stays one line.
std::string printable(const char* argument) {
    std::string shown;
    for (const char* p = argument; *p; ++p) {
        const auto c = static_cast<unsigned char>(*p);
        shown += c < 32 || c == 127 ? '?' : *p;
    }
    return shown;
}

// -h/--help and -V/--version alone answer; the first "--" ends the options
// and is taken out of argv, so that the arguments after it are the prefix
// whatever they begin with; any other argument before it that begins with
// '-' is a usage error. The prefix is what remains of argv, as DOS's tail.
CommandLine parseCommandLine(int& argc, char** argv) {
    CommandLine result;
    for (int i = 1; i < argc; ++i) {
        const char* a = argv[i];
        if (std::strcmp(a, "--") == 0) {
            for (int j = i; j + 1 <= argc; ++j) argv[j] = argv[j + 1];
            --argc;
            return result;
        }
        if (a[0] != '-') continue;
        Action answer = Action::UsageError;
        if (std::strcmp(a, "-h") == 0 || std::strcmp(a, "--help") == 0) answer = Action::Help;
        if (std::strcmp(a, "-V") == 0 || std::strcmp(a, "--version") == 0) answer = Action::Version;
        if (answer == Action::UsageError) {
            result.error = "kestrin: unknown option " + printable(a) + " (see kestrin --help)\n";
        } else if (argc != 2) {
            result.error =
                "kestrin: " + printable(a) + " takes no other arguments (see kestrin --help)\n";
            answer = Action::UsageError;
        }
        result.action = answer;
        return result;
    }
    return result;
}

bool writeAll(int fd, const char* text, std::size_t n) {
    return kestrin::posix::writeAll(fd, text, n).count == n;
}

// The answer to an option: status 0, 1 when its text could not be written,
// 2 for a usage error. No file and no terminal is touched.
int answerOption(const CommandLine& line) {
    if (line.action == Action::UsageError) {
        writeAll(2, line.error.data(), line.error.size());
        return 2;
    }
    const char* text = line.action == Action::Help ? usage : version;
    if (writeAll(1, text, std::strlen(text))) return 0;
    const std::string error = std::string("kestrin: write error: ") + std::strerror(errno) + "\n";
    writeAll(2, error.data(), error.size());
    return 1;
}

// The file service's name rules on the drop file's path, for the folder the
// platform holds at start.
bool refusedDropPath(const kestrin::Text& dropDirectory, kestrin::FileSystem& files) {
    kestrin::Text path = dropDirectory;
    path.append(kestrin::dropFileName);
    kestrin::QualifiedName qualified;
    return kestrin::applyNameRules(path, files, qualified) == kestrin::QualifyOutcome::BadFileName;
}

}  // namespace

int main(int argc, char** argv) {
    const CommandLine line = parseCommandLine(argc, argv);
    if (line.action != Action::Run) return answerOption(line);

    // Before anything touches the terminal, so that every way out puts it back.
    kestrin::posix::PosixProcess::installSignalHandlers();
    // Before the terminal or any file is touched.
    static kestrin::posix::PosixNames names;
    static const kestrin::posix::CommandTail tail(argc, argv, names, refusedDropPath);
    if (!tail.fits) return kestrin::posix::refuseCommandLine(argv[0]);
    std::atexit(kestrin::posix::PosixTty::restore);

    static kestrin::posix::PosixPc pc(tail, names);
    static kestrin::Platform platform = pc.platform();
    static kestrin::Run run(platform);
    kestrin::startRun(run, platform.process);
}
