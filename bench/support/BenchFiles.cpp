/*
 * Builds the benchmark input texts and measures the reading floor. LevelFileText writes a level
 * INI file: a comment line, a section holding MaxLevel, then one "level=cost" line per level.
 * PlayersFileText writes one JSON object per line. ReadAndCountLines reads a whole file into a
 * fresh buffer and counts its line feeds with SSE2.
 */
#include "bench/support/BenchFiles.h"

#include <emmintrin.h>

#include <cstdint>
#include <cstdio>
#include <memory>

namespace bench {
namespace {

// A plausible experience curve: grows with the level, stays in 32 bits.
int DefaultCost(int level) { return 100 + (level % 100000) * 37; }

// Each compare adds 1 to a byte lane; the lanes are summed every 255
// blocks, before they can overflow.
size_t CountLineFeeds(const char* text, size_t size) {
    const __m128i lf = _mm_set1_epi8('\n');
    size_t count = 0, i = 0;
    while (i + 16 <= size) {
        __m128i lanes = _mm_setzero_si128();
        for (int round = 0; round < 255 && i + 16 <= size; ++round, i += 16) {
            const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + i));
            // A matching byte compares to 0xFF, which is -1, so subtracting it adds 1 to that
            // lane; the cap of 255 rounds keeps each lane within a byte.
            lanes = _mm_sub_epi8(lanes, _mm_cmpeq_epi8(chunk, lf));
        }
        // Summing absolute differences against zero adds each 8-byte half into its own 64-bit
        // lane. With 255 blocks of only line feeds, each half is 2040 and the count grows by 4080.
        const __m128i sums = _mm_sad_epu8(lanes, _mm_setzero_si128());
        count += static_cast<size_t>(_mm_cvtsi128_si32(sums)) +
                 static_cast<size_t>(_mm_cvtsi128_si32(_mm_srli_si128(sums, 8)));
    }
    // The last bytes, fewer than 16, are counted one at a time.
    for (; i < size; ++i) count += text[i] == '\n';
    return count;
}

}  // namespace

size_t ReadAndCountLines(const std::string& path) {
    FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) return 0;
    std::fseek(file, 0, SEEK_END);
    const size_t size = static_cast<size_t>(std::ftell(file));
    std::fseek(file, 0, SEEK_SET);
    std::unique_ptr<char[]> buffer(new char[size]);
    const size_t read = std::fread(buffer.get(), 1, size, file);
    std::fclose(file);
    // Only the bytes fread returned are counted.
    return CountLineFeeds(buffer.get(), read);
}

std::string LevelFileText(int levels, int (*cost)(int level)) {
    // The default cost gives level 3 a cost of 100 + 3 * 37 = 211. The text has levels + 5 line
    // feeds in all.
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

std::string PlayersFileText(int players) {
    std::string text;
    text.reserve(static_cast<size_t>(players) * 64);
    char line[96];
    for (int i = 0; i < players; ++i) {
        // Levels cycle through 1 to 60. The experience is computed in 64 bits before the modulo:
        // for i = 100, 791900 % 100000 = 91900.
        const int length = std::snprintf(line, sizeof line,
                                         "{\"id\":\"p%d\",\"level\":%d,\"exp\":%d,\"guild\":{\"name\":\"Oak\"}}\n",
                                         i, 1 + i % 60, static_cast<int>((int64_t{i} * 7919) % 100000));
        text.append(line, static_cast<size_t>(length));
    }
    return text;
}

}  // namespace bench
