// levelhost impact: two curves lined up as the module answers them, the
// hours of a pace file on both, the players of a dump run through the module
// on the new curve, the players file's reader, and the command.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <optional>
#include <string>
#include <vector>

#include "designer/impact/Impact.h"
#include "designer/impact/PlayersFile.h"
#include "platform/CodePage.h"
#include "tests/support/RunLevelhost.h"
#include "tests/support/ResourcesWith.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestPaths.h"

namespace {

using refhost::PlayerFate;
using testsupport::TempDir;

// The old curve's running totals are 100, 500, 650, 1150 and 1750 for levels 2 to 6; the new
// curve's are 100, 300 and 450 for levels 2 to 4, the figures the first test and the command test
// expect.
constexpr const char* kOld =
    "[PlayerLevelDefine]\nMaxLevel=6\n[PlayerLevelUpgradeExp]\n2=100\n3=400\n4=150\n5=500\n6=600\n";
// Level 3 costs half, levels 5 and 6 are gone.
constexpr const char* kNew =
    "[PlayerLevelDefine]\nMaxLevel=4\n[PlayerLevelUpgradeExp]\n2=100\n3=200\n4=150\n";

// Dumped as a live server on the old curve would: nobody holds enough for
// the old cost of the next level.
constexpr const char* kPlayers =
    "{\"id\":\"rises\",\"level\":2,\"exp\":250}\n"
    "{\"id\":\"jumps\",\"level\":2,\"exp\":390}\n"
    "{\"id\":\"waits\",\"level\":2,\"exp\":100}\n"
    "{\"id\":\"above\",\"level\":5,\"exp\":300}\n"
    "{\"id\":\"top\",\"level\":6,\"exp\":0}\n"
    "{\"level\":4,\"exp\":120}\n"  // at the new top, without an id
    "{\"level\":3}\n"
    "{\"id\":\"owes\",\"level\":2,\"exp\":-50}\n"  // a negative saved experience
    "{\"id\":\"full\",\"level\":4,\"exp\":2147483647}\n";  // at the new top, experience at its limit

// Builds an "old/" and a "new/" resource folder under one temporary directory. Each is the bundled
// resources with Rule/LevelDefine.ini replaced, so the two sides differ only in their level curve.
struct Folders {
    TempDir dir;
    Folders(const std::string& before, const std::string& after) {
        // The first letter of the side picks the text: "old/" gets before, "new/" gets after.
        for (const char* side : {"old/", "new/"})
            testsupport::ResourcesWith(dir, testsupport::BundledResources(),
                                       {{"Rule/LevelDefine.ini", side[0] == 'o' ? before : after}}, side);
    }
    std::string Old() const { return dir.Path() + "old/"; }
    std::string New() const { return dir.Path() + "new/"; }
    // Loads a curve through the module library. EXPECT_EQ rather than ASSERT_EQ is used because
    // the helper returns a value; on failure the test goes on with whatever the curve holds.
    refhost::LevelCurve Curve(const std::string& resources) const {
        refhost::LevelCurve curve;
        std::string error;
        EXPECT_EQ(refhost::LoadLevelCurve(testpaths::kModuleLibrary, resources, curve, error),
                  refhost::CurveLoad::Loaded)
            << error;
        return curve;
    }
    // Writes a pace plan of 100 experience an hour from level 1 up and simulates it on the given
    // folder. The hours in the level rows are therefore the running total divided by 100, e.g. old
    // level 3: 500 / 100 = 5.0.
    refhost::PaceResult Pace(const std::string& resources) const {
        refhost::PacePlan plan;
        std::string error;
        EXPECT_TRUE(refhost::LoadPaceFile(
            dir.Write("Pace.ini", "[Levels 1+]\nExpPerHour=100\nNpcShare=100\nNpcGrant=10\n"), plan, error));
        refhost::PaceResult result;
        EXPECT_TRUE(refhost::SimulatePace(testpaths::kModuleLibrary, resources, plan, result, error)) << error;
        return result;
    }
};

// Compares the two curves with both pace results, checking every per-level field and two rows of
// the formatted table.
TEST(Impact, LevelsCostsTotalsHoursAndReachability) {
    const Folders folders(kOld, kNew);
    const refhost::PaceResult oldPace = folders.Pace(folders.Old()), newPace = folders.Pace(folders.New());
    const refhost::LevelImpact impact =
        refhost::CompareCurves(folders.Curve(folders.Old()), folders.Curve(folders.New()), &oldPace, &newPace);
    EXPECT_EQ(impact.oldMaxLevel, 6);
    EXPECT_EQ(impact.newMaxLevel, 4);
    // The rows run from level 2 up to the larger of the two MaxLevels, here the old 6.
    ASSERT_EQ(impact.levels.size(), 5u);  // levels 2..6
    // Expected values for levels 2 to 6 in order. For levels missing from the new curve, newCost,
    // newTotal and newHours are never compared.
    const struct {
        bool present;
        int32_t oldCost, newCost;
        int64_t oldTotal, newTotal;
        double oldHours, newHours;  // 100 an hour
        bool reachable;
    } rows[] = {
        {true, 100, 100, 100, 100, 1.0, 1.0, true},
        {true, 400, 200, 500, 300, 5.0, 3.0, true},
        {true, 150, 150, 650, 450, 6.5, 4.5, true},
        {false, 500, 0, 1150, 0, 11.5, -1.0, false},
        {false, 600, 0, 1750, 0, 17.5, -1.0, false},
    };
    for (size_t i = 0; i < impact.levels.size(); ++i) {
        const auto& got = impact.levels[i];
        const auto& want = rows[i];
        const std::string level = "level " + std::to_string(got.level);
        EXPECT_EQ(got.level, static_cast<int32_t>(i + 2));
        // The old curve defines every level up to its MaxLevel, so each old entry must be present
        // and reachable.
        EXPECT_TRUE(got.before.present && got.before.reachable) << level;
        EXPECT_EQ(got.after.present, want.present) << level;
        EXPECT_EQ(got.after.reachable, want.reachable) << level;
        EXPECT_EQ(got.before.cost, want.oldCost) << level;
        EXPECT_EQ(got.before.total, want.oldTotal) << level;
        EXPECT_DOUBLE_EQ(got.before.hours, want.oldHours) << level;
        // An absent new level carries no cost, total or hours worth checking.
        if (!want.present) continue;
        EXPECT_EQ(got.after.cost, want.newCost) << level;
        EXPECT_EQ(got.after.total, want.newTotal) << level;
        EXPECT_DOUBLE_EQ(got.after.hours, want.newHours) << level;
    }
    const std::string table = refhost::FormatImpact(impact);
    // Level 3 row: the cost changes by 200 - 400 = -200, the total by 300 - 500 = -200, and the
    // hours by 3.00 - 5.00 = -2.00.
    EXPECT_NE(table.find("      3         400         200       -200          -200       5.00       3.00      -2.00\n"),
              std::string::npos)
        << table;
    // A level above the new MaxLevel shows dashes in every new column and names the reason.
    EXPECT_NE(table.find("      5         500           -          -             -      11.50          -          -"
                         "   unreachable now: above the new MaxLevel\n"),
              std::string::npos)
        << table;
}

// Against a huge MaxLevel most levels are unreachable in both curves; the
// table names such a run in one row instead of one row per level.
TEST(Impact, LevelsWhoseRowsReadAlikeShareOneRow) {
    // Both curves define only levels 2 and 50, so levels 3 to 49 cost 0. Nothing past level 2 can
    // be reached on either side. Level 50 gets its own row because its cost of 7 differs from the
    // run's 0. Unreachable rows show "-" as the total change.
    const Folders folders("[PlayerLevelDefine]\nMaxLevel=50\n[PlayerLevelUpgradeExp]\n2=100\n50=7\n",
                          "[PlayerLevelDefine]\nMaxLevel=50\n[PlayerLevelUpgradeExp]\n2=50\n50=7\n");
    const std::string table =
        refhost::FormatImpact(refhost::CompareCurves(folders.Curve(folders.Old()), folders.Curve(folders.New())));
    EXPECT_EQ(table,
              "  level    old cost    new cost     change  total change\n"
              "      2         100          50        -50           -50\n"
              "  3..49           0           0          0             -   unreachable in both\n"
              "     50           7           7          0             -   unreachable in both\n");
}

// Drops level 3 from an otherwise complete curve so that the levels above it are unreachable even
// where their costs are unchanged.
TEST(Impact, AHoleInTheNewCurveStopsPlayersBelowIt) {
    // Level 3 loses its entry: level 3 and everything above is out of reach.
    const Folders folders(kOld, "[PlayerLevelDefine]\nMaxLevel=6\n[PlayerLevelUpgradeExp]\n2=100\n4=150\n5=500\n6=600\n");
    const refhost::LevelImpact impact =
        refhost::CompareCurves(folders.Curve(folders.Old()), folders.Curve(folders.New()));
    const std::string table = refhost::FormatImpact(impact);
    // Level 4 costs 150 on both sides but is unreachable now, because the new curve has no entry
    // for level 3.
    EXPECT_NE(table.find("      4         150         150          0             -   unreachable now: the new curve "
                         "stops below it\n"),
              std::string::npos)
        << table;
    refhost::PlayersImpact players;
    std::string error;
    // One grant adds 1 experience. p goes to 301 at level 2 and cannot rise into the missing level
    // 3, so it is Stopped. q goes to 51 at level 1, below level 2's cost of 100, so it is
    // Unaffected.
    ASSERT_TRUE(refhost::RunPlayersOnModule(testpaths::kModuleLibrary, folders.New(),
                                            {{"p", 2, 300, 1}, {"q", 1, 50, 2}}, players, error))
        << error;
    EXPECT_EQ(players.outcomes[0].fate, PlayerFate::Stopped);
    EXPECT_EQ(players.outcomes[0].expAfter, 301);
    EXPECT_EQ(players.outcomes[1].fate, PlayerFate::Unaffected);
}

TEST(Impact, PlayersOfADumpAreCountedAndToldWhatTheModuleDoes) {
    const Folders folders(kOld, kNew);
    refhost::PlayersFile file;
    std::string error;
    ASSERT_TRUE(refhost::ReadPlayersFile(folders.dir.Write("players.jsonl", kPlayers), file, error));
    ASSERT_EQ(file.players.size(), 8u);
    ASSERT_EQ(file.badLines.size(), 1u);
    // A bad line is reported as the file path, a colon, the one-based line number, and the
    // parser's message.
    EXPECT_EQ(file.badLines[0], folders.dir.Path() + "players.jsonl:7: \"exp\" is missing");

    refhost::PlayersImpact impact;
    ASSERT_TRUE(refhost::RunPlayersOnModule(testpaths::kModuleLibrary, folders.New(), file.players, impact, error))
        << error;
    // The module answers with the MaxLevel of the new folder's curve.
    EXPECT_EQ(impact.maxLevel, 4);
    // One entry per read player, in file order. Each outcome is the state after a single grant of
    // 1 experience on the new curve.
    const struct {
        PlayerFate fate;
        bool jumps, above;
        int32_t levelAfter, expAfter;
    } expected[] = {
        {PlayerFate::Rises, false, false, 3, 51},      // 251 - 200
        {PlayerFate::Rises, true, false, 4, 41},       // 391 - 200 - 150, kept at the top
        {PlayerFate::Unaffected, false, false, 2, 101},
        {PlayerFate::Discarded, false, true, 5, 0},
        {PlayerFate::Discarded, false, true, 6, 0},
        {PlayerFate::Discarded, false, false, 4, 0},
        {PlayerFate::Unaffected, false, false, 2, 0},  // the module lifts it to 0
        // The grant is cut to nothing at the limit, so nothing is thrown away.
        {PlayerFate::Unaffected, false, false, 4, 2147483647},
    };
    // The bad line yields no outcome, so there are eight outcomes, matching the eight players
    // read.
    ASSERT_EQ(impact.outcomes.size(), std::size(expected));
    for (size_t i = 0; i < impact.outcomes.size(); ++i) {
        const auto& got = impact.outcomes[i];
        EXPECT_EQ(got.fate, expected[i].fate) << got.player.id;
        // Jumps() is expected true only for the player that climbs two levels in one grant.
        EXPECT_EQ(got.Jumps(), expected[i].jumps) << got.player.id;
        EXPECT_EQ(got.aboveMax, expected[i].above) << got.player.id;
        EXPECT_EQ(got.levelAfter, expected[i].levelAfter) << got.player.id;
        EXPECT_EQ(got.expAfter, expected[i].expAfter) << got.player.id;
    }
    // The report is built from the outcomes together with the file, so it can show the
    // skipped-line count and the line numbers of players without an id.
    const std::string report = refhost::FormatPlayersImpact(impact, file);
    // Counts of one read in the singular; a player without an id is named by its line.
    // Every player is in one count: 2 + 2 + 1 + 0 + 3 = 8.
    for (const char* line : {"players: 8 read, 1 line skipped\n", "  2 rise at their next grant\n",
                             "  1 of them has experience for more than one level\n",
                             "  2 are above the new MaxLevel 4\n",
                             "  1 at the top loses their experience at the next grant\n",
                             "  0 stay where the new curve stops them\n",
                             "  3 are unaffected\n",
                             "player on line 6: level 4, experience 120: stays at the top level 4; the next "
                             "grant throws its experience away (PlayerExp 0)\n",
                             "player rises (line 1): level 2, experience 250: rises to level 3 at the next "
                             "grant (1 level), keeps 51 experience, the next level costs 150\n",
                             "player jumps (line 2): level 2, experience 390: rises to level 4 at the next "
                             "grant (2 levels), keeps 41 experience\n",
                             "player above (line 4): level 5, experience 300: stays at level 5 above MaxLevel 4; "
                             "the next grant throws its experience away (PlayerExp 0)\n"}) {
        EXPECT_NE(report.find(line), std::string::npos) << line << "\n" << report;
    }
    // Unaffected players get no line of their own in the report.
    EXPECT_EQ(report.find("player waits"), std::string::npos) << report;
    EXPECT_EQ(report.find("player owes"), std::string::npos) << report;
}

// The three leading bytes are a UTF-8 byte order mark; the first record must still parse and keep
// its id.
TEST(Impact, PlayersFileSavedWithAByteOrderMarkReadsItsFirstLine) {
    // Windows tools often write UTF-8 text with a byte order mark in front.
    TempDir dir;
    refhost::PlayersFile file;
    std::string error;
    ASSERT_TRUE(refhost::ReadPlayersFile(
        dir.Write("players.jsonl", "\xEF\xBB\xBF{\"id\":\"first\",\"level\":2,\"exp\":5}\n"), file, error));
    // gtest evaluates the streamed message only when the check fails, so badLines[0] is read only
    // when the list is not empty.
    EXPECT_TRUE(file.badLines.empty()) << file.badLines[0];
    ASSERT_EQ(file.players.size(), 1u);
    EXPECT_EQ(file.players[0].id, "first");
}

// Feeds single lines to the line parser and checks either the exact error text or the three fields
// read.
TEST(Impact, PlayersFileLines) {
    // The parser's own words for a line that is not JSON.
    const std::string kNotJson =
        "the line is not JSON: The JSON document has an improper structure: missing or superfluous commas, "
        "braces, missing keys, etc.";
    // An empty error means the line must parse. For failing cases, id, level and exp are unused.
    const struct {
        std::string line;
        std::optional<std::string> error;  // none: read
        const char* id;
        int32_t level, exp;
    } cases[] = {
        {"{\"id\":\"a\",\"level\":3,\"exp\":-5}", std::nullopt, "a", 3, -5},
        {" { \"exp\" : 2147483647 , \"level\" : -2147483648 , \"id\" : 42 } \r", std::nullopt, "42", -2147483648, 2147483647},
        {"{\"id\":\"\\u00e9\\ud83d\\ude00\\\"\",\"level\":1,\"exp\":0}", std::nullopt, "\xc3\xa9\xf0\x9f\x98\x80\"", 1, 0},
        {"{\"level\":1,\"exp\":0,\"guild\":{\"tags\":[1,{\"x\":null},true]},\"n\":1.5e3}", std::nullopt, "", 1, 0},
        {"{\"level\":1.0,\"exp\":0}", "\"level\" is not a 32-bit integer", nullptr, 0, 0},
        {"{\"level\":2147483648,\"exp\":0}", "\"level\" is not a 32-bit integer", nullptr, 0, 0},
        {"{\"level\":\"3\",\"exp\":0}", "\"level\" is not a 32-bit integer", nullptr, 0, 0},
        {"{\"level\":3,\"level\":4,\"exp\":0}", "\"level\" is given twice", nullptr, 0, 0},
        {"{\"level\":3}", "\"exp\" is missing", nullptr, 0, 0},
        {"{\"level\":3,\"exp\":1,\"id\":[1]}", "\"id\" is not a string or a number", nullptr, 0, 0},
        {"[1,2]", "the line is not a JSON object", nullptr, 0, 0},
        {"{\"level\":3,\"exp\":1} x", kNotJson, nullptr, 0, 0},
        {"{\"level\":3,\"exp\":1", kNotJson, nullptr, 0, 0},
        {"{\"level\" 3}", kNotJson, nullptr, 0, 0},
        {"{\"id\":\"\\ud800\",\"level\":3,\"exp\":1}", "the line is not JSON: Problem while parsing a string", nullptr, 0, 0},
        {"{\"x\":" + std::string(100, '[') + std::string(100, ']') + ",\"level\":1,\"exp\":1}",
         "the line nests deeper than 64 levels", nullptr, 0, 0},
        {"{\"x\":" + std::string(60, '[') + std::string(60, ']') + ",\"level\":1,\"exp\":1}", std::nullopt, "", 1, 1},
        {"{\"id\":1e3,\"level\":1,\"exp\":1}", std::nullopt, "1000", 1, 1},
        {"{\"level\":99999999999999999999999,\"exp\":0}", "the line is not JSON: Problem while parsing a number",
         nullptr, 0, 0},
        // Saved by a GBK tool: the id is read as GBK.
        {"{\"id\":\"\xD5\xC5\xC8\xFD\",\"level\":2,\"exp\":7}", std::nullopt, "\xE5\xBC\xA0\xE4\xB8\x89", 2, 7},
    };
    // The cases show these rules. Keys may come in any order with spaces around them. A numeric id
    // becomes its text, so 1e3 gives "1000". Unknown keys, however nested, are ignored. Level and
    // exp must be whole 32-bit integers. A repeated key is rejected. Nesting is allowed up to 64
    // levels: 60 arrays inside the object pass, 100 fail.
    for (const auto& c : cases) {
        refhost::DumpedPlayer player;
        std::string error;
        const bool read = refhost::ParsePlayerLine(c.line, player, error);
        // A line parses exactly when no error is expected for it.
        EXPECT_EQ(read, !c.error) << c.line << "\n" << error;
        if (c.error) {
            EXPECT_EQ(error, c.error) << c.line;
            continue;
        }
        EXPECT_EQ(player.id, c.id) << c.line;
        EXPECT_EQ(player.level, c.level) << c.line;
        EXPECT_EQ(player.exp, c.exp) << c.line;
    }
}

// Runs the built command on the shared folders and checks its output, its exit status, and every
// refused invocation.
TEST(Impact, CommandOutputAndExitStatuses) {
    const Folders folders(kOld, kNew);
    const std::string players = folders.dir.Write("players.jsonl", kPlayers);
    using testsupport::RunLevelhostArgs;
    const auto run = RunLevelhostArgs({"impact", folders.Old(), folders.New(), "--players", players});
    // A skipped players line makes the run end with status 1; the line is reported on stderr under
    // the "levelhost impact: " prefix.
    EXPECT_EQ(run.status, 1) << run.err;  // one line was skipped
    EXPECT_EQ(run.err, "levelhost impact: " + players + ":7: \"exp\" is missing\n");
    // The totals come from the running sums: 1750 reaches old level 6, 450 reaches new level 4.
    for (const char* text : {"MaxLevel: 6 -> 4\n", "experience from level 1 to the top: 1750 (to level 6) -> 450 "
                             "(to level 4)\n",
                             "levels 5..6 become unreachable\n", "  2 rise at their next grant\n"}) {
        EXPECT_NE(run.out.find(text), std::string::npos) << text << "\n" << run.out;
    }
    // With the folders swapped and no players file there is nothing to skip, so the status is 0
    // and the lost levels read as gained.
    const auto clean = RunLevelhostArgs({"impact", folders.New(), folders.Old()});
    EXPECT_EQ(clean.status, 0) << clean.err;
    EXPECT_NE(clean.out.find("levels 5..6 become reachable\n"), std::string::npos) << clean.out;

    TempDir empty;
    const std::string fifo = empty.Path() + "fifo";
    // A FIFO with no writer would block a plain open and read; the command must refuse it as a
    // non-regular file.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // Bad arguments and unreadable inputs end with status 2; a module that cannot be loaded ends
    // with status 1. CheckLevelhostFailure returns an empty string when the status and message
    // match.
    const testsupport::LevelhostFailure failures[] = {
        {{"impact", folders.Old()}, 2, "give the old and the new resource folder"},
        {{"impact", folders.Old(), folders.New(), "--bogus"}, 2, "unknown option --bogus"},
        {{"impact", folders.Old(), empty.Path()}, 2, "Rule/LevelDefine.ini"},
        {{"impact", folders.Old(), folders.New(), "--players", empty.Path()}, 2, "cannot read the players file"},
        {{"impact", folders.Old(), folders.New(), "--pace", empty.Path() + "x.ini"}, 2, "cannot read the pace file"},
        {{"impact", "--module", "/nonexistent/lib.so", folders.Old(), folders.New()}, 1, "cannot load module"},
        // Only regular files are read: a FIFO without a writer, an endless device.
        {{"impact", folders.Old(), folders.New(), "--players", fifo}, 2, "cannot read the players file"},
        {{"impact", folders.Old(), folders.New(), "--players", "/dev/zero"}, 2, "cannot read the players file"},
        {{"impact", folders.Old(), folders.New(), "--pace", fifo}, 2, "cannot read the pace file"},
        {{"impact", folders.Old(), folders.New(), "--pace", "/dev/zero"}, 2, "cannot read the pace file"},
    };
    for (const auto& failure : failures) EXPECT_EQ(testsupport::CheckLevelhostFailure(failure), "");
}

// A designer's text reaches no output raw: ids, keys, values and file
// names with terminal escapes are shown escaped, GBK text decoded, and every
// output (text and JSON) is UTF-8 without a control byte but the line ends.
TEST(Impact, DesignersTextIsShownDecodedAndEscapedEverywhere) {
    // Each text is planted in a players id, a pace value, and a folder name, then looked for in
    // the output of several commands.
    const struct {
        const char* name;
        std::string raw, inJson;  // in a file name or an INI file, in a JSON string
        std::string shown, json;  // in text output, in JSON output
    } texts[] = {
        {"escapes", "\x1B]0;owned\x07\x1B[31mred\xC2\x9B", "\\u001b]0;owned\\u0007\\u001b[31mred\\u009b",
         "\\x1B]0;owned\\x07\\x1B[31mred\\x9B", "\\u001b]0;owned\\u0007\\u001b[31mred"},
        {"GBK", "\xD5\xC5\xC8\xFD", "\xD5\xC5\xC8\xFD", "\xE5\xBC\xA0\xE4\xB8\x89", "\xE5\xBC\xA0\xE4\xB8\x89"},
    };
    // Output counts as clean only if it has no C0 control byte except newline and no DEL, and is
    // well-formed UTF-8.
    const auto clean = [](const std::string& output) {
        for (const char c : output)
            if ((static_cast<unsigned char>(c) < 0x20 && c != '\n') || c == 0x7F) return false;
        return platform::IsWellFormedUtf8(output.data(), output.size());
    };
    using testsupport::RunLevelhostArgs;
    for (const auto& text : texts) {
        const Folders folders(kOld, kNew);
        const std::string players =
            folders.dir.Write("players.jsonl", "{\"id\":\"" + text.inJson + "\",\"level\":5,\"exp\":1}\n");
        // A MaxHours value that is not a number makes the pace command quote the text in its
        // error.
        const std::string pace = folders.dir.Write("pace.ini", "[Pace]\nMaxHours=" + text.raw + "\n");
        const std::string named = folders.dir.Path() + text.raw + "/";
        // After the rename the new side exists only under named; every run below uses named, never
        // folders.New().
        ASSERT_EQ(std::rename(folders.New().c_str(), named.c_str()), 0);
        // The json expectation for escapes ends at "red", so whatever the JSON output puts after
        // it is not checked here.
        const struct {
            std::vector<std::string> args;
            std::string expected;  // in the output or the error
        } runs[] = {
            {{"impact", folders.Old(), named, "--players", players}, "player " + text.shown + " (line 1)"},
            {{"impact", folders.Old(), named}, "impact of " + folders.dir.Path() + text.shown + "/ on"},
            {{"pace", "--resources", folders.Old(), pace}, "\"" + text.shown + "\" is not a number"},
            {{"curve", "--resources", named}, "level curve: MaxLevel 4"},
            {{"curve", "--resources", named, "--json"}, "\"max_level\":4"},
            {{"check", "--resources", named}, folders.dir.Path() + text.shown + "/Rule/LevelDefine.ini"},
            {{"check", "--resources", named, "--json"}, folders.dir.Path() + text.json},
        };
        for (const auto& run : runs) {
            const auto got = RunLevelhostArgs(run.args);
            // Labels a failure with the text's name, the subcommand and its last argument.
            const std::string what = std::string(text.name) + ": " + run.args[0] + " " + run.args.back();
            // Both streams must be clean even when the command fails.
            EXPECT_TRUE(clean(got.out) && clean(got.err)) << what << "\n" << got.out << got.err;
            EXPECT_NE((got.out + got.err).find(run.expected), std::string::npos) << what << "\n" << got.out << got.err;
        }
    }
}

}  // namespace
