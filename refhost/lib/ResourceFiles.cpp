#include "refhost/lib/ResourceFiles.h"

#include <stdlib.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <system_error>
#include <vector>

#include "platform/Files.h"

namespace refhost {

namespace fs = std::filesystem;

namespace {

// Links followed on one path before it counts as a loop, as the system does.
constexpr int kMostLinks = 40;

// Puts the parts of `path` (its root left out) on `pending`, the first on top.
void PushParts(const fs::path& path, std::vector<fs::path>& pending) {
    const fs::path relative = path.relative_path();
    std::vector<fs::path> parts(relative.begin(), relative.end());
    pending.insert(pending.end(), parts.rbegin(), parts.rend());
}

// `path` made absolute with every link on it followed, a link whose target
// does not exist included, part by part as the system would; the parts that
// do not exist are kept as named. False after too many links or a link that
// cannot be read.
bool FollowLinks(const fs::path& path, fs::path& resolved) {
    std::error_code failed;
    const fs::path start = fs::absolute(path, failed);
    if (failed) return false;
    std::vector<fs::path> pending;
    PushParts(start, pending);
    fs::path done = start.root_path();
    int links = 0;
    while (!pending.empty()) {
        const fs::path part = pending.back();
        pending.pop_back();
        if (part.empty() || part == ".") continue;
        if (part == "..") {
            done = done.parent_path();
            continue;
        }
        const fs::path next = done / part;
        if (!fs::is_symlink(fs::symlink_status(next, failed))) {
            done = next;
            continue;
        }
        const fs::path target = fs::read_symlink(next, failed);
        if (failed || ++links > kMostLinks) return false;
        if (target.is_absolute()) done = target.root_path();
        PushParts(target, pending);
    }
    resolved = done;
    return true;
}

// True when `path` is `folder` or lies below it (both resolved).
bool LiesBelow(const fs::path& base, const fs::path& path) {
    const auto end = std::find_if(base.begin(), base.end(), [](const fs::path& part) { return part.empty(); });
    return std::mismatch(base.begin(), end, path.begin(), path.end()).first == end;
}

// What is wrong with the name as a name, before it is looked up; "" when
// nothing is. A NUL would cut it where the system reads it.
std::string NameFault(const std::string& relative, const std::string& name) {
    const size_t nul = relative.find('\0');
    if (nul != std::string::npos)
        return "the file name holds a NUL byte (after '" + relative.substr(0, nul) + "')";
    if (name.empty()) return "the file name is empty";
    if (name.front() == '/') return "'" + relative + "' is absolute; name the file relative to the resource folder";
    for (const fs::path& part : fs::path(name)) {
        if (part.native().size() > NAME_MAX)
            return "a part of the file name is " + std::to_string(part.native().size()) +
                   " bytes long; the file system takes at most " + std::to_string(NAME_MAX);
    }
    if (name.size() >= PATH_MAX)
        return "the file name is " + std::to_string(name.size()) + " bytes long; a path may have at most " +
               std::to_string(PATH_MAX - 1);
    return "";
}

}  // namespace

bool ResolveResourceFile(const std::string& folder, const std::string& relative, std::string& full,
                         std::string& error) {
    const std::string name = platform::NativePath(relative.c_str());
    error = NameFault(relative, name);
    if (!error.empty()) return false;
    const fs::path path(name);
    const bool climbs = std::any_of(path.begin(), path.end(), [](const fs::path& part) { return part == ".."; });
    fs::path base, resolved;
    if (!climbs && (!FollowLinks(folder, base) || !FollowLinks(fs::path(folder) / path, resolved))) {
        error = "cannot follow the links on '" + relative + "' (a loop, or one that cannot be read)";
        return false;
    }
    if (climbs || !LiesBelow(base, resolved)) {
        error = "'" + relative + "' leads out of the resource folder";
        return false;
    }
    full = resolved.string();
    return true;
}

bool WriteResourceFile(const std::string& folder, const std::string& relative,
                       const std::string& text, std::string& error) {
    std::string full;
    if (!ResolveResourceFile(folder, relative, full, error)) return false;
    std::error_code failed;
    fs::create_directories(fs::path(full).parent_path(), failed);
    if (failed) {
        error = "cannot write '" + relative + "': " + failed.message();
        return false;
    }
    if (!platform::ReplaceFile(full.c_str(), text)) {
        error = "cannot write '" + relative + "': " + std::strerror(errno);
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

bool CopyResourceFolder(const std::string& folder, std::string& copy, std::string& error) {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = platform::WithTrailingSlash(tmp != nullptr && *tmp != 0 ? tmp : "/tmp") +
                          "levelhost-resources-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) {
        error = "cannot make a folder for the copy of the resources: " + std::string(std::strerror(errno));
        return false;
    }
    std::error_code failed;
    fs::copy(folder, pattern, fs::copy_options::recursive, failed);
    if (failed) {
        error = "cannot copy " + folder + ": " + failed.message();
        fs::remove_all(pattern, failed);
        return false;
    }
    copy = platform::WithTrailingSlash(pattern);
    return true;
}

}  // namespace refhost
