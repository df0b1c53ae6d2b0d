// `levelhost design` against `levelhost pace` on the same curve.
//
// Design/Command/<levels>: the whole command on a linear target of that
// many levels (a fifth of an hour each) and a pace of ten NPC kills an
// hour: the target and pace files read, the grants measured through the
// module, the costs walked, the level file written, the pace played on it
// (the verification), `check` run on the folder; output to /dev/null.
// Design/Pace/<levels>: `pace` alone on the curve the command wrote, which
// is the floor of the command (it plays the same run). Both go through the
// built module library; the folder holds the schema and no scripts, so a
// level-up runs no Lua.
//
// Design/Command/1000 against Design/Command/<the large size> shows the
// command stays linear in the levels.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "designer/design/DesignCommand.h"
#include "designer/shared/PaceFile.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestPaths.h"

namespace {

// The sanitizer build runs every benchmark once as a smoke test: a tenth of
// the levels keeps that run short.
#if defined(__SANITIZE_ADDRESS__)
constexpr int kManyLevels = 10000;
constexpr int kRepetitions = 1;
#else
constexpr int kManyLevels = 100000;
constexpr int kRepetitions = 3;
#endif

constexpr const char* kPace = "[Pace]\nMaxHours=1000000\n[Levels 1+]\nExpPerHour=1000\nNpcShare=100\nNpcGrant=100\n";

struct DesignFiles {
    testsupport::TempDir dir;
    refhost::DesignOptions options;

    explicit DesignFiles(int levels) {
        dir.Write("game/Struct/LevelSystem.xml",
                  testsupport::SourceFile("resources/Struct/LevelSystem.xml"));
        options.module = testpaths::kModuleLibrary;
        options.target = dir.Write("Target.ini", "[Design]\nMaxLevel=" + std::to_string(levels) +
                                                     "\nTotalHours=" + std::to_string(levels / 5) + "\n");
        options.pace = dir.Write("Pace.ini", kPace);
        options.out = dir.Path() + "game/";
        options.base = dir.Path() + "game/";
        options.force = true;
    }
    bool Run() const {
        FILE* sink = std::fopen("/dev/null", "w");
        const int status = refhost::RunDesign(options, sink, sink);
        std::fclose(sink);
        return status == 0;
    }
};

void DesignCommand(benchmark::State& state) {
    const DesignFiles files(static_cast<int>(state.range(0)));
    for (auto _ : state)
        if (!files.Run()) state.SkipWithError("design failed");
}

void PaceOnTheDesign(benchmark::State& state) {
    const DesignFiles files(static_cast<int>(state.range(0)));
    refhost::PacePlan plan;
    std::string error;
    if (!files.Run() || !refhost::LoadPaceFile(files.options.pace, plan, error)) {
        state.SkipWithError("no designed curve");
        return;
    }
    for (auto _ : state) {
        refhost::PaceResult result;
        if (!refhost::SimulatePace(files.options.module, files.options.out, plan, result, error) ||
            result.end != refhost::PaceEnd::Cap)
            state.SkipWithError("pace did not reach the top");
    }
}

// Seconds each: one iteration, three repetitions whatever the command line
// asks for (one in the smoke run).
const bool kRegistered = [] {
    benchmark::RegisterBenchmark("Design/Command", DesignCommand)
        ->Arg(1000)->Arg(kManyLevels)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(kRepetitions);
    benchmark::RegisterBenchmark("Design/Pace", PaceOnTheDesign)
        ->Arg(1000)->Arg(kManyLevels)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(kRepetitions);
    return true;
}();

}  // namespace
