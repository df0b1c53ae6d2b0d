/*
 * Formats each byte as two upper-case hex digits and a space.
 */
#include "tests/support/HexBytes.h"

#include <cstdio>

namespace testsupport {

std::string HexBytes(const std::string& bytes) {
    std::string out;
    // Two digits, a space and the terminating NUL.
    char hex[4];
    for (unsigned char c : bytes) {
        std::snprintf(hex, sizeof hex, "%02X ", c);
        out += hex;
    }
    return out;
}

}  // namespace testsupport
