// BenchFiles: scratch directories and generated data files for benchmarks.
//
// A BenchDir is a fresh directory under $TMPDIR (or /tmp) that is removed
// with everything in it when the object goes away. Level files follow the
// layout of "Rule\LevelDefine.ini": a [PlayerLevelDefine] section with
// MaxLevel, then one "level=experience" line per level in
// [PlayerLevelUpgradeExp], CRLF line ends as a game's data editors write them.
#pragma once

#include <string>

namespace bench {

class BenchDir {
public:
    BenchDir();
    ~BenchDir();
    BenchDir(const BenchDir&) = delete;
    BenchDir& operator=(const BenchDir&) = delete;

    // The directory with a trailing '/', usable as a kernel resource path.
    const std::string& Path() const { return path_; }
    // Writes `text` to Path() + relative (creating subdirectories); returns
    // the full path. Aborts the program when the file cannot be written.
    std::string Write(const std::string& relative, const std::string& text) const;

private:
    std::string path_;
};

// A level file with `levels` upgrade items (levels 1..levels, MaxLevel =
// levels); level L costs `cost(L)` as given by the plain formula below when
// `cost` is null.
std::string LevelFileText(int levels, int (*cost)(int level) = nullptr);

// The whole content of a file of the source tree (path relative to it).
std::string SourceFile(const std::string& relative);

}  // namespace bench
