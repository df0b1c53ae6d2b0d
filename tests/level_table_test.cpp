// The level table: what a level definition file yields, what is reported
// when it is missing or unusable, and the upgrade-experience query.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "level/LevelSystem.h"
#include "refhost/lib/Kernel.h"
#include "tests/support/TempDir.h"

namespace {

using testsupport::TempDir;

// The first of the two echo lines for a missing file; the second is the path the loader composed.
constexpr const char* kMissingLine = "[Error]LevelSystem::LoadResource: No found file:";

// Keeps only Echo events, in order, so the loader's messages can be compared as a plain list.
std::vector<std::string> EchoTexts(refhost::Kernel& kernel) {
    std::vector<std::string> texts;
    for (const refhost::Event& event : kernel.GetTranscript().OfKind(refhost::EventKind::Echo))
        texts.push_back(event.text);
    return texts;
}

// The expected message for a refused MaxLevel carries the value the loader read, so 99999999999
// appears as 2147483647 and -99999999999 as -2147483648.
std::string Refused(const char* value) {
    return std::string("[Error]LevelSystem::LoadResource: MaxLevel ") + value +
           " refused, using 100";
}

// What the loader left behind, copied out before the folder and the kernel are destroyed.
struct Loaded {
    int32_t maxLevel;
    std::vector<uint32_t> table;
    std::vector<std::string> echoes;
};

// Loads `text` as the level definition file (no file when null).
Loaded LoadTable(const char* text) {
    // Each load gets its own temporary folder, so no file from an earlier case can be read.
    TempDir dir;
    if (text != nullptr) dir.Write("Rule/LevelDefine.ini", text);
    refhost::Kernel kernel(dir.Path());
    LevelSystem levels;
    // Loading answers true even when the file is missing or MaxLevel is refused; those cases only
    // echo a message.
    EXPECT_TRUE(levels.LoadResource(&kernel));
    return {levels.GetMaxLevel(), levels.LevelTable(), EchoTexts(kernel)};
}

// The table for the fallback MaxLevel 100 has one entry per level from 0 to 100, hence 101.
const std::vector<uint32_t> kHundredZeros(101, 0);

TEST(LevelTable, FileContentToTable) {
    struct Case {
        const char* text;
        int32_t maxLevel;
        std::vector<uint32_t> table;
        std::vector<std::string> echoes;
    };
    // The table has MaxLevel + 1 entries indexed by level, and entry 0 stays 0. MaxLevel=3 with
    // 2=100 and 3=250 gives {0, 0, 100, 250}. MaxLevel=0 gives {0} and drops both lines.
    // MaxLevel=-1 keeps -1 but leaves the table empty. A MaxLevel that is not a number reads as 0,
    // while a missing key falls back to 100.
    const Case cases[] = {
        {"[PlayerLevelDefine]\nMaxLevel=3\n[PlayerLevelUpgradeExp]\n2=100\n3=250\n", 3,
         {0, 0, 100, 250}, {}},
        {"[PlayerLevelDefine]\nMaxLevel=0\n[PlayerLevelUpgradeExp]\n0=5\n1=5\n", 0, {0}, {}},
        {"[PlayerLevelDefine]\nMaxLevel=-1\n[PlayerLevelUpgradeExp]\n0=5\n1=5\n", -1, {}, {}},
        // Levels 0, 4, -2 and a letter are dropped; the last line for a level
        // wins; "2abc" is level 2 and "12x" is 12; a negative value wraps.
        {"[PlayerLevelDefine]\nMaxLevel=3\n[PlayerLevelUpgradeExp]\n"
         "0=9\n4=9\n-2=9\na=9\n3=10\n2abc=12x\n1=-1\n3=20\n",
         3, {0, 0xFFFFFFFFu, 12, 20}, {}},
        // Only the exact spelling counts; a later header in other letters
        // merges into the first one, whose spelling decides.
        {"[PlayerLevelDefine]\nMaxLevel=3\n[playerlevelupgradeexp]\n2=100\n", 3, {0, 0, 0, 0}, {}},
        {"[PlayerLevelDefine]\nMaxLevel=3\n"
         "[PlayerLevelUpgradeExp]\n2=1\n[PLAYERLEVELUPGRADEEXP]\n3=2\n",
         3, {0, 0, 1, 2}, {}},
        {"[PlayerLevelDefine]\nMaxLevel=3\n"
         "[playerLevelUpgradeExp]\n2=1\n[PlayerLevelUpgradeExp]\n3=2\n",
         3, {0, 0, 0, 0}, {}},
        // The define section is looked up ignoring case; "MaxLevel" read the
        // reader's way.
        {"[playerleveldefine]\nmaxlevel=2\n[PlayerLevelUpgradeExp]\n2=7\n", 2, {0, 0, 7}, {}},
        {"[PlayerLevelDefine]\nMaxLevel=abc\n[PlayerLevelUpgradeExp]\n1=7\n", 0, {0}, {}},
        {"[PlayerLevelUpgradeExp]\n2=7\n", 100,
         [] { std::vector<uint32_t> t(101, 0); t[2] = 7; return t; }(), {}},
        {"[PlayerLevelDefine]\nMaxLevel=3\n", 3, {0, 0, 0, 0}, {}},
        // Table sizes that cannot be meant are refused as if the key were
        // missing: M = 100, the items still applied.
        {"[PlayerLevelDefine]\nMaxLevel=-2\n[PlayerLevelUpgradeExp]\n2=7\n100=9\n101=9\n", 100,
         [] { std::vector<uint32_t> t(101, 0); t[2] = 7; t[100] = 9; return t; }(), {Refused("-2")}},
        {"[PlayerLevelDefine]\nMaxLevel=10000001\n", 100, kHundredZeros, {Refused("10000001")}},
        {"[PlayerLevelDefine]\nMaxLevel=99999999999\n", 100, kHundredZeros,
         {Refused("2147483647")}},
        {"[PlayerLevelDefine]\nMaxLevel=-99999999999\n", 100, kHundredZeros,
         {Refused("-2147483648")}},
    };
    for (const Case& c : cases) {
        const Loaded loaded = LoadTable(c.text);
        // The file text is printed with each failure so that the failing case can be told apart.
        EXPECT_EQ(loaded.maxLevel, c.maxLevel) << "file:\n" << c.text;
        EXPECT_EQ(loaded.table, c.table) << "file:\n" << c.text;
        EXPECT_EQ(loaded.echoes, c.echoes) << "file:\n" << c.text;
    }
}

// 10000000 is the largest MaxLevel that is kept, since 10000001 is refused. Its table holds
// 10000001 entries, and the file's only line sets the entry of the top level.
TEST(LevelTable, LargestAcceptedMaxLevel) {
    const Loaded loaded =
        LoadTable("[PlayerLevelDefine]\nMaxLevel=10000000\n[PlayerLevelUpgradeExp]\n10000000=5\n");
    EXPECT_EQ(loaded.maxLevel, 10000000);
    ASSERT_EQ(loaded.table.size(), 10000001u);
    EXPECT_EQ(loaded.table.back(), 5u);
    EXPECT_TRUE(loaded.echoes.empty());
}

TEST(LevelTable, MissingFileIsReportedWithThePathAsComposed) {
    TempDir dir;
    refhost::Kernel kernel(dir.Path());
    LevelSystem levels;
    EXPECT_TRUE(levels.LoadResource(&kernel));
    // The file is written with a forward slash, but the echo shows the loader's own path, joined
    // with a backslash. The loader then falls back to MaxLevel 100 with every entry 0.
    const std::vector<std::string> expected = {kMissingLine, dir.Path() + "Rule\\LevelDefine.ini"};
    EXPECT_EQ(EchoTexts(kernel), expected);
    EXPECT_EQ(levels.GetMaxLevel(), 100);
    EXPECT_EQ(levels.LevelTable(), kHundredZeros);
}

TEST(LevelTable, LoadingAgainRebuildsFromScratch) {
    TempDir dir;
    const std::string file = "Rule/LevelDefine.ini";
    dir.Write(file, "[PlayerLevelDefine]\nMaxLevel=3\n[PlayerLevelUpgradeExp]\n2=100\n3=250\n");
    refhost::Kernel kernel(dir.Path());
    LevelSystem levels;
    levels.LoadResource(&kernel);
    // The second file drops level 3 and sets level 1, so the table must shrink to three entries
    // and keep no value from the first load.
    dir.Write(file, "[PlayerLevelDefine]\nMaxLevel=2\n[PlayerLevelUpgradeExp]\n1=4\n");
    levels.LoadResource(&kernel);
    EXPECT_EQ(levels.GetMaxLevel(), 2);
    EXPECT_EQ(levels.LevelTable(), (std::vector<uint32_t>{0, 4, 0}));
}

TEST(LevelTable, UpgradeExpIsTheNextLevelsEntryBelowTheTop) {
    // Before any load the table is empty: MaxLevel is 0 and every query answers 0.
    LevelSystem empty;
    EXPECT_EQ(empty.GetMaxLevel(), 0);
    EXPECT_EQ(empty.GetUpgradeExp(1), 0u) << "before loading";

    TempDir dir;
    dir.Write("Rule/LevelDefine.ini",
              "[PlayerLevelDefine]\nMaxLevel=3\n[PlayerLevelUpgradeExp]\n1=50\n2=100\n3=250\n");
    refhost::Kernel kernel(dir.Path());
    LevelSystem levels;
    levels.LoadResource(&kernel);
    struct Case {
        int32_t level;
        uint32_t expected;
    };
    // GetUpgradeExp(n) answers the entry of level n + 1 only for 1 <= n < MaxLevel: 1 gives 100
    // and 2 gives 250. Level 0 gives 0 although entry 1 is 50. MaxLevel, any level above it and
    // negatives also give 0.
    for (const Case& c : {Case{INT32_MIN, 0}, Case{-1, 0}, Case{0, 0}, Case{1, 100}, Case{2, 250},
                          Case{3, 0}, Case{4, 0}, Case{INT32_MAX, 0}}) {
        EXPECT_EQ(levels.GetUpgradeExp(c.level), c.expected) << "level " << c.level;
    }
}

}  // namespace
