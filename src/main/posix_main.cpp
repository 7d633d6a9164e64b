// The native program: the POSIX platform wired to the services.

#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "launcher/launcher_services.h"
#include "platform/posix/posix_pc.h"
#include "platform/posix/posix_tty.h"
#include "services/run.h"

namespace {

constexpr char usage[] =
    "Usage: kestrin [prefix]\n"
    "Asks the player's name and writes the drop file Door.Sys at the prefix,\n"
    "with the sysop's name from config.qdr in the current directory.\n"
    "  --help     show this text\n"
    "  --version  show the version\n";
constexpr char version[] = "kestrin 1.01\n";

// Only as the single argument, exactly so: anything else is the prefix.
bool answeredOption(int argc, char** argv) {
    if (argc != 2) return false;
    const char* text = nullptr;
    if (std::strcmp(argv[1], "--help") == 0) text = usage;
    if (std::strcmp(argv[1], "--version") == 0) text = version;
    if (!text) return false;
    for (std::size_t done = 0, n = std::strlen(text); done < n;) {
        ssize_t w = ::write(1, text + done, n - done);
        if (w <= 0) break;
        done += static_cast<std::size_t>(w);
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    // Before anything touches the terminal, so that every way out puts it back.
    kestrin::posix::PosixProcess::installSignalHandlers();
    if (answeredOption(argc, argv)) return 0;
    std::atexit(kestrin::posix::PosixTty::restore);

    static kestrin::posix::PosixPc pc(argc, argv);
    static kestrin::Platform platform = pc.platform();
    static kestrin::Run run(platform);
    run.lifecycle.startProgram<kestrin::runLauncher>();
}
