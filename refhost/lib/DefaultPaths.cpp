/*
 * Locates the running executable through /proc/self/exe and resolves the module and resource
 * defaults against its folder, normalizing the joined path lexically.
 */
#include "refhost/lib/DefaultPaths.h"

#include <unistd.h>

#include <climits>
#include <filesystem>

#include "platform/Files.h"

namespace refhost {

std::string ExecutableFolder() {
    char path[PATH_MAX];
    const ssize_t length = readlink("/proc/self/exe", path, sizeof path);
    // A zero, failed or buffer-filling read, which may be truncated, yields an empty folder.
    if (length <= 0 || static_cast<size_t>(length) >= sizeof path) return "";
    const std::string executable(path, static_cast<size_t>(length));
    // Keeps the path up to and including its last '/'. With no '/', npos + 1 wraps to 0 and the
    // result is empty.
    return executable.substr(0, executable.find_last_of('/') + 1);
}

std::string BesideExecutable(const std::string& relative) {
    return std::filesystem::path(ExecutableFolder() + relative).lexically_normal().string();
}

std::string DefaultModulePath() { return BesideExecutable(LEVELHOST_MODULE_FROM_EXE); }

std::string DefaultResourceFolder() {
    const std::string folder = BesideExecutable(LEVELHOST_RESOURCES_FROM_EXE);
    return folder.empty() ? "/" : platform::WithTrailingSlash(folder);
}

}  // namespace refhost
