#pragma once
// All the state of one run of the program, built once per run: on DOS one
// static instance, in tests a fresh one for every run.

#include "platform/platform.h"
#include "services/console/console.h"
#include "services/console/name_input.h"
#include "services/files/file_channels.h"
#include "services/lifecycle/lifecycle.h"

namespace kestrin {

class Run {
public:
    constexpr explicit Run(Platform& p)
        : platform(p), console(*this), input(*this), files(*this), lifecycle(*this) {}
    Run(const Run&) = delete;
    Run& operator=(const Run&) = delete;

    Platform& platform;
    Console console;
    NameInput input;
    FileChannels files;
    Lifecycle lifecycle;
};

}  // namespace kestrin
