/*
 * Sends a message to standard error as one newline-ended fwrite, then flushes it.
 */
#include "platform/MessageBox.h"

#include <cstdio>
#include <string>

namespace platform {

void ShowMessage(const char* text) {
    std::string line = text != nullptr ? text : "";
    line += '\n';
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fflush(stderr);
}

}  // namespace platform
