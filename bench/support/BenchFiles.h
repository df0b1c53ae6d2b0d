// BenchFiles: generated data files for benchmarks.
//
// Level files follow the layout of "Rule\LevelDefine.ini": a
// [PlayerLevelDefine] section with MaxLevel, then one "level=experience" line
// per level in [PlayerLevelUpgradeExp], CRLF line ends as a game's data
// editors write them.
#pragma once

#include <cstddef>
#include <string>

namespace bench {

// A level file with `levels` upgrade items (levels 1..levels, MaxLevel =
// levels); level L costs `cost(L)` as given by the plain formula below when
// `cost` is null.
std::string LevelFileText(int levels, int (*cost)(int level) = nullptr);

// A players file (JSON Lines) of `players` lines as a live server dumps
// them: {"id":"p7","level":8,"exp":55433,"guild":{"name":"Oak"}}.
std::string PlayersFileText(int players);

// The floor of reading a text file: its bytes read into a fresh buffer and
// their line feeds counted (SSE2); the count.
size_t ReadAndCountLines(const std::string& path);

}  // namespace bench
