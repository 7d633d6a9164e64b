#pragma once
// All the state of one run of the program, built once per run: on DOS one
// static instance, in tests a fresh one for every run. Here each service is
// given what it uses; its constructor is its dependency list.

#include "platform/platform.h"
#include "services/console/console.h"
#include "services/console/name_input.h"
#include "services/files/file_channels.h"
#include "services/lifecycle/lifecycle.h"

namespace kestrin {

class Run {
public:
    // The one cycle: the lifecycle's termination closes the file channels,
    // and a failure while they close (or while they open, read and write)
    // comes back to the lifecycle's raiseFailure. The lifecycle is given the
    // channels before they are built; nothing calls them until the run starts.
    constexpr explicit Run(Platform& p)
        : console(p.video, p.stdio, p.process),
          lifecycle(console, files, p.stdio, p.video, p.process),
          files(lifecycle, console, p.files, p.stdio, p.process),
          input(console, lifecycle, p.keyboard, p.stdio, p.video) {}

    Console console;
    Lifecycle lifecycle;
    FileChannels files;
    NameInput input;
};

}  // namespace kestrin
