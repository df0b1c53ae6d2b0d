// The scratch folder of a fuzz target, for targets whose input is a file's
// contents: made on first use, removed with its content at exit.
#pragma once

#include "tests/support/TempDir.h"

namespace fuzz {

inline const testsupport::TempDir& Scratch() {
    static const testsupport::TempDir scratch;
    return scratch;
}

}  // namespace fuzz
