#pragma once
// The name of each key action, for the tools and the tests that show one
// (keydump, the tests' printer). KESTRIN itself shows no action, and nothing
// of the program includes this.

#include <iterator>
#include <string_view>

#include "services/console/keys.h"

namespace kestrin {

// In the enum's order, named as the enum names them.
inline constexpr std::string_view keyActionNames[] = {
    "type",      "endEntry", "backDelete", "deleteChar", "left",      "right",        "wordLeft",
    "wordRight", "home",     "end",        "cut",        "eraseLine", "toggleInsert", "tab",
    "toggleBar", "nothing",  "breakEntry", "beep",       "drop",
};
static_assert(std::size(keyActionNames) == keyActionCount, "a key action without its name");

constexpr std::string_view keyActionName(KeyAction a) {
    return keyActionNames[static_cast<std::size_t>(a)];
}
static_assert(keyActionName(KeyAction::type) == "type");
static_assert(keyActionName(KeyAction::eraseLine) == "eraseLine");
static_assert(keyActionName(KeyAction::drop) == "drop");

}  // namespace kestrin
