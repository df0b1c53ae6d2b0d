#include "bench/support/BenchFiles.h"

#include <cstdio>

namespace bench {
namespace {

// A plausible experience curve: grows with the level, stays in 32 bits.
int DefaultCost(int level) { return 100 + (level % 100000) * 37; }

}  // namespace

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

}  // namespace bench
