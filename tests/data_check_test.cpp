// levelhost check: each problem of
// the broken data files reported on its line, the checker's level table
// against the module's, the bundled resources clean, and the exit statuses.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "Utility/IniFile.h"
#include "designer/check/DataCheck.h"
#include "level/LevelSystem.h"
#include "refhost/lib/Kernel.h"
#include "tests/support/RunLevelhost.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestPaths.h"

namespace {

using refhost::DataFinding;
using testsupport::TempDir;

// Joins the test-data root, "/check/" and the relative name, so "ini/bom.ini" becomes
// "<kTestData>/check/ini/bom.ini".
std::string CheckData(const std::string& relative) {
    return std::string(testpaths::kTestData) + "/check/" + relative;
}

using Expected = std::vector<std::pair<int, std::string>>;

// Reduces findings to (line, code) pairs and sorts them, so comparisons ignore the order the
// checker reports in but still count duplicates. Pairs sort by line, then by code text, so {2,
// "maxlevel-absurd"} comes before {2, "maxlevel-not-number"}.
Expected LinesAndCodes(const std::vector<DataFinding>& findings) {
    Expected got;
    for (const DataFinding& finding : findings) got.emplace_back(finding.line, finding.code);
    std::sort(got.begin(), got.end());
    return got;
}

// Builds the failure text, one indented "line code: message" row per finding; no findings give an
// empty string, which the bundled-resources test compares against.
std::string Describe(const std::vector<DataFinding>& findings) {
    std::string text;
    for (const DataFinding& f : findings)
        text += "  " + std::to_string(f.line) + " " + f.code + ": " + f.message + "\n";
    return text;
}

const struct {
    const char* file;
    Expected findings;
} kLevelDefineCases[] = {
    {"broken/Rule/LevelDefine.ini",
     {{2, "ignored-line"},        // before any section
      {4, "maxlevel-reads-as"},   // 12x
      {5, "maxlevel-repeated"},
      {6, "unknown-key"},         // MaxLevl
      {9, "level-missing"},       // level 4, after level 3's line
      {10, "ignored-line"},       // one character
      {11, "ignored-line"},       // no "="
      {12, "ignored-line"},       // nothing before "="
      {13, "ignored-line"},       // empty value
      {14, "ignored-line"},       // header without "]"
      {16, "level-not-number"},
      {17, "level-reads-as"},     // 5abc
      {18, "level-out-of-range"}, // 0
      {19, "level-out-of-range"}, // 13 > MaxLevel 12
      {20, "level-repeated"},     // line 21 wins
      {22, "value-reads-as"},
      {23, "value-not-number"},
      {24, "value-zero"},
      {25, "value-negative"},
      {26, "curve-falls"},        // 550 after 700
      {27, "header-case"},        // joins the exact section
      {29, "ignored-line"}}},     // []
    {"ini/bom.ini",
     {{0, "maxlevel-missing"}, {1, "bom-hides-header"}, {2, "ignored-line"}, {5, "level-missing"}}},
    {"ini/bom_comment.ini", {}},
    {"ini/headers.ini",
     {{0, "no-upgrade-section"},
      {1, "header-case"},
      {3, "header-case"},
      {5, "header-merged"},
      {7, "unknown-section"},
      {8, "unknown-section"}}},
    {"ini/maxlevel_refused.ini", {{2, "maxlevel-refused"}, {4, "level-missing"}}},  // M = 100
    {"ini/maxlevel_one.ini", {{2, "maxlevel-absurd"}, {4, "level-out-of-range"}}},
    {"ini/maxlevel_huge.ini", {{2, "maxlevel-absurd"}, {4, "level-missing"}}},
    {"ini/maxlevel_text.ini",
     {{2, "maxlevel-absurd"}, {2, "maxlevel-not-number"}, {4, "level-out-of-range"}}},
    {"ini/maxlevel_missing.ini", {{1, "maxlevel-missing"}, {3, "level-missing"}}},
    {"ini/no_sections.ini", {{0, "maxlevel-missing"}, {0, "no-upgrade-section"}}},
};

// Every fixture must be readable (check.read), and its findings must match the table exactly: a
// missing, extra or moved finding fails.
TEST(DataCheck, ReportsEachProblemOfTheLevelFileOnItsLine) {
    for (const auto& c : kLevelDefineCases) {
        // Called with only a path; the result carries read, findings, maxLevel and levels, and the
        // other tests use each of these.
        const refhost::LevelDefineCheck check = refhost::CheckLevelDefine(CheckData(c.file));
        EXPECT_TRUE(check.read) << c.file;
        EXPECT_EQ(LinesAndCodes(check.findings), c.findings) << c.file << "\n"
                                                             << Describe(check.findings);
    }
    // The reasons name what a designer has to know.
    const auto broken = refhost::CheckLevelDefine(CheckData("broken/Rule/LevelDefine.ini"));
    // Substrings that must each appear in some message of the broken file, checking the wording
    // beyond the codes.
    for (const char* text : {"level 6 is listed again at line 21; the last one wins",
                             "level \"5abc\" reads as level 5", "players stop at level 3",
                             "level 11 costs 550, less than level 7 (700 at line 22)"}) {
        // The test asks only that at least one finding contains the text; which finding contains
        // it does not matter.
        const bool found = std::any_of(broken.findings.begin(), broken.findings.end(),
                                       [&](const DataFinding& f) {
                                           return f.message.find(text) != std::string::npos;
                                       });
        EXPECT_TRUE(found) << text << "\n" << Describe(broken.findings);
    }
}

// A number the module reads otherwise than written: digits thrown away are
// an error, a rest without digits a warning; a misread MaxLevel is an error
// and the levels it drops are one finding; a repeated line is a warning when
// it repeats the value, an error when it changes it.
TEST(DataCheck, SeverityFollowsWhatTheMisreadingCosts) {
    const std::string head = "[PlayerLevelDefine]\nMaxLevel=3\n[PlayerLevelUpgradeExp]\n";
    // MaxLevel is written with a letter O, which is expected to read as 6.
    std::string sixty = "[PlayerLevelDefine]\nMaxLevel=6O\n[PlayerLevelUpgradeExp]\n";
    for (int level = 2; level <= 60; ++level) sixty += std::to_string(level) + "=" + std::to_string(level * 10) + "\n";
    using refhost::Severity;
    // One case per misreading: the file text, and the single finding expected with its code, line,
    // severity and a message substring.
    const struct {
        const char* name;
        std::string file;
        int line;
        const char* code;
        Severity severity;
        const char* text;
    } cases[] = {
        {"thousands separator", head + "2=1,120\n3=2000\n", 4, "value-digits-dropped", Severity::Error,
         "experience \"1,120\" for level 2 reads as 1: digits are thrown away"},
        {"exponent", head + "2=10\n3=1e4\n", 5, "value-digits-dropped", Severity::Error, "reads as 1:"},
        {"blank inside", head + "2=10\n3=12 000\n", 5, "value-digits-dropped", Severity::Error, "reads as 12:"},
        {"beyond 32 bits", head + "2=10\n3=99999999999\n", 5, "value-digits-dropped", Severity::Error,
         "reads as 2147483647:"},
        {"a rest without digits", head + "2=10\n3=400 ; cheap\n", 5, "value-reads-as", Severity::Warning,
         "reads as 400"},
        {"a level with digits dropped", head + "2=10\n3,0=20\n", 5, "level-digits-dropped", Severity::Error,
         "level \"3,0\" reads as level 3: digits are thrown away"},
        {"MaxLevel in hex", "[PlayerLevelDefine]\nMaxLevel=0x3C\n[PlayerLevelUpgradeExp]\n2=10\n", 2,
         "maxlevel-reads-as", Severity::Error, "MaxLevel \"0x3C\" reads as 0"},
        {"MaxLevel with a letter O", sixty, 2, "maxlevel-reads-as", Severity::Error, "reads as 6"},
        {"levels above a misread MaxLevel", sixty, 9, "level-out-of-range", Severity::Error,
         "levels 7..60 (lines 9..62) are above MaxLevel 6, which \"6O\" at line 2 reads as"},
        {"a line repeated", head + "2=10\n3=20\n3=20\n", 5, "level-duplicate", Severity::Warning,
         "level 3 is listed again at line 6 with the same value"},
        {"a level given another value", head + "2=10\n3=20\n3=30\n", 5, "level-repeated", Severity::Error,
         "level 3 is listed again at line 6;"},
        {"a NUL byte", head + "2=10\n3=2" + std::string(1, '\0') + "0\n", 5, "nul-bytes", Severity::Error,
         "the file holds NUL bytes"},
        {"MaxLevel repeated", "[PlayerLevelDefine]\nMaxLevel=2\nMaxLevel=2\n[PlayerLevelUpgradeExp]\n2=1\n", 3,
         "maxlevel-duplicate", Severity::Warning, "MaxLevel is set again to the same value"},
    };
    // Only findings with the case's code are checked; others in the same file are ignored, but
    // that code must occur exactly once.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh directory per case keeps one case's file from being read by the next.
        TempDir dir;
        dir.Write("Rule/LevelDefine.ini", c.file);
        // The relative name is appended straight to Path(), with no separator added here.
        const auto check = refhost::CheckLevelDefine(dir.Path() + "Rule/LevelDefine.ini");
        size_t found = 0;
        for (const DataFinding& f : check.findings) {
            if (f.code != c.code) continue;
            ++found;
            EXPECT_EQ(f.line, c.line);
            EXPECT_EQ(f.severity, c.severity);
            EXPECT_NE(f.message.find(c.text), std::string::npos) << f.message;
        }
        // A code that is reported twice, for example once per repeated line, fails here even if
        // each report looks right.
        EXPECT_EQ(found, 1u) << Describe(check.findings);
    }
}

// Findings reach the sink as they are made, in the order of their lines
// (the whole file's first), so `check` can print them without keeping them:
// the findings about the whole curve wait for their line.
TEST(DataCheck, HandsOnLevelFileFindingsInLineOrder) {
    for (const auto& c : kLevelDefineCases) {
        std::vector<int> lines;
        // The returned check is discarded; only what reached the sink is examined, and the count
        // must match the table's.
        refhost::CheckLevelDefine(CheckData(c.file),
                                  [&lines](const DataFinding& f) { lines.push_back(f.line); });
        EXPECT_TRUE(std::is_sorted(lines.begin(), lines.end())) << c.file;
        EXPECT_EQ(lines.size(), c.findings.size()) << c.file;
    }
}

// What the checker takes from each file is what the module's loader makes
// of it: the same MaxLevel and the same E[0..M]; and a reload on a live game
// refuses exactly the files the checker says it refuses.
TEST(DataCheck, ItsLevelTableIsTheModules) {
    // Each fixture is run through both the checker and the real LevelSystem loader, and the two
    // must agree.
    for (const auto& c : kLevelDefineCases) {
        const refhost::LevelDefineCheck check = refhost::CheckLevelDefine(CheckData(c.file));
        TempDir dir;
        // The bytes are copied under Rule/LevelDefine.ini in a temporary root, because the kernel
        // is given a root directory rather than the fixture's own path.
        dir.Write("Rule/LevelDefine.ini", TempDir::Read(CheckData(c.file)));
        refhost::Kernel kernel(dir.Path());
        LevelSystem module;
        module.LoadResource(&kernel);
        // ASSERT rather than EXPECT: a wrong MaxLevel would make the table comparison below
        // meaningless, so the test stops here.
        ASSERT_EQ(check.maxLevel, module.GetMaxLevel()) << c.file;
        // Starts from a zero table the size of the module's, then writes each level's cost at its
        // index. Levels the checker does not list stay 0, and at() throws if the checker reports a
        // level past the module's table.
        std::vector<uint32_t> expected(module.LevelTable().size(), 0);
        for (const auto& [level, cost] : check.levels) expected.at(level) = static_cast<uint32_t>(cost);
        EXPECT_EQ(expected, module.LevelTable()) << c.file;

        // Whether the checker predicts a refused reload is read from the message text, not from a
        // code.
        const bool saysRefused =
            std::any_of(check.findings.begin(), check.findings.end(), [](const DataFinding& f) {
                return f.message.find("a reload on a live game refuses it") != std::string::npos;
            });
        // ReloadLevelTable must succeed exactly when no finding says it will be refused, and fail
        // exactly when one does.
        EXPECT_EQ(module.ReloadLevelTable(&kernel), !saysRefused) << c.file << "\n"
                                                                  << Describe(check.findings);
    }
}

// The same over a few hundred random level files built from the fragments
// that matter to the table: header spellings, MaxLevel and numbers written
// every way the reader reads otherwise than written.
TEST(DataCheck, ItsLevelTableIsTheModulesOnRandomFiles) {
    // Header spellings: exact, different case, padded with blanks, and an unrelated section.
    const std::vector<std::string> headers = {
        "[PlayerLevelDefine]", "[playerleveldefine]", "[PlayerLevelUpgradeExp]",
        "[playerLevelUpgradeExp]", "[PLAYERLEVELUPGRADEEXP]", "[ PlayerLevelUpgradeExp ]", "[Other]"};
    // Numbers in forms read otherwise than written: leading zero or sign, trailing letters, a
    // letter O, hex, separators, exponent, a blank inside, a leading blank, and values past 32
    // bits.
    const std::vector<std::string> numbers = {"3", "5", "05", "+4", "-1", "0", "5x", "O6", "0x3C", "1,120",
                                              "1e4", "12 000", "abc", "99999999999", " 7", "2147483648"};
    // Lines that are not key=value: comments, a lone character, a missing key or value, a UTF-8
    // byte order mark, and an empty line.
    const std::vector<std::string> others = {"; comment", "// comment", "x", "=5", "5=", "\xEF\xBB\xBF", ""};
    // A fixed seed makes std::mt19937 yield the same 300 files on every run, so a failure can be
    // reproduced; the failing text is printed by the assertions.
    std::mt19937 random(20261213);
    // Picks an element by taking the generator's output modulo the list size.
    const auto pick = [&random](const std::vector<std::string>& from) { return from[random() % from.size()]; };
    TempDir dir;
    // All files are written to the same path in one directory, each overwriting the last.
    for (int file = 0; file < 300; ++file) {
        std::string text;
        // Between 0 and 15 lines; 0 yields an empty file, which must also agree.
        for (int line = static_cast<int>(random() % 16); line > 0; --line) {
            // Headers, MaxLevel lines and other lines each get one case in five; the default takes
            // the remaining two, giving level=cost lines with both sides drawn from the numbers.
            switch (random() % 5) {
            case 0: text += pick(headers); break;
            case 1: text += (random() % 2 ? "MaxLevel=" : "maxlevel=") + pick(numbers); break;
            case 2: text += pick(others); break;
            default: text += pick(numbers) + "=" + pick(numbers);
            }
            // About one line in four ends in CRLF, so a single file can mix line endings.
            text += random() % 4 ? "\n" : "\r\n";
        }
        const std::string path = dir.Write("Rule/LevelDefine.ini", text);
        const refhost::LevelDefineCheck check = refhost::CheckLevelDefine(path);
        refhost::Kernel kernel(dir.Path());
        LevelSystem module;
        module.LoadResource(&kernel);
        ASSERT_EQ(check.maxLevel, module.GetMaxLevel()) << text;
        std::vector<uint32_t> expected(module.LevelTable().size(), 0);
        for (const auto& [level, cost] : check.levels) expected.at(level) = static_cast<uint32_t>(cost);
        ASSERT_EQ(expected, module.LevelTable()) << text;
    }
}

TEST(DataCheck, ReportsEachProblemOfTheSchemaOnItsLine) {
    Expected noObject = {{0, "no-object"}};
    noObject.insert(noObject.end(), 9, {0, "required-missing"});
    const struct {
        const char* file;
        Expected findings;
    } cases[] = {
        {"broken/Struct/LevelSystem.xml",
         {{0, "required-missing"},  // AddExpMulActivity (line 10 spells it otherwise)
          {0, "required-missing"},  // CanAddExp (its element is misspelled)
          {5, "required-type"},     // PlayerExp as float
          {7, "required-type"},     // ExpDiscountValue as "double"
          {7, "unknown-type"},
          {9, "no-type"},
          {9, "required-type"},
          {12, "name-repeated"},
          {13, "missing-id"},
          {14, "element-ignored"},  // <Propery>
          {17, "record-skipped"},   // no Cols
          {18, "record-skipped"},   // MaxRows not a number
          {21, "column-beyond-cols"},
          {22, "column-beyond-cols"},
          {22, "unknown-type"},
          {24, "name-repeated"},    // a record named like a property
          {26, "element-ignored"}}},  // a second <BaseProperties>
        {"xml/malformed.xml", {{5, "xml-parse-error"}}},  // the end tag that does not match
        {"xml/no_object.xml", noObject},
        {"xml/too_deep.xml", {{0, "xml-too-deep"}}},  // refused before the parser recurses
    };
    for (const auto& c : cases) {
        // Same pattern as the level file: the file must be read, and its sorted (line, code) pairs
        // must match exactly.
        const refhost::SchemaCheck check = refhost::CheckLevelSchema(CheckData(c.file));
        EXPECT_TRUE(check.read) << c.file;
        EXPECT_EQ(LinesAndCodes(check.findings), c.findings) << c.file << "\n"
                                                             << Describe(check.findings);
    }
}

// The shipped resources must produce no finding at all, warnings included, so any new warning in
// them fails this test.
TEST(DataCheck, TheBundledResourcesAreClean) {
    const std::string resources = std::string(testpaths::kSourceDir) + "/resources/";
    const auto levels = refhost::CheckLevelDefine(resources + "Rule/LevelDefine.ini");
    const auto schema = refhost::CheckLevelSchema(resources + "Struct/LevelSystem.xml");
    // Both files must have been read, so a clean result cannot come from a file that was never
    // opened.
    EXPECT_TRUE(levels.read && schema.read);
    // The two Describe texts are concatenated, so any finding shows up in the failure message.
    EXPECT_EQ(Describe(levels.findings) + Describe(schema.findings), "");
}

using Outcome = testsupport::LevelhostRun;
using testsupport::RunLevelhost;

// Per the cases: 0 when no error is found or help is asked for, 1 when errors are found, and 2
// when the check cannot run, such as a missing file, an unknown option or a missing option value.
TEST(DataCheck, CommandLineExitStatuses) {
    // Holds only the level file, so the schema file is missing and the run ends with status 2.
    TempDir onlyLevels;  // the schema is missing
    onlyLevels.Write("Rule/LevelDefine.ini", "[PlayerLevelDefine]\nMaxLevel=2\n");
    const std::string broken = "'" + CheckData("broken") + "'";
    const struct {
        std::string arguments;
        int status;
        std::string output;
    } cases[] = {
        {"check", 0, "levelhost check: 4 files, no findings\n"},
        {"check --json", 0, "{\"status\":0,\"findings\":[]}\n"},
        {"check --resources " + broken, 1,
         "Rule/LevelDefine.ini:20: error: level 6 is listed again"},
        {"check --resources " + broken, 1, "Rule/LevelDefine.ini:26: warning: level 11 costs 550"},
        {"check --resources " + broken, 1, "2 files, 41 findings (29 errors, 12 warnings)\n"},
        {"check --json --resources=" + broken, 1,
         "{\"file\":\"" + CheckData("broken") + "/Rule/LevelDefine.ini\",\"line\":2,"
         "\"code\":\"ignored-line\",\"severity\":\"error\",\"accepted\":false,"
         "\"encoding\":\"ASCII\",\"message\":\"\\\"orphan=1\\\" is ignored"},
        {"check --resources '" + onlyLevels.Path() + "'", 2,
         "LevelSystem.xml: error: the file is missing"},
        {"check --resources /nonexistent/dir", 2, "[missing-file]"},
        {"check --svg x.svg", 2, "levelhost check: unknown option --svg"},
        {"check --resources", 2, "--resources needs a value"},
        {"check --help", 0, "levelhost check [--module PATH] [--resources DIR] [--json]"},
    };
    // Each case needs the exact status and a substring of the output; several cases repeat the
    // same arguments to check different parts of one output.
    for (const auto& c : cases) {
        const Outcome outcome = RunLevelhost(c.arguments);
        EXPECT_EQ(outcome.status, c.status) << c.arguments << "\n" << outcome.out;
        EXPECT_NE(outcome.out.find(c.output), std::string::npos) << c.arguments << "\n" << outcome.out;
    }
    const Outcome json = RunLevelhost("check --json --resources " + broken);
    const Outcome text = RunLevelhost("check --resources " + broken);
    // In JSON, each finding carries one "code" key; the search restarts one character past each
    // match.
    size_t codes = 0;
    for (size_t at = json.out.find("\"code\":"); at != std::string::npos;
         at = json.out.find("\"code\":", at + 1))
        ++codes;
    // The text output has one line per finding plus a summary line, so its newline count is the
    // JSON finding count plus one.
    EXPECT_EQ(codes + 1, static_cast<size_t>(std::count(text.out.begin(), text.out.end(), '\n')));
}

// A copy of the bundled resources with some files replaced.
class Resources {
public:
    // Copies the four bundled files first, then writes the given ones over them; a name outside
    // those four, such as check-accept.txt, adds a file.
    explicit Resources(const std::vector<std::pair<std::string, std::string>>& files) {
        const std::string bundled = std::string(testpaths::kSourceDir) + "/resources/";
        for (const char* file : {"Rule/LevelDefine.ini", "Struct/LevelSystem.xml", "Player/Player.lua",
                                 "FarmAFK/FarmAFKC_CalcConsume.lua"})
            dir_.Write(file, TempDir::Read(bundled + file));
        for (const auto& [file, content] : files) dir_.Write(file, content);
    }
    // Gives the --resources option with the directory single-quoted inside the command text.
    std::string Arg() const { return "--resources '" + dir_.Path() + "'"; }
    std::string Path() const { return dir_.Path(); }

private:
    TempDir dir_;
};

// Relative path of the AFK script, the file most script cases replace.
constexpr const char* kAfkScript = "FarmAFK/FarmAFKC_CalcConsume.lua";

// Wraps a body in the AFK function: Afk("return 2") gives "function GetFarmAFKExpMul()\nreturn
// 2\nend\n".
std::string Afk(const std::string& body) { return "function GetFarmAFKExpMul()\n" + body + "\nend\n"; }

// The scripts the module calls, run as it runs them: what fails, and an AFK
// factor the module would read as 0.
TEST(DataCheck, RunsTheLevelUpAndAfkScripts) {
    // Warnings leave the status at 0, while a script that fails to run or to load gives 1.
    const struct {
        const char* name;
        std::string file, script;
        int status;
        std::string output;  // "" for a clean check
    } cases[] = {
        {"float factor", kAfkScript, Afk("return 2.0"), 0, ""},
        {"integer factor", kAfkScript, Afk("return 2"), 0,
         "FarmAFKC_CalcConsume.lua: warning: GetFarmAFKExpMul() answers 2, an integer; write 2.0: "
         "the module reads only a float and takes the factor as 0"},
        {"text factor", kAfkScript, Afk("return '2'"), 0, "answers the text \"2\""},
        {"no factor", kAfkScript, Afk("return"), 0, "GetFarmAFKExpMul() answers nothing"},
        {"failing factor", kAfkScript, Afk("error('no charms')"), 1,
         "error: GetFarmAFKExpMul() fails: "},
        {"endless factor", kAfkScript, Afk("while true do end"), 1,
         "GetFarmAFKExpMul() fails: the script ran 10000000 instructions without returning (an "
         "endless loop?) [script-error]"},
        {"endless load", "Player/Player.lua", "repeat until false\n", 1,
         "Player.lua: error: the script does not load: "},
        {"no AFK function", kAfkScript, "function CalcConsume() end\n", 0,
         "warning: the script has no function GetFarmAFKExpMul: the module uses the AFK factor "
         "1.0 [script-no-function]"},
        {"level-up raises", "Player/Player.lua",
         "function on_levelup(player, old, new)\n  local rewards = nil\n  print(rewards[new])\nend\n",
         1, "Player.lua: error: on_levelup(player, 1, 2) fails: "},
        {"level-up does not load", "Player/Player.lua", "function on_levelup(\n", 1,
         "Player.lua: error: the script does not load: "},
    };
    // Each case starts from a fresh copy of the bundled resources with one script replaced.
    for (const auto& c : cases) {
        const Resources resources({{c.file, c.script}});
        const Outcome outcome = RunLevelhost("check " + resources.Arg());
        EXPECT_EQ(outcome.status, c.status) << c.name << "\n" << outcome.out;
        // An empty expected output stands for the clean summary line.
        const std::string expected = c.output.empty() ? "4 files, no findings" : c.output;
        EXPECT_NE(outcome.out.find(expected), std::string::npos) << c.name << "\n" << outcome.out;
    }
}

// Turns each byte of ASCII text into two, with the NUL first for big-endian: 'A' becomes "\0A", or
// "A\0" for little-endian. This only gives UTF-16 for ASCII input.
std::string Utf16(const std::string& ascii, bool bigEndian) {
    std::string out;
    for (const char c : ascii) {
        out += bigEndian ? std::string(1, '\0') + c : std::string(1, c) + '\0';
    }
    return out;
}

// Follows each ASCII byte with three NULs, giving UTF-32 in little-endian order.
std::string Utf32Le(const std::string& ascii) {
    std::string out;
    for (const char c : ascii) out += std::string(1, c) + std::string(3, '\0');
    return out;
}

// A file saved as UTF-16 or UTF-32 is named as such in one finding instead
// of a finding per line; other bytes it cannot decode are a warning.
TEST(DataCheck, NamesEncodingsItCannotRead) {
    // A valid level file with CRLF line endings; every case below is either this file in another
    // encoding or this file with one comment line added.
    const std::string ini = "[PlayerLevelDefine]\r\nMaxLevel=3\r\n[PlayerLevelUpgradeExp]\r\n2=10\r\n3=20\r\n";
    const struct {
        const char* name;
        std::string bytes;
        Expected findings;
        const char* inMessage;
    } cases[] = {
        {"UTF-16LE with BOM", "\xFF\xFE" + Utf16(ini, false), {{0, "encoding-utf16"}}, "UTF-16LE"},
        {"UTF-16BE without BOM", Utf16(ini, true), {{0, "encoding-utf16"}}, "UTF-16BE"},
        {"UTF-32LE with BOM", std::string("\xFF\xFE\0\0", 4) + Utf32Le(ini), {{0, "encoding-utf32"}},
         "UTF-32LE"},
        {"UTF-8", "; Stufe f\xC3\xBCr Stufe\n" + ini, {}, nullptr},
        {"GBK", "; \xB5\xC8\xBC\xB6\n" + ini, {}, nullptr},
        {"neither", "; \x81 x\n" + ini, {{0, "encoding-unknown"}}, "neither UTF-8 nor GBK"},
    };
    // The file name plays no part, because CheckLevelDefine is given the full path that Write
    // returns.
    for (const auto& c : cases) {
        TempDir dir;
        const refhost::LevelDefineCheck check = refhost::CheckLevelDefine(dir.Write("Level.ini", c.bytes));
        EXPECT_EQ(LinesAndCodes(check.findings), c.findings) << c.name << "\n" << Describe(check.findings);
        // The message is checked only when the case names a text, and only on the first finding,
        // the one finding these cases expect.
        if (c.inMessage != nullptr && !check.findings.empty()) {
            EXPECT_NE(check.findings[0].message.find(c.inMessage), std::string::npos) << c.name;
        }
    }
    // Through the command: one finding, not one per line; the module is not
    // run on a level file it cannot read (its scripts are not counted).
    const Resources utf16({{"Rule/LevelDefine.ini", cases[0].bytes}});
    // Status 1 because the encoding finding is an error; the summary below counts 2 files where a
    // clean run counts 4.
    const Outcome outcome = RunLevelhost("check " + utf16.Arg());
    EXPECT_EQ(outcome.status, 1);
    EXPECT_NE(outcome.out.find("LevelDefine.ini: error: the file is saved as UTF-16LE (what some "
                               "editors call \"Unicode\"), two bytes per character"),
              std::string::npos)
        << outcome.out;
    EXPECT_NE(outcome.out.find("2 files, 1 finding (1 error, 0 warnings)\n"), std::string::npos)
        << outcome.out;

    TempDir dir;
    const std::string xml = "<?xml version=\"1.0\"?>\n<Object>\n</Object>\n";
    // The schema checker must also report a UTF-16 file as one finding, here with a byte order
    // mark before the XML.
    const auto schema = refhost::CheckLevelSchema(dir.Write("Schema.xml", "\xFF\xFE" + Utf16(xml, false)));
    EXPECT_EQ(LinesAndCodes(schema.findings), (Expected{{0, "encoding-utf16"}})) << Describe(schema.findings);
}

// Texts of a GBK file read as text on a terminal; --json keeps the bytes.
TEST(DataCheck, ShowsGbkTextDecodedAndKeepsItsBytesInJson) {
    // Appends a section header written in GBK bytes, which is not a known section, and a line
    // under it to the bundled level file.
    const Resources resources({{"Rule/LevelDefine.ini",
                                TempDir::Read(std::string(testpaths::kSourceDir) +
                                              "/resources/Rule/LevelDefine.ini") +
                                    "[\xB5\xC8\xBC\xB6]\nA=1\n"}});
    const Outcome text = RunLevelhost("check " + resources.Arg());
    // The unknown section is only a warning, so the run still succeeds.
    EXPECT_EQ(text.status, 0) << text.out;
    // On the terminal, the header is shown after conversion from GBK to UTF-8.
    EXPECT_NE(text.out.find("warning: \"[\xE7\xAD\x89\xE7\xBA\xA7]\" is not a section"), std::string::npos)
        << text.out;
    const Outcome json = RunLevelhost("check --json " + resources.Arg());
    // JSON names the encoding as GBK and keeps the original bytes as \x escapes, with the
    // backslashes escaped again for JSON.
    EXPECT_NE(json.out.find("\"encoding\":\"GBK\",\"message\":\"\\\"[\\\\xB5\\\\xC8\\\\xBC\\\\xB6]\\\" is not"),
              std::string::npos)
        << json.out;
}

// Only errors fail the check; a finding kept on purpose is listed in the
// accept file beside the data, and the accept file's own mistakes are told.
TEST(DataCheck, SeveritiesAndTheAcceptFile) {
    const std::string falling =
        "[PlayerLevelDefine]\nMaxLevel=4\n[PlayerLevelUpgradeExp]\n2=100\n3=50\n4=200\n";
    const std::string zero =
        "[PlayerLevelDefine]\nMaxLevel=4\n[PlayerLevelUpgradeExp]\n2=100\n3=0\n4=200\n";
    const struct {
        const char* name;
        std::string ini, accept;
        int status;
        std::vector<std::string> output;
    } cases[] = {
        {"a falling curve warns", falling, "", 0,
         {"LevelDefine.ini:5: warning: level 3 costs 50", "4 files, 1 finding (0 errors, 1 warning)\n"}},
        {"accepted on its line", falling, "# level 3 is an event level\ncurve-falls Rule/LevelDefine.ini:5\n", 0,
         {"4 files, no findings, 1 accepted in check-accept.txt\n"}},
        {"an error accepted by code", zero, "value-zero\n", 0, {"no findings, 1 accepted"}},
        {"accepted elsewhere", zero, "value-zero Rule/LevelDefine.ini:4\n", 1,
         {"LevelDefine.ini:5: error: level 3 costs 0", "check-accept.txt:1: warning: this line accepts no "
                                                       "finding (fixed already?): remove it [accept-unused]"}},
        {"a malformed accept line", falling, "curve-fall\ncurve-falls Rule/LevelDefine.ini:x\n", 0,
         {"check-accept.txt:1: warning: \"curve-fall\" is not \"CODE [FILE[:LINE]]\"",
          "check-accept.txt:2: warning:", "3 findings (0 errors, 3 warnings)"}},
    };
    // The accept file is written only when a case has one, so the plain case runs without it.
    for (const auto& c : cases) {
        std::vector<std::pair<std::string, std::string>> files = {{"Rule/LevelDefine.ini", c.ini}};
        // The accept file sits at the resources root, beside the data it refers to.
        if (!c.accept.empty()) files.emplace_back("check-accept.txt", c.accept);
        const Resources resources(files);
        const Outcome outcome = RunLevelhost("check " + resources.Arg());
        EXPECT_EQ(outcome.status, c.status) << c.name << "\n" << outcome.out;
        for (const std::string& expected : c.output)
            EXPECT_NE(outcome.out.find(expected), std::string::npos) << c.name << "\n" << outcome.out;
    }
    // A bare code in the accept file accepts that code wherever it occurs.
    const Resources accepted({{"Rule/LevelDefine.ini", falling}, {"check-accept.txt", "curve-falls\n"}});
    const Outcome json = RunLevelhost("check --json " + accepted.Arg());
    // An accepted finding still appears in JSON with its own severity, marked accepted.
    EXPECT_NE(json.out.find("\"code\":\"curve-falls\",\"severity\":\"warning\",\"accepted\":true"),
              std::string::npos)
        << json.out;
}

}  // namespace
