// FileDigest: the size and SHA-256 of a file, for a report's list of the
// files it read.
#pragma once

#include <cstdint>
#include <string>

namespace refhost {

struct FileDigest {
    int64_t size = -1;   // -1: the file could not be read
    std::string sha256;  // 64 lowercase hex digits; empty when unread
};

// Reads the file in blocks (a level file may be hundreds of MB).
FileDigest DigestFile(const std::string& path);

}  // namespace refhost
