#pragma once
// Whole files of the host, and where the DOSBox cases live (their screens
// and key strings are shared with the unit tests).

#include <fstream>
#include <sstream>
#include <string>

namespace kestrin::test {

// "" when the file cannot be read.
inline std::string readWholeFile(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

inline void writeWholeFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

// tests/dos/cases, without a trailing slash.
inline std::string dosCasesFolder() {
    const std::string here = __FILE__;
    return here.substr(0, here.rfind("/support/")) + "/dos/cases";
}

}  // namespace kestrin::test
