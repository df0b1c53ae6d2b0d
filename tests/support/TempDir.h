// TempDir: a fresh folder under the system's temporary folder (TMPDIR),
// removed with everything in it when the object is destroyed; and whole-file
// reads for tests, benchmarks and fuzz targets.
//
// A folder that cannot be made or a file that cannot be written stops the
// program with a message: a check that runs on no file checks nothing.
#pragma once

#include <cstddef>
#include <string>

namespace testsupport {

class TempDir {
public:
    TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    ~TempDir();

    // The folder, with a trailing '/', usable as a kernel resource path.
    const std::string& Path() const { return path_; }
    // Writes `content` to Path() + relative (creating parent folders) and
    // returns the full path.
    std::string Write(const std::string& relative, const std::string& content) const;
    std::string Write(const std::string& relative, const void* data, size_t size) const;
    // Reads a whole file; "" when missing.
    static std::string Read(const std::string& path);

private:
    std::string path_;
};

// The whole content of a file of the source tree (path relative to its top);
// stops the program when it cannot be read.
std::string SourceFile(const std::string& relative);

}  // namespace testsupport
