#pragma once
// The binding of the host builds: the services call the platform through the
// abstract interfaces, so that one compiled core serves the simulated PC of
// the tests and the POSIX program alike. The DOS build, which has one
// platform, binds its own classes instead (platform/dos/binding/).

namespace kestrin {

namespace abstract {
class FileSystem;
class Keyboard;
class Process;
class StandardIo;
class Video;
}  // namespace abstract

using abstract::FileSystem;
using abstract::Keyboard;
using abstract::Process;
using abstract::StandardIo;
using abstract::Video;

}  // namespace kestrin
