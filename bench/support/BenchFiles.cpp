#include "bench/support/BenchFiles.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

namespace bench {

namespace {

[[noreturn]] void Fail(const std::string& what) {
    std::fprintf(stderr, "benchmark setup failed: %s\n", what.c_str());
    std::exit(1);
}

// A plausible experience curve: grows with the level, stays in 32 bits.
int DefaultCost(int level) { return 100 + (level % 100000) * 37; }

}  // namespace

BenchDir::BenchDir() {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/levelbench.XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) Fail("cannot create a directory in " + pattern);
    path_ = pattern + "/";
}

BenchDir::~BenchDir() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

std::string BenchDir::Write(const std::string& relative, const std::string& text) const {
    const std::filesystem::path full = std::filesystem::path(path_) / relative;
    std::error_code error;
    std::filesystem::create_directories(full.parent_path(), error);
    std::ofstream out(full, std::ios::binary);
    out << text;
    out.close();
    if (!out) Fail("cannot write " + full.string());
    return full.string();
}

std::string LevelFileText(int levels, int (*cost)(int level)) {
    if (cost == nullptr) cost = DefaultCost;
    std::string text;
    text.reserve(static_cast<size_t>(levels) * 16 + 128);
    text += "; Level definition: the highest level and the experience per level\r\n";
    text += "[PlayerLevelDefine]\r\nMaxLevel=" + std::to_string(levels) + "\r\n\r\n";
    text += "[PlayerLevelUpgradeExp]\r\n";
    char line[48];
    for (int level = 1; level <= levels; ++level) {
        const int length = std::snprintf(line, sizeof line, "%d=%d\r\n", level, cost(level));
        text.append(line, static_cast<size_t>(length));
    }
    return text;
}

std::string SourceFile(const std::string& relative) {
    const std::string path = std::string(LEVELMODULE_SOURCE_DIR) + "/" + relative;
    std::ifstream in(path, std::ios::binary);
    if (!in) Fail("cannot read " + path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace bench
