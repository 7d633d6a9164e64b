#pragma once
// The two files of a run on the simulated PC as the tests set it up: C:\GAMES
// current (the configuration file's folder) and the drop file in C:\BBS.

#include <string>

namespace kestrin::test {

inline const std::string configPath = "C:\\GAMES\\CONFIG.QDR";
inline const std::string dropPath = "C:\\BBS\\DOOR.SYS";

}  // namespace kestrin::test
