// The native program: the POSIX platform wired to the services.

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "launcher/launcher.h"
#include "main/command_line.h"
#include "main/start_run.h"
#include "platform/posix/posix_pc.h"
#include "platform/posix/posix_tty.h"
#include "platform/posix/posix_write.h"
#include "services/files/qualify.h"

namespace {

using kestrin::cli::Action;
using kestrin::cli::CommandLine;

bool writeAll(int fd, const char* text, std::size_t n) {
    return kestrin::posix::writeAll(fd, text, n).count == n;
}

// The answer to an option: status 0, 1 when its text could not be written,
// 2 for a usage error. No file and no terminal is touched.
int answerOption(const CommandLine& line) {
    if (line.action == Action::usageError) {
        writeAll(2, line.error.data(), line.error.size());
        return 2;
    }
    const std::string_view text = kestrin::cli::answerText(line.action);
    if (writeAll(1, text.data(), text.size())) return 0;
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
    return kestrin::applyNameRules(path, files, qualified) == kestrin::QualifyOutcome::badFileName;
}

}  // namespace

int main(int argc, char** argv) {
    const CommandLine line = kestrin::cli::parseCommandLine(argc, argv);
    if (line.action != Action::run) return answerOption(line);

    kestrin::posix::PosixTty::noteStandardHandles();  // before anything is opened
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
