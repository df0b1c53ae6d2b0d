#include "refhost/lib/ResourceFiles.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <system_error>

#include "platform/Files.h"

namespace refhost {

namespace fs = std::filesystem;

namespace {

// True when `path` is `folder` or lies below it (both made absolute, with
// the links that exist resolved).
bool LiesBelow(const fs::path& folder, const fs::path& path) {
    std::error_code failed;
    const fs::path base = fs::weakly_canonical(folder, failed);
    if (failed) return false;
    const fs::path target = fs::weakly_canonical(path, failed);
    if (failed) return false;
    const auto end = std::find_if(base.begin(), base.end(), [](const fs::path& part) { return part.empty(); });
    return std::mismatch(base.begin(), end, target.begin(), target.end()).first == end;
}

}  // namespace

bool ResolveResourceFile(const std::string& folder, const std::string& relative, std::string& full,
                         std::string& error) {
    const std::string name = platform::NativePath(relative.c_str());
    if (name.empty()) {
        error = "the file name is empty";
        return false;
    }
    if (name.front() == '/') {
        error = "'" + relative + "' is absolute; name the file relative to the resource folder";
        return false;
    }
    const fs::path path(name);
    const bool climbs = std::any_of(path.begin(), path.end(), [](const fs::path& part) { return part == ".."; });
    const fs::path whole = fs::path(folder) / path;
    if (climbs || !LiesBelow(folder, whole)) {
        error = "'" + relative + "' leads out of the resource folder";
        return false;
    }
    full = whole.string();
    return true;
}

bool WriteResourceFile(const std::string& folder, const std::string& relative,
                       const std::string& text, std::string& error) {
    std::string full;
    if (!ResolveResourceFile(folder, relative, full, error)) return false;
    std::error_code failed;
    fs::create_directories(fs::path(full).parent_path(), failed);
    if (failed || !platform::ReplaceFile(full.c_str(), text)) {
        error = "cannot write '" + relative + "'";
        return false;
    }
    return true;
}

bool ReadResourceFile(const std::string& folder, const std::string& relative, std::string& text,
                      bool& exists, std::string& error) {
    std::string full;
    if (!ResolveResourceFile(folder, relative, full, error)) return false;
    std::error_code failed;
    exists = fs::exists(fs::symlink_status(full, failed));
    text.clear();
    if (!exists) return true;
    if (platform::ReadWholeFile(full.c_str(), text)) return true;
    error = "cannot read '" + relative + "'";
    return false;
}

}  // namespace refhost
