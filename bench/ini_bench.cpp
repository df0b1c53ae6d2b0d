// INI reading: CIniFile against the strongest fair baselines and the floor.
//
// Loading (Ini/Load/<side>/<items>, level files of 1,000, 100,000 and
// 1,000,000 items; each iteration loads into a fresh reader and destroys it):
//   Ours       CIniFile::LoadFromFile
//   InihStore  inih's ini_parse with a handler that stores every item (the
//              same work as ours: sections with their keys and values kept)
//   SimpleIni  CSimpleIniA::LoadFile (keeps the file and a sorted index)
//   Floor      fopen + fread of the whole file + an SSE2 count of its line
//              feeds: reading the bytes and finding the lines, nothing kept
// Lookups (Ini/Lookup/<Ours|SimpleIni>/<First|Middle|Last|Missing>/<items>):
// ReadString / GetValue of one key of the upgrade section of an already
// loaded 1,000- or 100,000-item file (our index is built before timing).
// Load and look up (Ini/LoadLookup/<One|Each>/<items>): a load into a fresh
// reader, then one ReadString (the last key) or one of every key in file
// order, the index built by the first lookup included; against the load alone.
// Hostile names (Ini/Names/<Colliding|Ordinary>/65536): 65,536 sections
// whose 32-byte names are made of "af" and "ba" pairs (equal under the old
// h*5+c hash), against as many 32-byte names of digits.
// Memory (Ini/Memory/<file>): the growth of the peak resident size of a
// child process that loads the file, per byte of the file (counter
// "peak_per_byte"), for the 1,000,000-item level file, a file of
// 10,000,000 sections without items and one of 7,000,000 sections of one
// item each.
// Checking (Ini/Check/<file> and Ini/CheckCommand/<file> against
// Ini/Load/Ours/<file>, for the two sections files): `levelhost check`'s
// reading of the level file, and the whole command, against the reader's
// own load of the file.
//
// The sections-file and memory benchmarks take seconds each: they run
// 3 times whatever repetitions the command line asks for (once in the
// sanitizer build's smoke run).
//
// The files are written once at start and read from the page cache. The
// heap keeps the memory it was given (no mmap for large blocks, no
// trimming), as a running server's heap does: otherwise whether a load pays
// page faults depends on glibc's adaptive thresholds.
//
// Also LevelSystem::LoadResource on the 100,000-level file (through the
// reference kernel's resource path) against LoadFromFile of the same file,
// and a reload of the level table (zo_reload_level_table) of 1,000,000
// levels against the reader's load of the same file.
#include <benchmark/benchmark.h>

#include <emmintrin.h>
#include <ini.h>
#include <SimpleIni.h>

#include <malloc.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "Utility/IniFile.h"
#include "bench/support/BenchFiles.h"
#include "designer/check/DataCheck.h"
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

// 65,536 sections of 32-byte names, one item each. Colliding names spell
// the bits of their number with "af" (0) and "ba" (1).
std::string NamesFile(bool colliding) {
    std::string text;
    for (unsigned n = 0; n < 65536; ++n) {
        std::string name;
        if (colliding) {
            for (int bit = 15; bit >= 0; --bit) name += (n >> bit) & 1 ? "ba" : "af";
        } else {
            char digits[40];
            std::snprintf(digits, sizeof digits, "%032u", n * 2654435761u);
            name = digits;
        }
        text += "[" + name + "]\r\nk=1\r\n";
    }
    return Files().Write(colliding ? "Colliding.ini" : "Ordinary.ini", text);
}

// The sanitizer build runs every benchmark once as a smoke test: a tenth of
// the big files, and no lookups or reload of a million items, keep that run
// short.
#if defined(__SANITIZE_ADDRESS__)
constexpr int kSections = 1000000;
constexpr int kItemSections = 700000;
constexpr int kSlowRepetitions = 1;
constexpr int kLargestLookedUp = 100000;
constexpr int kReloadLevels = 100000;
#else
constexpr int kSections = 10000000;
constexpr int kItemSections = 7000000;
constexpr int kSlowRepetitions = 3;
constexpr int kLargestLookedUp = 1000000;
constexpr int kReloadLevels = 1000000;
#endif

// The two big level files, each in a resource folder of its own (with the
// schema, so `levelhost check` runs on it): kSections sections "[s<n>]"
// with no items (about 109 MB), and kItemSections sections of one item
// "k=1" each (about 112 MB; every section costs its records as well as
// its name).
struct BigFile {
    int sections;
    const char* lineFormat;
};
constexpr BigFile kEmptySections{kSections, "[s%08d]\r\n"};
constexpr BigFile kItemSectionsFile{kItemSections, "[s%07d]\r\nk=1\r\n"};

const testsupport::TempDir& BigFileFolder(const BigFile& file) {
    static const testsupport::TempDir empty, withItems;
    return &file == &kEmptySections ? empty : withItems;
}

const std::string& BigFilePath(const BigFile& file) {
    static std::string paths[2];
    std::string& path = paths[&file == &kEmptySections ? 0 : 1];
    if (path.empty()) {
        std::string text;
        text.reserve(static_cast<size_t>(file.sections) * 16);
        char line[32];
        for (int n = 0; n < file.sections; ++n) {
            const int length = std::snprintf(line, sizeof line, file.lineFormat, n);
            text.append(line, static_cast<size_t>(length));
        }
        const testsupport::TempDir& folder = BigFileFolder(file);
        folder.Write("Struct/LevelSystem.xml", testsupport::SourceFile("resources/Struct/LevelSystem.xml"));
        path = folder.Write("Rule/LevelDefine.ini", text);
    }
    return path;
}

const std::string& EmptySectionsPath() { return BigFilePath(kEmptySections); }
const std::string& ItemSectionsPath() { return BigFilePath(kItemSectionsFile); }
const std::string& Levels1MPath() {
    static const std::string path = LevelFile(1000000);
    return path;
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

void LoadSections(benchmark::State& state, const BigFile* file) {
    const std::string& path = BigFilePath(*file);
    for (auto _ : state) {
        CIniFile ini(path.c_str());
        if (!ini.LoadFromFile() || ini.GetSectionCount() != static_cast<size_t>(file->sections))
            state.SkipWithError("CIniFile did not load every section");
    }
}

// inih doing our work: every item kept, as strings in per-section vectors.
struct InihStore {
    struct Section {
        std::string name;
        std::vector<std::pair<std::string, std::string>> items;
    };
    std::vector<Section> sections;

    static int Handle(void* user, const char* section, const char* key, const char* value) {
        auto& sections = static_cast<InihStore*>(user)->sections;
        if (sections.empty() || sections.back().name != section) sections.push_back({section, {}});
        sections.back().items.emplace_back(key, value);
        return 1;
    }
};

void LoadInihStore(benchmark::State& state) {
    const std::string path = LevelFile(static_cast<int>(state.range(0)));
    {
        InihStore store;
        if (ini_parse(path.c_str(), InihStore::Handle, &store) != 0 ||
            store.sections.back().items.size() != static_cast<size_t>(state.range(0)))
            state.SkipWithError("inih did not store every item");
    }
    for (auto _ : state) {
        InihStore store;
        benchmark::DoNotOptimize(ini_parse(path.c_str(), InihStore::Handle, &store));
    }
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

void LoadFloor(benchmark::State& state) {
    const std::string path = LevelFile(static_cast<int>(state.range(0)));
    if (bench::ReadAndCountLines(path) != static_cast<size_t>(state.range(0)) + 5)
        state.SkipWithError("the floor did not count every line");
    for (auto _ : state) benchmark::DoNotOptimize(bench::ReadAndCountLines(path));
}

// The key of the upgrade section a lookup asks for.
std::string LookupKey(int64_t where, int64_t items) {
    switch (where) {
    case 0: return "1";
    case 1: return std::to_string(items / 2);
    case 2: return std::to_string(items);
    default: return "NotAKey";
    }
}

void LookupOurs(benchmark::State& state, int where) {
    CIniFile ini(LevelFile(static_cast<int>(state.range(0))).c_str());
    const std::string key = LookupKey(where, state.range(0));
    if (!ini.LoadFromFile() ||
        (ini.ReadString("PlayerLevelUpgradeExp", key.c_str()) == nullptr) != (where == 3))
        state.SkipWithError("CIniFile did not find what it should");
    for (auto _ : state) benchmark::DoNotOptimize(ini.ReadString("PlayerLevelUpgradeExp", key.c_str()));
}

// A load and then lookups, the index the first one builds included: one
// ReadString of the last key of the upgrade section (One), or one of every
// key of it in file order (Each).
void LoadAndLookUp(benchmark::State& state, bool each) {
    const int items = static_cast<int>(state.range(0));
    const std::string path = LevelFile(items);
    std::vector<std::string> keys;
    for (int key = each ? 1 : items; key <= items; ++key) keys.push_back(std::to_string(key));
    {
        CIniFile check(path.c_str());
        size_t found = 0;
        check.LoadFromFile();
        for (const std::string& key : keys) found += check.ReadString("PlayerLevelUpgradeExp", key.c_str()) != nullptr;
        if (found != keys.size()) state.SkipWithError("CIniFile did not find every key");
    }
    for (auto _ : state) {
        CIniFile ini(path.c_str());
        ini.LoadFromFile();
        for (const std::string& key : keys) benchmark::DoNotOptimize(ini.ReadString("PlayerLevelUpgradeExp", key.c_str()));
    }
}

void LookupSimpleIni(benchmark::State& state, int where) {
    CSimpleIniA ini;
    const std::string key = LookupKey(where, state.range(0));
    if (ini.LoadFile(LevelFile(static_cast<int>(state.range(0))).c_str()) < 0 ||
        (ini.GetValue("PlayerLevelUpgradeExp", key.c_str()) == nullptr) != (where == 3))
        state.SkipWithError("SimpleIni did not find what it should");
    for (auto _ : state) benchmark::DoNotOptimize(ini.GetValue("PlayerLevelUpgradeExp", key.c_str()));
}

void LoadNames(benchmark::State& state, bool colliding) {
    const std::string path = NamesFile(colliding);
    {
        CIniFile check(path.c_str());
        if (!check.LoadFromFile() || check.GetSectionCount() != 65536)
            state.SkipWithError("CIniFile did not load every section");
    }
    for (auto _ : state) {
        CIniFile ini(path.c_str());
        benchmark::DoNotOptimize(ini.LoadFromFile());
    }
}

// The memory probe: a fresh process (this program run again with
// INI_BENCH_PROBE naming a file) loads the file and prints how much its peak
// resident size grew, in KiB, before the benchmark library starts.
const bool g_probe = [] {
    const char* path = std::getenv("INI_BENCH_PROBE");
    if (path == nullptr) return false;
    rusage before{}, after{};
    getrusage(RUSAGE_SELF, &before);
    CIniFile ini(path);
    const bool loaded = ini.LoadFromFile();
    getrusage(RUSAGE_SELF, &after);
    std::printf("%ld\n", loaded ? after.ru_maxrss - before.ru_maxrss : -1L);
    std::fflush(stdout);
    std::_Exit(0);
}();

double FileSize(const std::string& path) {
    struct stat status;
    return stat(path.c_str(), &status) == 0 ? static_cast<double>(status.st_size) : 0;
}

// Peak resident growth of a fresh process loading the file, per file byte.
double PeakPerByte(const std::string& path) {
    const std::string command = "INI_BENCH_PROBE='" + path + "' /proc/" + std::to_string(getpid()) + "/exe";
    FILE* probe = popen(command.c_str(), "r");
    if (probe == nullptr) return 0;
    long grown = -1;
    if (std::fscanf(probe, "%ld", &grown) != 1) grown = -1;
    pclose(probe);
    return grown < 0 ? 0 : static_cast<double>(grown) * 1024.0 / FileSize(path);
}

void Memory(benchmark::State& state, const std::string& (*file)()) {
    const std::string& path = file();
    double perByte = 0;
    for (auto _ : state) perByte = PeakPerByte(path);
    if (perByte <= 0) state.SkipWithError("the probe did not load the file");
    state.counters["peak_per_byte"] = perByte;
}

// The level file check of `levelhost check` (every finding made and handed
// on, none kept): the reader's load of the same file is the baseline.
void CheckSections(benchmark::State& state, const BigFile* file) {
    const std::string& path = BigFilePath(*file);
    size_t findings = 0;
    const refhost::FindingSink count = [&findings](const refhost::DataFinding&) { ++findings; };
    for (auto _ : state) benchmark::DoNotOptimize(refhost::CheckLevelDefine(path, count).read);
    if (findings < static_cast<size_t>(file->sections)) state.SkipWithError("the check missed sections");
}

// The whole `levelhost check` on the same file (both data files, the module
// run on them, every finding printed to /dev/null).
void CheckCommand(benchmark::State& state, const BigFile* file) {
    BigFilePath(*file);
    FILE* sink = std::fopen("/dev/null", "w");
    for (auto _ : state)
        if (refhost::RunDataCheck(LEVELMODULE_LIBRARY_PATH, BigFileFolder(*file).Path(), false, sink) != refhost::kExitFailure)
            state.SkipWithError("the check did not report the sections");
    std::fclose(sink);
}

// A resource folder holding a level file of `levels` levels, and a level
// system that has loaded it once.
struct LoadedLevelTable {
    explicit LoadedLevelTable(int levels) : kernel((Written(resources, levels), resources.Path())) {
        kernel.GetTranscript().SetEnabled(false);
        module->LoadResource(&kernel);
    }
    static void Written(testsupport::TempDir& dir, int levels) {
        dir.Write("Rule/LevelDefine.ini", bench::LevelFileText(levels));
    }
    bool Whole(int levels) const { return module->LevelTable().size() == static_cast<size_t>(levels) + 1; }

    testsupport::TempDir resources;
    refhost::Kernel kernel;
    std::unique_ptr<LevelSystem> module = std::make_unique<LevelSystem>();
};

// The level table of 100,000 levels, loaded from "Rule\LevelDefine.ini".
void LevelTableLoadResource(benchmark::State& state) {
    const int levels = static_cast<int>(state.range(0));
    LoadedLevelTable table(levels);
    if (table.module->GetMaxLevel() != levels || !table.Whole(levels))
        state.SkipWithError("LoadResource did not build the whole table");
    for (auto _ : state) benchmark::DoNotOptimize(table.module->LoadResource(&table.kernel));
}

// zo_reload_level_table's work: the file read again into a new table that
// replaces the old one, on the calling thread.
void LevelTableReload(benchmark::State& state) {
    const int levels = static_cast<int>(state.range(0));
    LoadedLevelTable table(levels);
    if (!table.module->ReloadLevelTable(&table.kernel) || !table.Whole(levels))
        state.SkipWithError("the reload did not build the whole table");
    for (auto _ : state) benchmark::DoNotOptimize(table.module->ReloadLevelTable(&table.kernel));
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


const char* const kWhere[] = {"First", "Middle", "Last", "Missing"};

// Registered by hand, so that arguments that are not sizes stay out of the
// names ("Ini/Lookup/Ours/Last/100000").
const bool g_registered = [] {
    using benchmark::RegisterBenchmark;
    for (const char* side : {"Ours", "InihStore", "SimpleIni", "Floor"}) {
        const std::string name = std::string("Ini/Load/") + side;
        auto* load = name == "Ini/Load/Ours"        ? LoadOurs
                     : name == "Ini/Load/InihStore" ? LoadInihStore
                     : name == "Ini/Load/SimpleIni" ? LoadSimpleIni
                                                    : LoadFloor;
        RegisterBenchmark(name.c_str(), load)->Arg(1000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMicrosecond);
    }
    for (int where = 0; where < 4; ++where) {
        RegisterBenchmark((std::string("Ini/Lookup/Ours/") + kWhere[where]).c_str(), LookupOurs, where)
            ->Arg(1000)->Arg(100000);
        RegisterBenchmark((std::string("Ini/Lookup/SimpleIni/") + kWhere[where]).c_str(), LookupSimpleIni, where)
            ->Arg(1000)->Arg(100000);
    }
    for (const auto& [name, each] : {std::pair{"Ini/LoadLookup/One", false}, std::pair{"Ini/LoadLookup/Each", true}}) {
        auto* lookups = RegisterBenchmark(name, LoadAndLookUp, each)->Unit(benchmark::kMicrosecond);
        lookups->Arg(1000)->Arg(100000);
        if (kLargestLookedUp > 100000) lookups->Arg(kLargestLookedUp);
    }
    RegisterBenchmark("Ini/Names/Colliding/65536", LoadNames, true)->Unit(benchmark::kMillisecond);
    RegisterBenchmark("Ini/Names/Ordinary/65536", LoadNames, false)->Unit(benchmark::kMillisecond);
    for (const auto& [name, file] : {std::pair{"Sections10M", &kEmptySections}, std::pair{"ItemSections7M", &kItemSectionsFile}}) {
        const std::string suffix = std::string("/") + name;
        RegisterBenchmark(("Ini/Load/Ours" + suffix).c_str(), LoadSections, file)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(kSlowRepetitions);
        RegisterBenchmark(("Ini/Check" + suffix).c_str(), CheckSections, file)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(kSlowRepetitions);
        RegisterBenchmark(("Ini/CheckCommand" + suffix).c_str(), CheckCommand, file)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(kSlowRepetitions);
    }
    RegisterBenchmark("Ini/LevelTable/LoadResource", LevelTableLoadResource)->Arg(100000)->Unit(benchmark::kMicrosecond);
    RegisterBenchmark("Ini/LevelTable/Reload", LevelTableReload)->Arg(kReloadLevels)->Unit(benchmark::kMillisecond);
    RegisterBenchmark("Ini/LevelTable/LoadFromFile", LevelTableLoadFromFile)->Arg(100000)->Unit(benchmark::kMicrosecond);
    RegisterBenchmark("Ini/Memory/Levels1M", Memory, Levels1MPath)->Iterations(1)->Repetitions(kSlowRepetitions);
    RegisterBenchmark("Ini/Memory/Sections10M", Memory, EmptySectionsPath)->Iterations(1)->Repetitions(kSlowRepetitions);
    RegisterBenchmark("Ini/Memory/ItemSections7M", Memory, ItemSectionsPath)->Iterations(1)->Repetitions(kSlowRepetitions);
    return true;
}();

}  // namespace
