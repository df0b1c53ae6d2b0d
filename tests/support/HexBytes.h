// Bytes as hexadecimal pairs ("C4 E3 "), so that a failed comparison of
// narrow texts shows what differs.
#pragma once

#include <string>

namespace testsupport {

std::string HexBytes(const std::string& bytes);

}  // namespace testsupport
