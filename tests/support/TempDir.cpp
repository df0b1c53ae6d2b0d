/*
 * Gives each test a unique folder made by mkdtemp under the system temporary folder, falling back
 * to /tmp when that cannot be found, and removes it with everything in it on destruction. Write
 * creates parent folders and aborts on any write failure. Read returns a whole file, and
 * SourceFile reads a file relative to the source-tree top after checking that it exists.
 */
#include "tests/support/TempDir.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

namespace testsupport {
namespace {

[[noreturn]] void Fail(const std::string& what) {
    std::fprintf(stderr, "test support: %s\n", what.c_str());
    std::abort();
}

}  // namespace

TempDir::TempDir() {
    std::error_code error;
    const std::filesystem::path base = std::filesystem::temp_directory_path(error);
    // mkdtemp replaces the XXXXXX in place, which is why the pattern is a mutable std::string.
    std::string pattern = (error ? std::filesystem::path("/tmp") : base) / "levelmodule-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) Fail("cannot create a folder like " + pattern);
    // The trailing '/' lets callers append file names directly.
    path_ = pattern + "/";
}

TempDir::~TempDir() {
    std::error_code ignored;
    // The error_code overload keeps the destructor from throwing; leftover files are ignored.
    std::filesystem::remove_all(path_, ignored);
}

std::string TempDir::Write(const std::string& relative, const void* data, size_t size) const {
    const std::filesystem::path full = std::filesystem::path(path_) / relative;
    std::error_code ignored;
    std::filesystem::create_directories(full.parent_path(), ignored);
    std::ofstream out(full, std::ios::binary);
    out.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
    out.close();
    // Checked after close so that a failed flush also counts as a failed write.
    if (!out) Fail("cannot write " + full.string());
    return full.string();
}

std::string TempDir::Write(const std::string& relative, const std::string& content) const {
    return Write(relative, content.data(), content.size());
}

std::string TempDir::Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

std::string SourceFile(const std::string& relative) {
    const std::string path = std::string(LEVELMODULE_SOURCE_DIR) + "/" + relative;
    // Read would quietly return "" for a missing file, so existence is checked first.
    if (!std::filesystem::is_regular_file(path)) Fail("cannot read " + path);
    return TempDir::Read(path);
}

}  // namespace testsupport
