// DesignFolder: the files `levelhost design` reads and writes around the
// level file: the folder it measures the grants in, the game's other files
// beside the new level file, and the level file itself, written safely.
#pragma once

#include <string>
#include <vector>

#include "designer/design/DesignCosts.h"

namespace refhost {

// The files the module reads besides the level file (the schema and the
// two scripts), relative to a resource folder.
const std::vector<std::string>& GameFiles();

// The level file's path under a resource folder, with '/'.
std::string LevelFileIn(const std::string& folder);

// A folder under the system's temporary folder, removed with its content
// when the object goes: the game's files (each from `out` when it has one,
// else from `base`) beside a level file of `maxLevel` levels that are all
// stops, so that a player there keeps all the experience it is granted.
class MeasuringFolder {
public:
    MeasuringFolder() = default;
    MeasuringFolder(const MeasuringFolder&) = delete;
    MeasuringFolder& operator=(const MeasuringFolder&) = delete;
    ~MeasuringFolder();

    bool Create(const std::string& out, const std::string& base, int32_t maxLevel, std::string& error);
    const std::string& Path() const { return path_; }  // with a trailing '/'

private:
    std::string path_;
};

// Copies each game file `out` lacks from `base` (never replacing one);
// `copied` names them. False with `error` set when a copy fails.
bool CompleteFolder(const std::string& out, const std::string& base, std::vector<std::string>& copied,
                    std::string& error);

// The level file for the designed curve, with a comment header naming the
// target and the pace file.
std::string LevelFileText(const DesignedCurve& curve, const std::string& targetPath,
                          const std::string& pacePath);

// Makes `path` hold exactly `text`: written beside it and renamed over it
// once complete, so a reader never sees half a file. Without `replace` an
// existing file is kept and the write fails. False with `error` set.
bool WriteLevelFile(const std::string& path, const std::string& text, bool replace, std::string& error);

}  // namespace refhost
