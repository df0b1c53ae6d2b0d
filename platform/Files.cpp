#include "platform/Files.h"

#include <cerrno>
#include <sys/stat.h>

namespace platform {

std::string NativePath(const char* path) {
    std::string native = path ? path : "";
    for (char& c : native)
        if (c == '\\') c = '/';
    return native;
}

FILE* OpenFile(const char* path, const char* mode) {
    return std::fopen(NativePath(path).c_str(), mode);
}

bool CreateDirectory(const char* path) {
    const std::string native = NativePath(path);
    return mkdir(native.c_str(), 0777) == 0 || errno == EEXIST;
}

}  // namespace platform
