// levelhost check: the line scanner against the INI reader, each problem of
// the broken data files reported on its line, the checker's level table
// against the module's, the bundled resources clean, and the exit statuses.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "Utility/IniFile.h"
#include "level/LevelSystem.h"
#include "refhost/lib/DataCheck.h"
#include "refhost/lib/Kernel.h"
#include "tests/support/RunLevelhost.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestPaths.h"

namespace {

using refhost::DataFinding;
using testsupport::TempDir;

std::string CheckData(const std::string& relative) {
    return std::string(testpaths::kTestData) + "/check/" + relative;
}

std::string Printable(const std::string& text) {
    std::string out;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '\r') out += "\\r";
        else if (c == '\n') out += "\\n";
        else if (byte < 0x20 || byte >= 0x7F) out += "\\x" + std::to_string(byte);
        else out += c;
    }
    return out;
}

// Sections and items as the reader holds them: "[name]" then "key=value".
std::vector<std::string> ReaderView(const std::string& text) {
    TempDir dir;
    CIniFile ini(dir.Write("t.ini", text).c_str());
    EXPECT_TRUE(ini.LoadFromFile());
    std::vector<std::string> view;
    for (size_t s = 0; s < ini.GetSectionCount(); ++s) {
        view.push_back("[" + std::string(ini.GetSectionByIndex(s)) + "]");
        for (size_t i = 0; i < ini.GetItemCount(s); ++i) {
            const char* key = nullptr;
            const char* value = nullptr;
            ini.GetItemByIndex(s, i, key, value);
            view.push_back(std::string(key) + "=" + value);
        }
    }
    return view;
}

std::vector<std::string> ScannerView(const std::string& text) {
    const refhost::IniScan scan = refhost::ScanIniText(text);
    std::vector<std::vector<std::string>> items(scan.sections.size());
    for (const refhost::IniScanLine& line : scan.lines)
        if (line.kind == IniLineKind::Item)
            items[line.section].push_back(std::string(line.key.c_str()) + "=" + line.value.c_str());
    std::vector<std::string> view;
    for (size_t s = 0; s < scan.sections.size(); ++s) {
        view.push_back("[" + std::string(scan.sections[s].c_str()) + "]");
        view.insert(view.end(), items[s].begin(), items[s].end());
    }
    return view;
}

TEST(IniLineScanner, ReadsEveryFileAsTheReaderDoes) {
    std::vector<std::string> texts = {
        "[A]\nk=v\n[a]\nk2=v2\n[B]\nk=1\n[A]\nz=9",
        "x=1\n[S]\n;c=1\n//d=2\n/e=3\n#f=4\n=g\nh=\nh= \t\n i = a = b \t\n",
        "[]\n[ A ]\nk=v\n[\n]\n[x\ny]\n[S]]\n[[S]\nq=1",
        "\xEF\xBB\xBF[S]\nk=v\n[S]\nk=w",
        "[S]\rk=v\r\n\r\nm=n\n\rlast=no line end",
        std::string("[S]\nk\0ey=v\0al\n[T\0U]\na=b", 23),
        "[S]\n\t \n  x  \nab\n",
    };
    // Random files over the fragments that matter to the line rules.
    const std::vector<std::string> fragments = {
        "[S]", "[s]", "[T]", "[ S ]", "[]", "[", "]", "k=v", " k = v ", "k=", "=v", "k", "=",
        "==", ";k=v", "//k=v", "/k=v", "x", " ", "\t", "a=b=c", "\xEF\xBB\xBF", "5abc=1"};
    const std::vector<std::string> ends = {"\n", "\r", "\r\n", "\n\n", ""};
    std::mt19937 random(20240607);
    for (int file = 0; file < 300; ++file) {
        std::string text;
        const int lines = static_cast<int>(random() % 12);
        for (int i = 0; i < lines; ++i) {
            text += fragments[random() % fragments.size()];
            if (random() % 3 == 0) text += fragments[random() % fragments.size()];
            text += ends[random() % ends.size()];
        }
        texts.push_back(text);
    }
    for (const std::string& text : texts)
        EXPECT_EQ(ScannerView(text), ReaderView(text)) << "file: " << Printable(text);
}

TEST(IniLineScanner, NumbersLinesAsAnEditorAndNamesWhatTheReaderDoes) {
    using K = IniLineKind;
    const struct {
        std::string text;
        std::vector<std::pair<int, K>> lines;
    } cases[] = {
        {"a=1\r\n[S]\r\n\r\nk=v\rx\n\n;c\n//c", {{1, K::BeforeSection}, {2, K::Header}, {4, K::Item},
                                                {5, K::TooShort}, {7, K::Comment}, {8, K::Comment}}},
        {"[S]\nno equals\n=v\nk=\nk= \t\n[]\n[S", {{1, K::Header}, {2, K::NoEquals}, {3, K::NoKey},
                                                  {4, K::EmptyValue}, {5, K::EmptyValue},
                                                  {6, K::NoEquals}, {7, K::NoEquals}}},
        {" \t \n\n\n[S]", {{4, K::Header}}},
    };
    for (const auto& c : cases) {
        std::vector<std::pair<int, K>> got;
        for (const refhost::IniScanLine& line : refhost::ScanIniText(c.text).lines)
            got.emplace_back(line.number, line.kind);
        EXPECT_EQ(got, c.lines) << Printable(c.text);
    }
}

using Expected = std::vector<std::pair<int, std::string>>;

Expected LinesAndCodes(const std::vector<DataFinding>& findings) {
    Expected got;
    for (const DataFinding& finding : findings) got.emplace_back(finding.line, finding.code);
    std::sort(got.begin(), got.end());
    return got;
}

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

TEST(DataCheck, ReportsEachProblemOfTheLevelFileOnItsLine) {
    for (const auto& c : kLevelDefineCases) {
        const refhost::LevelDefineCheck check = refhost::CheckLevelDefine(CheckData(c.file));
        EXPECT_TRUE(check.read) << c.file;
        EXPECT_EQ(LinesAndCodes(check.findings), c.findings) << c.file << "\n"
                                                             << Describe(check.findings);
    }
    // The reasons name what a designer has to know.
    const auto broken = refhost::CheckLevelDefine(CheckData("broken/Rule/LevelDefine.ini"));
    for (const char* text : {"level 6 is listed again at line 21; the last one wins",
                             "level \"5abc\" reads as level 5", "players stop at level 3",
                             "level 11 costs 550, less than level 7 (700 at line 22)"}) {
        const bool found = std::any_of(broken.findings.begin(), broken.findings.end(),
                                       [&](const DataFinding& f) {
                                           return f.message.find(text) != std::string::npos;
                                       });
        EXPECT_TRUE(found) << text << "\n" << Describe(broken.findings);
    }
}

// What the checker takes from each file is what the module's loader makes
// of it: the same MaxLevel and the same E[0..M].
TEST(DataCheck, ItsLevelTableIsTheModules) {
    for (const auto& c : kLevelDefineCases) {
        const refhost::LevelDefineCheck check = refhost::CheckLevelDefine(CheckData(c.file));
        TempDir dir;
        dir.Write("Rule/LevelDefine.ini", TempDir::Read(CheckData(c.file)));
        refhost::Kernel kernel(dir.Path());
        LevelSystem module;
        module.LoadResource(&kernel);
        ASSERT_EQ(check.maxLevel, module.GetMaxLevel()) << c.file;
        std::vector<uint32_t> expected(module.LevelTable().size(), 0);
        for (const auto& [level, cost] : check.levels) expected.at(level) = static_cast<uint32_t>(cost);
        EXPECT_EQ(expected, module.LevelTable()) << c.file;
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
        const refhost::SchemaCheck check = refhost::CheckLevelSchema(CheckData(c.file));
        EXPECT_TRUE(check.read) << c.file;
        EXPECT_EQ(LinesAndCodes(check.findings), c.findings) << c.file << "\n"
                                                             << Describe(check.findings);
    }
}

TEST(DataCheck, TheBundledResourcesAreClean) {
    const std::string resources = std::string(testpaths::kSourceDir) + "/resources/";
    const auto levels = refhost::CheckLevelDefine(resources + "Rule/LevelDefine.ini");
    const auto schema = refhost::CheckLevelSchema(resources + "Struct/LevelSystem.xml");
    EXPECT_TRUE(levels.read && schema.read);
    EXPECT_EQ(Describe(levels.findings) + Describe(schema.findings), "");
}

using Outcome = testsupport::LevelhostRun;
using testsupport::RunLevelhost;

TEST(DataCheck, CommandLineExitStatuses) {
    TempDir onlyLevels;  // the schema is missing
    onlyLevels.Write("Rule/LevelDefine.ini", "[PlayerLevelDefine]\nMaxLevel=2\n");
    const std::string broken = "'" + CheckData("broken") + "'";
    const struct {
        std::string arguments;
        int status;
        std::string output;
    } cases[] = {
        {"check", 0, "2 files, no findings"},
        {"check --json", 0, "{\"status\":0,\"findings\":[]}\n"},
        {"check --resources " + broken, 1, "Rule/LevelDefine.ini:20: level 6 is listed again"},
        {"check --json --resources=" + broken, 1,
         "{\"file\":\"" + CheckData("broken") + "/Rule/LevelDefine.ini\",\"line\":2,"
         "\"code\":\"ignored-line\",\"message\":\"\\\"orphan=1\\\" is ignored"},
        {"check --resources '" + onlyLevels.Path() + "'", 2, "LevelSystem.xml: the file is missing"},
        {"check --resources /nonexistent/dir", 2, "[missing-file]"},
        {"check --svg x.svg", 2, "unknown argument for check: --svg"},
        {"check --resources", 2, "--resources needs a value"},
        {"check --help", 0, "levelhost check [--module PATH] [--resources DIR] [--json]"},
    };
    for (const auto& c : cases) {
        const Outcome outcome = RunLevelhost(c.arguments);
        EXPECT_EQ(outcome.status, c.status) << c.arguments << "\n" << outcome.out;
        EXPECT_NE(outcome.out.find(c.output), std::string::npos) << c.arguments << "\n" << outcome.out;
    }
    const Outcome json = RunLevelhost("check --json --resources " + broken);
    const Outcome text = RunLevelhost("check --resources " + broken);
    size_t codes = 0;
    for (size_t at = json.out.find("\"code\":"); at != std::string::npos;
         at = json.out.find("\"code\":", at + 1))
        ++codes;
    EXPECT_EQ(codes + 1, static_cast<size_t>(std::count(text.out.begin(), text.out.end(), '\n')));
}

}  // namespace
