// INI loading: CIniFile::LoadFromFile against inih's ini_parse with a
// callback that stores nothing (the floor of parsing: it keeps nothing) and
// SimpleIni's LoadFile (which, like CIniFile, keeps the whole file), on
// generated level files of 1,000, 100,000 and 1,000,000 items. Each
// iteration loads the file into a fresh reader and destroys it. The files
// are written once at start and read from the page cache.
//
// The heap keeps the memory it was given (no mmap for large blocks, no
// trimming), as a running server's heap does: otherwise whether a load pays
// page faults depends on glibc's adaptive thresholds, that is on what ran
// before it, and the same load measured twice in one run differed by 2x.
//
// Also LevelSystem::LoadResource on the 100,000-level file (through the
// reference kernel's resource path) against LoadFromFile of the same file:
// what the level table adds to loading the file.
//
// Names: Ini/Load/<Ours|Inih|SimpleIni>/<items>,
//        Ini/LevelTable/<LoadResource|LoadFromFile>/100000.
#include <benchmark/benchmark.h>

#include <ini.h>
#include <SimpleIni.h>

#include <malloc.h>

#include <memory>
#include <string>

#include "Utility/IniFile.h"
#include "bench/support/BenchFiles.h"
#include "level/LevelSystem.h"
#include "refhost/lib/Kernel.h"
#include "tests/support/TempDir.h"

namespace {

const bool g_heapKeepsMemory = [] {
    mallopt(M_MMAP_MAX, 0);
    mallopt(M_TRIM_THRESHOLD, -1);  // as unsigned: never trim
    return true;
}();

const testsupport::TempDir& Files() {
    static const testsupport::TempDir dir;
    return dir;
}

std::string LevelFile(int items) {
    static std::string paths[3];
    const int slot = items == 1000 ? 0 : items == 100000 ? 1 : 2;
    if (paths[slot].empty())
        paths[slot] = Files().Write("Levels" + std::to_string(items) + ".ini", bench::LevelFileText(items));
    return paths[slot];
}

void LoadOurs(benchmark::State& state) {
    const std::string path = LevelFile(static_cast<int>(state.range(0)));
    {
        CIniFile check(path.c_str());
        if (!check.LoadFromFile() || check.GetTotalItemCount() != static_cast<size_t>(state.range(0)) + 1)
            state.SkipWithError("CIniFile did not load every item");
    }
    for (auto _ : state) {
        CIniFile ini(path.c_str());
        benchmark::DoNotOptimize(ini.LoadFromFile());
    }
}

int IgnoreItem(void*, const char*, const char*, const char*) { return 1; }

void LoadInih(benchmark::State& state) {
    const std::string path = LevelFile(static_cast<int>(state.range(0)));
    if (ini_parse(path.c_str(), IgnoreItem, nullptr) != 0) state.SkipWithError("ini_parse failed");
    for (auto _ : state) benchmark::DoNotOptimize(ini_parse(path.c_str(), IgnoreItem, nullptr));
}

void LoadSimpleIni(benchmark::State& state) {
    const std::string path = LevelFile(static_cast<int>(state.range(0)));
    {
        CSimpleIniA check;
        if (check.LoadFile(path.c_str()) < 0 ||
            check.GetSectionSize("PlayerLevelUpgradeExp") != static_cast<int>(state.range(0)))
            state.SkipWithError("SimpleIni did not load every item");
    }
    for (auto _ : state) {
        CSimpleIniA ini;
        benchmark::DoNotOptimize(ini.LoadFile(path.c_str()));
    }
}

// The level table of 100,000 levels, loaded from "Rule\LevelDefine.ini".
void LevelTableLoadResource(benchmark::State& state) {
    const int levels = static_cast<int>(state.range(0));
    testsupport::TempDir resources;
    resources.Write("Rule/LevelDefine.ini", bench::LevelFileText(levels));
    refhost::Kernel kernel(resources.Path());
    kernel.GetTranscript().SetEnabled(false);
    auto module = std::make_unique<LevelSystem>();
    module->LoadResource(&kernel);
    if (module->GetMaxLevel() != levels || module->LevelTable().size() != static_cast<size_t>(levels) + 1)
        state.SkipWithError("LoadResource did not build the whole table");
    for (auto _ : state) benchmark::DoNotOptimize(module->LoadResource(&kernel));
}

void LevelTableLoadFromFile(benchmark::State& state) {
    const int levels = static_cast<int>(state.range(0));
    testsupport::TempDir resources;
    const std::string path = resources.Write("Rule/LevelDefine.ini", bench::LevelFileText(levels));
    for (auto _ : state) {
        CIniFile ini(path.c_str());
        benchmark::DoNotOptimize(ini.LoadFromFile());
    }
}

void Sizes(benchmark::internal::Benchmark* b) {
    b->Arg(1000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMicrosecond);
}

BENCHMARK(LoadOurs)->Name("Ini/Load/Ours")->Apply(Sizes);
BENCHMARK(LoadInih)->Name("Ini/Load/Inih")->Apply(Sizes);
BENCHMARK(LoadSimpleIni)->Name("Ini/Load/SimpleIni")->Apply(Sizes);
BENCHMARK(LevelTableLoadResource)->Name("Ini/LevelTable/LoadResource")->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(LevelTableLoadFromFile)->Name("Ini/LevelTable/LoadFromFile")->Arg(100000)->Unit(benchmark::kMicrosecond);

}  // namespace
