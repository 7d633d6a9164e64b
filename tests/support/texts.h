#pragma once
// The program's own texts as a test expects to see them, and a test's
// std::string to and from the program's Text.

#include <cstdint>
#include <string>

#include "text.h"

namespace kestrin::test {

inline const std::string banner = "KESTRIN v1.01.  Runs Quandor #2 straight from DOS.";
inline const std::string prompt = "What name will you use for the game";
inline const std::string promptLine = prompt + "? ";  // as the name entry starts after it

inline std::string str(const Text& t) {
    return std::string(reinterpret_cast<const char*>(t.data()), t.length());
}
inline Text text(const std::string& s) {
    return Text(reinterpret_cast<const uint8_t*>(s.data()), s.size());
}

}  // namespace kestrin::test
