#pragma once
// The platform as the services see it: one reference per service group,
// wired once per platform.

#include "platform/file_system.h"
#include "platform/keyboard.h"
#include "platform/process.h"
#include "platform/standard_io.h"
#include "platform/video.h"

namespace kestrin {

struct Platform {
    FileSystem& files;
    StandardIo& stdio;
    Video& video;
    Keyboard& keyboard;
    Process& process;
};

}  // namespace kestrin
