// The native program: the POSIX platform wired to the services.

#include <cstdlib>

#include "platform/posix/posix_pc.h"
#include "platform/posix/posix_tty.h"
#include "services/run.h"

int main(int argc, char** argv) {
    // Before anything touches the terminal, so that every way out puts it back.
    kestrin::posix::PosixProcess::installSignalHandlers();
    std::atexit(kestrin::posix::PosixTty::restore);

    static kestrin::posix::PosixPc pc(argc, argv);
    static kestrin::Platform platform = pc.platform();
    static kestrin::Run run(platform);
    run.lifecycle.startProgram();
}
