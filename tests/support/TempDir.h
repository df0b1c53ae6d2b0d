// TempDir: a fresh directory under the system's temporary directory, removed
// with everything in it when the object is destroyed.
#pragma once

#include <string>

namespace testsupport {

class TempDir {
public:
    TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    ~TempDir();

    // The directory, with a trailing '/'.
    const std::string& Path() const { return path_; }
    // Writes `content` to Path() + relative (creating parent directories) and
    // returns the full path.
    std::string Write(const std::string& relative, const std::string& content) const;
    // Reads a whole file; "" when missing.
    static std::string Read(const std::string& path);

private:
    std::string path_;
};

}  // namespace testsupport
