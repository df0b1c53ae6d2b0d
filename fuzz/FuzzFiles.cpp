/*
 * Makes a private temporary folder on first use, writes inputs and copied source files under it,
 * and removes it at normal exit. Any create, read or write failure prints the system error and
 * aborts.
 */
#include "fuzz/FuzzFiles.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

namespace fuzz {
namespace {

struct Scratch {
    std::string path;
    Scratch() {
        std::string pattern = (std::filesystem::temp_directory_path() / "levelfuzz.XXXXXX").string();
        // mkdtemp replaces the XXXXXX in place, so the pattern must be a writable string.
        if (!mkdtemp(pattern.data())) {
            std::perror("mkdtemp");
            std::abort();
        }
        path = pattern + "/";
    }
    ~Scratch() {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
};

}  // namespace

const std::string& ScratchDir() {
    // Built once, on the first call; abort skips its destructor, leaving the folder behind.
    static Scratch scratch;
    return scratch.path;
}

std::string WriteScratchFile(const std::string& relative, const void* data, size_t size) {
    const std::string full = ScratchDir() + relative;
    std::filesystem::create_directories(std::filesystem::path(full).parent_path());
    std::FILE* file = std::fopen(full.c_str(), "wb");
    // A size of 0 skips fwrite yet still creates an empty file; fclose is checked because buffered
    // data is written there.
    if (!file || (size && std::fwrite(data, 1, size, file) != size) || std::fclose(file) != 0) {
        std::perror(full.c_str());
        std::abort();
    }
    return full;
}

std::string WriteScratchFile(const std::string& relative, const std::string& content) {
    return WriteScratchFile(relative, content.data(), content.size());
}

std::string CopyToScratch(const std::string& sourceRelative, const std::string& relative) {
    std::ifstream in(std::string(LEVELMODULE_SOURCE_DIR) + "/" + sourceRelative, std::ios::binary);
    if (!in) {
        std::perror(sourceRelative.c_str());
        std::abort();
    }
    const std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return WriteScratchFile(relative, content);
}

}  // namespace fuzz
