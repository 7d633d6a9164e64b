// The native program: the POSIX platform wired to the services.

#include "platform/posix/posix_pc.h"
#include "services/run.h"

int main(int argc, char** argv) {
    static kestrin::posix::PosixPc pc(argc, argv);
    static kestrin::Platform platform = pc.platform();
    static kestrin::Run run(platform);
    run.lifecycle.startProgram();
}
