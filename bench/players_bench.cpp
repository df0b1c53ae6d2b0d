// Reading a players file (JSON Lines) for `levelhost impact --players`:
//   Players/Read/Ours/<players>   StreamPlayersFile with a sink that counts
//                                 the players (every line parsed, checked and
//                                 its id, level and experience taken)
//   Players/Read/Floor/<players>  the same file read into a fresh buffer and
//                                 its line feeds counted (SSE2)
// on a file of 1,000,000 players of about 64 bytes each.
#include <benchmark/benchmark.h>

#include <string>

#include "bench/support/BenchFiles.h"
#include "designer/impact/PlayersFile.h"
#include "tests/support/TempDir.h"

namespace {

std::string PlayersFile(int players) {
    static const testsupport::TempDir dir;
    static std::string path;
    if (path.empty()) path = dir.Write("players.jsonl", bench::PlayersFileText(players));
    return path;
}

size_t ReadPlayers(const std::string& path) {
    size_t players = 0, bad = 0;
    std::string error;
    const refhost::PlayersSink sink{[&](const refhost::DumpedPlayer& player) {
                                        benchmark::DoNotOptimize(player.exp);
                                        return ++players, true;
                                    },
                                    [&](const std::string&) { ++bad; }};
    return refhost::StreamPlayersFile(path, sink, error) && bad == 0 ? players : 0;
}

void ReadOurs(benchmark::State& state) {
    const std::string path = PlayersFile(static_cast<int>(state.range(0)));
    if (ReadPlayers(path) != static_cast<size_t>(state.range(0))) state.SkipWithError("not every player was read");
    for (auto _ : state) benchmark::DoNotOptimize(ReadPlayers(path));
}

void ReadFloor(benchmark::State& state) {
    const std::string path = PlayersFile(static_cast<int>(state.range(0)));
    if (bench::ReadAndCountLines(path) != static_cast<size_t>(state.range(0)))
        state.SkipWithError("the floor did not count every line");
    for (auto _ : state) benchmark::DoNotOptimize(bench::ReadAndCountLines(path));
}

BENCHMARK(ReadOurs)->Name("Players/Read/Ours")->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(ReadFloor)->Name("Players/Read/Floor")->Arg(1000000)->Unit(benchmark::kMillisecond);

}  // namespace
