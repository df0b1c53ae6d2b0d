// The measuring folder, the game's files and the written level file.
#include "designer/design/DesignFolder.h"

#include <stdlib.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "module/LevelDefineFile.h"
#include "module/LevelScripts.h"
#include "module/LevelVocabulary.h"
#include "platform/Files.h"

namespace refhost {
namespace fs = std::filesystem;
namespace {

// True only for a regular file: a folder, a missing path or a failed lookup all count as absent,
// because the error_code overload reports errors in `code` and the function returns false instead
// of throwing.
bool Exists(const std::string& path) {
    std::error_code code;
    return fs::is_regular_file(path, code);
}

// Copies `from` to `to`, creating the folders on the way.
bool CopyFile(const std::string& from, const std::string& to, std::string& error) {
    // The parent folders are created first, and a failure there skips the copy. copy_options::none
    // makes copy_file fail rather than overwrite an existing `to`, and that failure reaches
    // `error` like any other.
    std::error_code code;
    fs::create_directories(fs::path(to).parent_path(), code);
    if (!code) fs::copy_file(from, to, fs::copy_options::none, code);
    if (!code) return true;
    error = "cannot copy " + from + " to " + to + ": " + code.message();
    return false;
}

// A path for a comment line: no line end may cut it.
std::string OnOneLine(std::string text) {
    // Bytes below 0x20, such as '\n', '\r' and '\t', become '?'. This stops a path from ending a
    // ';' comment line and starting a line the INI reader would parse. Bytes from 0x80 up are
    // kept, so UTF-8 paths pass through.
    for (char& c : text)
        if (static_cast<unsigned char>(c) < 0x20) c = '?';
    return text;
}

}  // namespace

const std::vector<std::string>& GameFiles() {
    // Built once, on the first call. The schema file's name is used as it stands, while both
    // script names go through NativePath.
    static const std::vector<std::string> files = {level_vocabulary::kSchemaFile,
                                                   platform::NativePath(level_scripts::kLevelUpFile),
                                                   platform::NativePath(level_scripts::kAfkFile)};
    return files;
}

std::string LevelFileIn(const std::string& folder) {
    // WithTrailingSlash joins the folder to the level file's name, so a folder given with or
    // without its '/' gives the same path.
    return platform::WithTrailingSlash(folder) + platform::NativePath(level_define::kFile);
}

MeasuringFolder::~MeasuringFolder() {
    std::error_code ignored;
    // Removes the whole temporary tree and ignores any error. path_ is set only once mkdtemp has
    // made the folder, so a default object, or one whose mkdtemp failed, removes nothing. A Create
    // that failed later still removes its folder.
    if (!path_.empty()) fs::remove_all(path_, ignored);
}

bool MeasuringFolder::Create(const std::string& out, const std::string& base, int32_t maxLevel,
                             std::string& error) {
    std::error_code code;
    // mkdtemp replaces the trailing XXXXXX in place, so `pattern` ends up holding the real folder
    // name. This is why it is passed as writable data().
    std::string pattern = (fs::temp_directory_path(code) / "levelhost-design-XXXXXX").string();
    if (code || mkdtemp(pattern.data()) == nullptr) {
        error = "cannot create a temporary folder like " + pattern + ": " + std::strerror(errno);
        return false;
    }
    path_ = pattern + "/";
    for (const std::string& file : GameFiles()) {
        const std::string own = platform::WithTrailingSlash(out) + file;
        // Each file comes from `out` when `out` has it, and otherwise from `base`. When neither
        // has the file, it is skipped without an error.
        const std::string from = Exists(own) ? own : platform::WithTrailingSlash(base) + file;
        if (Exists(from) && !CopyFile(from, path_ + file, error)) return false;
    }
    // Level 1's entry is never a cost, and no other level has one: every
    // level is a stop (listed, so the file is not refused as having none).
    const std::string stops = "[" + std::string(level_define::kDefineSection) + "]\n" +
                              level_define::kMaxLevelKey + "=" + std::to_string(maxLevel) + "\n[" +
                              level_define::kUpgradeSection + "]\n1=0\n";
    // No replace: the folder was just made, so an existing level file here could only mean
    // something else wrote into it.
    return WriteLevelFile(LevelFileIn(path_), stops, false, error);
}

bool CompleteFolder(const std::string& out, const std::string& base, std::vector<std::string>& copied,
                    std::string& error) {
    for (const std::string& file : GameFiles()) {
        const std::string own = platform::WithTrailingSlash(out) + file;
        const std::string from = platform::WithTrailingSlash(base) + file;
        // A file `out` already has is never overwritten, and one `base` lacks is skipped. If a
        // copy fails, the files copied before it stay in place and stay listed in `copied`.
        if (Exists(own) || !Exists(from)) continue;
        if (!CopyFile(from, own, error)) return false;
        copied.push_back(file);
    }
    return true;
}

std::string LevelFileText(const DesignedCurve& curve, const std::string& targetPath,
                          const std::string& pacePath) {
    // The header lines start with ';'. OnOneLine keeps each path on its own comment line.
    std::string text = "; Level curve made by `levelhost design` from the target " + OnOneLine(targetPath) +
                       "\n; and the pace " + OnOneLine(pacePath) +
                       ": a player of that pace spends the\n; target hours on each level.\n\n";
    text += "[" + std::string(level_define::kDefineSection) + "]\n" + level_define::kMaxLevelKey + "=" +
            std::to_string(curve.maxLevel) + "\n\n[" + level_define::kUpgradeSection + "]\n";
    // Roughly 16 bytes are reserved per "level=cost\n" line, so a long curve does not grow the
    // string many times.
    text.reserve(text.size() + curve.levels.size() * 16);
    // One line per designed level, in the curve's order: level 2 with cost 150 gives "2=150".
    for (const DesignedLevel& level : curve.levels)
        text += std::to_string(level.level) + "=" + std::to_string(level.cost) + "\n";
    return text;
}

bool WriteLevelFile(const std::string& path, const std::string& text, bool replace, std::string& error) {
    std::error_code code;
    fs::create_directories(fs::path(path).parent_path(), code);
    if (code) {
        error = "cannot create the folder of " + path + ": " + code.message();
        return false;
    }
    // errno is read right after the write call, before anything else can change it.
    if (replace ? platform::ReplaceFile(path.c_str(), text) : platform::CreateWholeFile(path.c_str(), text))
        return true;
    // EEXIST only counts as "exists" when replacing was not asked for. The message then points to
    // --force.
    error = errno == EEXIST && !replace ? path + " exists: give --force to replace it"
                                        : "cannot write " + path + ": " + std::strerror(errno);
    return false;
}

}  // namespace refhost
