#pragma once
// The two files of a run on the simulated PC as the tests set it up: C:\GAMES
// current (the configuration file's folder) and the drop file in C:\BBS.

#include <string>

#include "platform/sim/sim_files.h"

namespace kestrin::test {

inline const std::string configPath = "C:\\GAMES\\CONFIG.QDR";
inline const std::string dropPath = "C:\\BBS\\DOOR.SYS";

inline void makeGameAndBbsFolders(sim::SimFiles& files) {
    files.setCurrentDirectory('C', "GAMES");
    files.addDirectory("C:\\BBS");
}

// A configuration record whose sysop name reads "The Sysop".
inline std::string workedRecord() {
    std::string r(172, 'x');
    r += "\xA7\xCF\xC9\x3F\xA5\xF1\xE5\xDD\xDF";
    r += std::string(23, ' ');
    return r;
}

}  // namespace kestrin::test
