#pragma once
// A failure's text as the program's table holds it, for a test that is about
// something else than the wording (where a report line stands, how its
// address is shown), so that a change of a text is made in one place.

#include <string>

#include "services/lifecycle/lifecycle.h"

namespace kestrin::test {

inline std::string failureText(FailureCode code) {
    for (const FailureMessage& m : failureMessages)
        if (m.code == code) return std::string(m.text);
    return "(no text for failure " + std::to_string(code) + ")";
}

}  // namespace kestrin::test
