#pragma once
// GoogleTest shows a key action by its name ("KeyAction::cut"), not as
// "1-byte object <0A>".

#include <ostream>

#include "services/console/key_action_names.h"

namespace kestrin {

inline void PrintTo(KeyAction a, std::ostream* os) {
    *os << "KeyAction::" << keyActionName(a);
}

}  // namespace kestrin
