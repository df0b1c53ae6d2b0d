// BenchFiles: generated data files for benchmarks.
//
// Level files follow the layout of "Rule\LevelDefine.ini": a
// [PlayerLevelDefine] section with MaxLevel, then one "level=experience" line
// per level in [PlayerLevelUpgradeExp], CRLF line ends as a game's data
// editors write them.
#pragma once

#include <string>

namespace bench {

// A level file with `levels` upgrade items (levels 1..levels, MaxLevel =
// levels); level L costs `cost(L)` as given by the plain formula below when
// `cost` is null.
std::string LevelFileText(int levels, int (*cost)(int level) = nullptr);

}  // namespace bench
