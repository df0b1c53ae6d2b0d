// levelhost as a user runs it: options, exit statuses, one-line errors, and
// the JSON transcript of a small scenario, event by event.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/RunLevelhost.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestPaths.h"

namespace {

using Outcome = testsupport::LevelhostRun;
using testsupport::RunLevelhostArgs;

// Splits on newlines with getline, so a trailing newline adds no empty line and the size counts
// the printed lines.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);) lines.push_back(line);
    return lines;
}

// Gives the path of a prebuilt test module: "failing_init" becomes kFixtureModules +
// "/levelhost_fixture_failing_init.so".
std::string FixtureModule(const char* name) {
    return std::string(testpaths::kFixtureModules) + "/levelhost_fixture_" + name + ".so";
}

// Ends with a slash so that file names are appended directly, as in CliData() + "levelup.lua".
std::string CliData() { return std::string(testpaths::kTestData) + "/refhost/cli/"; }

// Usage errors exit 2, failures to load the module or to run a scenario exit 1, and help and
// version exit 0.
TEST(LevelhostCli, OptionsAndExitStatuses) {
    const std::string wrongVersion = FixtureModule("wrong_version");
    // Scenarios that never end: alone, and calling into the module whose
    // level-up script runs each round (an inner call must not restart the
    // count).
    testsupport::TempDir scenarios;
    // This script never returns, so only the --max-instructions limit can end the run.
    const std::string endless = scenarios.Write("endless.lua", "while true do end\n");
    const std::string callsIn = scenarios.Write(
        "calls_in.lua",
        "local p = host.player{ Level = 1 }\n"
        "while true do\n  host.set(p, \"Level\", 1)\n  host.add_exp(p, 150, 0)\nend\n");
    // A null inOut leaves standard output unchecked, and "" demands that it be empty; a null inErr
    // leaves standard error unchecked. In the broken.lua case, output printed before the failing
    // line still has to appear.
    const struct {
        std::vector<std::string> args;
        int status;
        const char* inOut;  // expected in standard output ("" for nothing)
        const char* inErr;  // expected in standard error, which is one line
    } cases[] = {
        {{"--help"}, 0, "--module PATH", nullptr},
        {{"--version"}, 0, "module interface 0x20010011", nullptr},
        {{"--bogus"}, 2, "", "unknown option --bogus"},
        {{"--module"}, 2, "", "--module needs a value"},
        {{"a.lua", "b.lua"}, 2, "", "only one scenario"},
        {{"--module", "/nonexistent/libLevelModule.so"}, 1, "", "cannot load module"},
        {{"--module", wrongVersion}, 1, "",
         "has interface version 0x20010012, expected 0x20010011"},
        {{"--resources", CliData(), CliData() + "missing.lua"}, 1, nullptr, "cannot open scenario"},
        {{"--resources", CliData(), CliData() + "broken.lua"}, 1, "before",
         "broken.lua:3: attempt to index a nil value"},
        {{"--resources", CliData(), "--max-instructions", "100000", endless}, 1, nullptr,
         "endless.lua: the script ran 100000 instructions without returning"},
        {{"--resources", CliData(), "--max-instructions=100000", callsIn}, 1, nullptr,
         "the script ran 100000 instructions without returning"},
    };
    for (const auto& c : cases) {
        // The label for failure messages is the first argument plus the last one when there are
        // more, for example "--resources .../endless.lua".
        const std::string what = c.args[0] + (c.args.size() > 1 ? " " + c.args.back() : "");
        const Outcome outcome = RunLevelhostArgs(c.args);
        EXPECT_EQ(outcome.status, c.status) << what << "\n" << outcome.err;
        // These two checks split a non-null inOut into the empty case and the substring case.
        if (c.inOut != nullptr && *c.inOut == 0) {
            EXPECT_EQ(outcome.out, "") << what;
        }
        if (c.inOut != nullptr && *c.inOut != 0) {
            EXPECT_NE(outcome.out.find(c.inOut), std::string::npos) << what << "\n" << outcome.out;
        }
        if (c.inErr != nullptr) {
            EXPECT_NE(outcome.err.find(c.inErr), std::string::npos) << what << "\n" << outcome.err;
            // Status 2 prints a usage line after the message, so the one-line rule holds only for
            // the other statuses.
            if (c.status != 2) {
                EXPECT_EQ(Lines(outcome.err).size(), 1u) << what << "\n" << outcome.err;
            }
        }
    }
    // The general help must name every option and the SCENARIO placeholder.
    const Outcome help = RunLevelhostArgs({"--help"});
    for (const char* option : {"--module", "--resources", "--json", "--help", "--version", "SCENARIO"}) {
        EXPECT_NE(help.out.find(option), std::string::npos) << option;
    }
}

// `curve` and `check` read the module named with --module, not one of their
// own: a module whose curve ignores the files gives its curve, and the check
// says that this module reads the files otherwise.
TEST(LevelhostCli, CurveAndCheckUseTheModuleTheyAreGiven) {
    // This fixture answers MaxLevel 4 whatever the files say, so seeing that value shows that the
    // given module was loaded.
    const std::string fixed = FixtureModule("fixed_curve");
    const Outcome curve = RunLevelhostArgs({"curve", "--module", fixed});
    EXPECT_EQ(curve.status, 0) << curve.err;
    EXPECT_NE(curve.out.find("level curve: MaxLevel 4\n"), std::string::npos) << curve.out;
    // This is the printed curve row for level 4; the column spacing is part of the expected text.
    EXPECT_NE(curve.out.find("        4          3000                6000\n"), std::string::npos)
        << curve.out;

    // The --module=PATH form is accepted like the separated one. check exits 1 because the
    // module's MaxLevel 4 disagrees with the file's 60.
    const Outcome check = RunLevelhostArgs({"check", "--module=" + fixed});
    EXPECT_EQ(check.status, 1);
    EXPECT_NE(check.out.find("answers MaxLevel 4, the file gives 60: it reads this file otherwise "
                             "[module-differs]"),
              std::string::npos)
        << check.out;

    // With a module whose Init fails, curve prints nothing and one error line naming the command.
    // check instead reports the failure in its own output under [module-failed], and it also exits
    // 1.
    const std::string failing = FixtureModule("failing_init");
    const Outcome failed = RunLevelhostArgs({"curve", "--module", failing});
    EXPECT_EQ(failed.status, 1);
    EXPECT_EQ(failed.out, "");
    EXPECT_EQ(Lines(failed.err), std::vector<std::string>{"levelhost curve: the module's Init failed"});
    const Outcome unchecked = RunLevelhostArgs({"check", "--module", failing});
    EXPECT_EQ(unchecked.status, 1);
    EXPECT_NE(unchecked.out.find("the module cannot be run on these files: the module's Init failed "
                                 "[module-failed]"),
              std::string::npos)
        << unchecked.out;
}

// Each bad folder, and a missing demo, must exit 1 with empty standard output and a single error
// line.
TEST(LevelhostCli, ResourceFolderAndScenarioMustBeThere) {
    testsupport::TempDir empty;
    // A plain file is given where a folder is expected; the message shows it with a slash
    // appended.
    const std::string aFile = empty.Write("plain.txt", "not a folder");
    const struct {
        std::string resources;
        std::string inErr;
    } cases[] = {
        {"/nonexistent/data", "cannot read the resource folder /nonexistent/data/: No such file"},
        {aFile, "resource folder " + aFile + "/: "},
        {empty.Path(), "no scenario given and " + empty.Path() + " has no demo.lua"},
    };
    for (const auto& c : cases) {
        const Outcome outcome = RunLevelhostArgs({"--resources", c.resources});
        EXPECT_EQ(outcome.status, 1) << c.resources;
        EXPECT_EQ(outcome.out, "") << c.resources;
        EXPECT_EQ(Lines(outcome.err).size(), 1u) << outcome.err;
        EXPECT_NE(outcome.err.find(c.inErr), std::string::npos) << outcome.err;
    }
}

TEST(LevelhostCli, ABareModuleNameIsTakenFromTheCurrentFolder) {
    testsupport::TempDir dir;
    // The module is copied under a bare name so that it can be found only through the current
    // folder.
    std::filesystem::copy_file(testpaths::kModuleLibrary, dir.Path() + "libLevelModule.so");
    const std::string before = std::filesystem::current_path().string();
    // chdir changes the folder of the whole test process. Both runs sit between the two chdir
    // calls, with no assertion in between, so the old folder is restored before any result is
    // checked.
    ASSERT_EQ(chdir(dir.Path().c_str()), 0);
    const Outcome run = RunLevelhostArgs({"--module", "libLevelModule.so", "--resources",
                                          CliData(), CliData() + "levelup.lua"});
    const Outcome curve = RunLevelhostArgs({"curve", "--module", "libLevelModule.so"});
    ASSERT_EQ(chdir(before.c_str()), 0);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find("summary: 1 player"), std::string::npos) << run.out;
    EXPECT_EQ(curve.status, 0) << curve.err;
}

// Integers beyond 32 bits would reach the module cut to their low bits.
TEST(LevelhostCli, IntegersOutsideThirtyTwoBitsAreRefusedByName) {
    const struct {
        const char* call;
        int status;
        const char* message;  // on standard error (status 1) or as a script error
    } cases[] = {
        {"host.add_exp(p, 3000000000)", 1,
         "host.add_exp: argument 2 (3000000000) does not fit a 32-bit integer"},
        {"host.add_exp(p, 10, 5000000000)", 1,
         "host.add_exp: argument 3 (5000000000) does not fit an unsigned 32-bit integer"},
        {"host.add_exp(p, 10, -1)", 1, "host.add_exp: argument 3 (-1) does not fit"},
        {"host.upgrade_exp(4294967298)", 1, "host.upgrade_exp: argument 1 (4294967298)"},
        {"zo_role_upgrade_exp(4294967298)", 0, "zo_role_upgrade_exp argument 1 not int"},
        {"zo_addexp(p, 100, 5000000000)", 0, "zo_addexp argument 3 not int"},
        {"zo_addexp(p, -2147483649, 0)", 0, "zo_addexp argument 2 not int"},
    };
    testsupport::TempDir dir;
    for (const auto& c : cases) {
        const std::string scenario =
            dir.Write("range.lua", std::string("local p = host.player{}\n") + c.call + "\n");
        const Outcome outcome = RunLevelhostArgs({"--json", "--resources", CliData(), scenario});
        EXPECT_EQ(outcome.status, c.status) << c.call << "\n" << outcome.err;
        // Cases with status 0 log their script error in the JSON on standard output; cases with
        // status 1 print on standard error.
        const std::string& where = c.status == 0 ? outcome.out : outcome.err;
        EXPECT_NE(where.find(c.message), std::string::npos) << c.call << "\n" << where;
        // Nothing was granted with a cut value.
        EXPECT_EQ(outcome.out.find("[175,"), std::string::npos) << c.call;
    }
}

TEST(LevelhostCli, ReadableTranscriptNamesNumbersAndEndsWithASummary) {
    // Without --json, each event is printed with a "#" note that names its numbers.
    const Outcome outcome = RunLevelhostArgs({"--resources", CliData(), CliData() + "levelup.lua"});
    ASSERT_EQ(outcome.status, 0) << outcome.err;
    for (const char* text : {
             "[175, 0, 150]   # experience granted: reason 0, amount 150",
             "[50, 1, 2, 150, 0]   # level changed: old level 1, new level 2, increase 150, reason 0",
             "\"2001\" [2]   # new level: level 2",
             "\"2003\" [150]   # experience gained: amount 150",
             "\"2004\" [10, 2.0]   # experience with a multiplier: amount 10, multiplier 2.0",
         }) {
        EXPECT_NE(outcome.out.find(text), std::string::npos) << text << "\n" << outcome.out;
    }
    const std::vector<std::string> lines = Lines(outcome.out);
    ASSERT_FALSE(lines.empty());
    // The last line totals the run; its one error is the zo_addexp script error that this scenario
    // logs.
    EXPECT_EQ(lines.back(), "summary: 1 player, 2 grants, 1 level-up, 1 error");
    // JSON output stays one event per line, with no summary.
    const Outcome json =
        RunLevelhostArgs({"--json", "--resources", CliData(), CliData() + "levelup.lua"});
    // JSON mode prints only events, one per line, with no summary.
    EXPECT_EQ(json.out.find("summary"), std::string::npos);
}

TEST(LevelhostCli, FailedInitPrintsTheModulesLinesAndExitsOne) {
    const Outcome outcome = RunLevelhostArgs(
        {"--json", "--module", FixtureModule("failing_init")});
    // The module's own startup text reaches standard output twice, as a trace event and as an echo
    // event, before the host's single error line.
    EXPECT_EQ(outcome.status, 1);
    EXPECT_EQ(Lines(outcome.out),
              (std::vector<std::string>{
                  R"({"event":"trace","text":"Not exist FixtureSystem module!"})",
                  R"({"event":"echo","text":"Not exist FixtureSystem module!"})"}));
    EXPECT_EQ(Lines(outcome.err), std::vector<std::string>{"levelhost: the module's Init failed"});
}

TEST(LevelhostCli, JsonTranscriptOfALevelUpScenario) {
    const Outcome outcome =
        RunLevelhostArgs({"--resources", CliData(), "--json", CliData() + "levelup.lua"});
    ASSERT_EQ(outcome.status, 0) << outcome.err;
    // Classes "player" (1) and "BaseScene" (2), the scene 1.2, the player 2.1.
    const std::vector<std::string> expected = {
        R"({"event":"set","object":"2.1","property":"PlayerUpgradeExp","value":100})",
        R"({"event":"command","target":"2.1","sender":"2.1","args":[175,0,150]})",
        R"({"event":"data","object":"2.1","name":"AddLevelReason","op":"add","value":0})",
        R"({"event":"data","object":"2.1","name":"AddLevelReason","op":"set","value":0})",
        R"({"event":"set","object":"2.1","property":"PlayerExp","value":150})",
        R"({"event":"data","object":"2.1","name":"AddLevelReason","op":"remove","value":null})",
        R"({"event":"set","object":"2.1","property":"ExpDiscountValue","value":0})",
        R"({"event":"set","object":"2.1","property":"Level","value":2})",
        R"({"event":"sysinfo","player":"2.1","kind":1,"id":"2001","args":[2]})",
        R"({"event":"run_script","file":"Player\\Player.lua","function":"on_levelup","args":["2.1",1,2]})",
        R"({"event":"command","target":"2.1","sender":"2.1","args":[50,1,2,150,0]})",
        R"({"event":"set","object":"2.1","property":"PlayerExp","value":50})",
        R"({"event":"set","object":"2.1","property":"PlayerUpgradeExp","value":200})",
        R"({"event":"sysinfo","player":"2.1","kind":1,"id":"2003","args":[150]})",
        R"({"event":"command","target":"2.1","sender":"2.1","args":[175,0,10]})",
        R"({"event":"data","object":"2.1","name":"AddLevelReason","op":"add","value":0})",
        R"({"event":"data","object":"2.1","name":"AddLevelReason","op":"set","value":0})",
        R"({"event":"set","object":"2.1","property":"PlayerExp","value":60})",
        R"({"event":"data","object":"2.1","name":"AddLevelReason","op":"remove","value":null})",
        R"({"event":"set","object":"2.1","property":"PlayerExp","value":60})",
        R"({"event":"set","object":"2.1","property":"PlayerUpgradeExp","value":200})",
        R"({"event":"sysinfo","player":"2.1","kind":1,"id":"2004","args":[10,2.0]})",
        R"({"event":"script_error","text":"zo_addexp argument 2 not int"})",
    };
    const std::vector<std::string> lines = Lines(outcome.out);
    // The loop runs to the longer of the two lists and fills the gap with "(missing)" or "(none)",
    // so an extra, absent or shifted event fails with its own index.
    for (size_t i = 0; i < std::max(lines.size(), expected.size()); ++i) {
        EXPECT_EQ(i < lines.size() ? lines[i] : "(missing)",
                  i < expected.size() ? expected[i] : "(none)")
            << "event " << i;
    }
    // print() output goes to standard error in JSON mode.
    EXPECT_EQ(Lines(outcome.err),
              (std::vector<std::string>{"player 2.1", "on_levelup 2.1 1 2"}));
}

TEST(LevelhostCli, WithoutArgumentsItRunsTheBundledDemo) {
    // With no arguments the bundled demo scenario runs, and nothing appears on standard error.
    const Outcome outcome = RunLevelhostArgs({});
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_EQ(outcome.err, "");
    for (const char* text : {"== A new player enters the world ==", "run_script   Player\\Player.lua",
                             "sysinfo      2.1 kind 1 \"2001\" [2]", "-> at the top: level 60"}) {
        EXPECT_NE(outcome.out.find(text), std::string::npos) << text;
    }
    const std::vector<std::string> lines = Lines(outcome.out);
    ASSERT_GE(lines.size(), 3u);
    // rfind from position 0 can only match at the start, so this checks the line's prefix.
    EXPECT_EQ(lines.back().rfind("summary: 1 player, ", 0), 0u) << lines.back();
    EXPECT_NE(lines.back().find(", 1 error"), std::string::npos) << lines.back();
    // The summary's error is named as the one shown on purpose.
    EXPECT_NE(lines[lines.size() - 3].find("shown on purpose: zo_addexp(hero, 1.5, 0)"), std::string::npos)
        << lines[lines.size() - 3];
}

// Each command answers --help with its own usage, and a usage error with the
// message and that usage, never the whole help; the options are the same
// before and after the command word.
TEST(LevelhostCli, EachCommandHasItsOwnHelpAndUsage) {
    for (const char* command : {"check", "curve", "pace", "impact", "design", "report"}) {
        // Both "command --help" and "-h command" must print that command's usage first on standard
        // output, without the general list of commands.
        const std::string usage = std::string("usage: levelhost ") + command + " ";
        for (const std::vector<std::string>& args :
             {std::vector<std::string>{command, "--help"}, {"-h", command}}) {
            const Outcome help = RunLevelhostArgs(args);
            EXPECT_EQ(help.status, 0) << command;
            EXPECT_EQ(help.out.rfind(usage, 0), 0u) << command << "\n" << help.out;
            EXPECT_EQ(help.out.find("commands:"), std::string::npos) << command;
            EXPECT_EQ(help.err, "") << command;
        }
    }
    const Outcome general = RunLevelhostArgs({"--help"});
    // The general help lists each command on its own indented line.
    for (const char* command : {"\n  check ", "\n  curve ", "\n  pace ", "\n  impact ", "\n  design ", "\n  report "})
        EXPECT_NE(general.out.find(command), std::string::npos) << command;

    // A real pace file from the source tree, used by the cases that need one.
    const std::string pace = std::string(testpaths::kSourceDir) + "/resources/Pace/DefaultPace.ini";
    const struct {
        std::vector<std::string> args;
        const char* message;  // the first line on standard error
        const char* usage;    // the line after it
    } cases[] = {
        {{"check", "extra"}, "levelhost check: unexpected argument extra", "usage: levelhost check "},
        {{"check", "--csv"}, "levelhost check: unknown option --csv", "usage: levelhost check "},
        {{"check", "--module"}, "levelhost check: --module needs a value", "usage: levelhost check "},
        {{"curve", "--csv", "--json"}, "levelhost curve: curve prints --csv or --json, not both",
         "usage: levelhost curve "},
        {{"curve", "--svg"}, "levelhost curve: --svg needs a value", "usage: levelhost curve "},
        {{"curve", "--log"}, "levelhost curve: --log sets the chart's axis: give --svg FILE too",
         "usage: levelhost curve "},
        {{"pace"}, "levelhost pace: give exactly one pace file", "usage: levelhost pace "},
        {{"pace", pace, "--csv", "--json"}, "levelhost pace: --csv and --json exclude each other",
         "usage: levelhost pace "},
        {{"impact", "old/"}, "levelhost impact: give the old and the new resource folder",
         "usage: levelhost impact "},
        // --json does not apply to impact, --resources neither (it takes two folders).
        {{"--json", "impact", "old/", "new/"}, "levelhost impact: unknown option --json",
         "usage: levelhost impact "},
        {{"impact", "--resources", "x", "old/", "new/"}, "levelhost impact: unknown option --resources",
         "usage: levelhost impact "},
        {{"design", "t.ini", "--out", "new/"}, "levelhost design: give the pace file with --pace",
         "usage: levelhost design "},
        {{"design", "t.ini", "--pace", pace}, "levelhost design: give the folder to write with --out",
         "usage: levelhost design "},
        {{"design", "--pace", pace, "--out", "new/"}, "levelhost design: give exactly one target file",
         "usage: levelhost design "},
        {{"design", "t.ini", "--pace", pace, "--out", "new/", "--csv", "--json"},
         "levelhost design: --csv and --json exclude each other", "usage: levelhost design "},
        {{"report"}, "levelhost report: give the page's file with --html FILE", "usage: levelhost report "},
        {{"report", "--html", "page.html", "extra"}, "levelhost report: unexpected argument 'extra'",
         "usage: levelhost report "},
        {{"report", "--json", "--html", "page.html"}, "levelhost report: unknown option --json",
         "usage: levelhost report "},
        {{"a.lua", "b.lua"}, "levelhost: only one scenario can be run", "usage: levelhost [--module PATH]"},
        {{"--svg", "x.svg"}, "levelhost: unknown option --svg", "usage: levelhost [--module PATH]"},
        {{"--max-instructions", "1e9"},
         "levelhost: --max-instructions takes a whole number from 0 to 2147483647, not 1e9",
         "usage: levelhost [--module PATH]"},
        {{"--max-instructions=2147483648"},
         "levelhost: --max-instructions takes a whole number from 0 to 2147483647, not 2147483648",
         "usage: levelhost [--module PATH]"},
    };
    // Each usage error exits 2 with nothing on standard output. The message is the first error
    // line, the command's usage starts the second, and the general help never appears.
    for (const auto& c : cases) {
        const Outcome outcome = RunLevelhostArgs(c.args);
        const std::vector<std::string> err = Lines(outcome.err);
        EXPECT_EQ(outcome.status, 2) << c.message;
        EXPECT_EQ(outcome.out, "") << c.message;
        ASSERT_GE(err.size(), 2u) << c.message << "\n" << outcome.err;
        EXPECT_EQ(err[0], c.message);
        EXPECT_EQ(err[1].rfind(c.usage, 0), 0u) << c.message << "\n" << outcome.err;
        EXPECT_EQ(outcome.err.find("commands:"), std::string::npos) << c.message;
    }
}

TEST(LevelhostCli, GlobalOptionsStandOnEitherSideOfTheCommandWord) {
    const std::string fixed = FixtureModule("fixed_curve");
    const std::string pace = std::string(testpaths::kSourceDir) + "/resources/Pace/DefaultPace.ini";
    // Each pair holds the same options, placed once after the command word and once before it.
    const std::vector<std::string> pairs[][2] = {
        {{"curve", "--module", fixed, "--csv"}, {"--module", fixed, "curve", "--csv"}},
        {{"check", "--json", "--resources", CliData()}, {"--json", "--resources=" + CliData(), "check"}},
        {{"pace", pace, "--resources", CliData(), "--json"}, {"--resources=" + CliData(), "--json", "pace", pace}},
    };
    for (const auto& pair : pairs) {
        const Outcome after = RunLevelhostArgs(pair[0]);
        const Outcome before = RunLevelhostArgs(pair[1]);
        EXPECT_EQ(after.status, 0) << pair[0][0] << "\n" << after.err;
        EXPECT_EQ(before.status, after.status) << pair[0][0] << "\n" << before.err;
        // Both placements must give identical output and errors, and the output must not be empty.
        EXPECT_EQ(before.out, after.out) << pair[0][0];
        EXPECT_EQ(before.err, after.err) << pair[0][0];
        EXPECT_FALSE(after.out.empty()) << pair[0][0] << "\n" << after.err;
    }
    // The option before the word is used: the fixture's curve, not the bundled one.
    const Outcome curve = RunLevelhostArgs({"--module", fixed, "curve"});
    EXPECT_EQ(curve.status, 0) << curve.err;
    EXPECT_NE(curve.out.find("level curve: MaxLevel 4\n"), std::string::npos) << curve.out;
}

TEST(LevelhostCli, AnUnknownCommandWordIsNamedWithTheLikelyOne) {
    const struct {
        const char* word;
        const char* message;
    } cases[] = {
        {"chekc", "levelhost: unknown command 'chekc' \u2014 did you mean check?"},
        {"curv", "levelhost: unknown command 'curv' \u2014 did you mean curve?"},
        {"imapct", "levelhost: unknown command 'imapct' \u2014 did you mean impact?"},
        {"xyzzy", "levelhost: unknown command 'xyzzy'"},
    };
    for (const auto& c : cases) {
        for (const std::vector<std::string>& args :
             {std::vector<std::string>{c.word}, {"--module", "x.so", c.word, "--json"}}) {
            const Outcome outcome = RunLevelhostArgs(args);
            EXPECT_EQ(outcome.status, 2) << c.word;
            EXPECT_EQ(outcome.out, "") << c.word << ": no module banner";
            const std::vector<std::string> err = Lines(outcome.err);
            ASSERT_FALSE(err.empty()) << c.word;
            EXPECT_EQ(err[0], c.message);
        }
    }
    // A word that names a file is a scenario, also one that is missing.
    testsupport::TempDir dir;
    // A word that is also the name of an existing file is run as a scenario instead of being
    // reported as a typo.
    const std::string scenario = dir.Write("chekc", "print('ran')\n");
    const Outcome ran = RunLevelhostArgs({"--resources", CliData(), scenario});
    EXPECT_EQ(ran.status, 0) << ran.err;
    EXPECT_NE(ran.out.find("ran\n"), std::string::npos) << ran.out;
}

// Each command's exit statuses: a module that fails is 1, a level file that
// cannot be read is 2, with one line that names the command.
TEST(LevelhostCli, CommandsShareTheExitStatuses) {
    const std::string failing = FixtureModule("failing_init");
    const std::string pace = std::string(testpaths::kSourceDir) + "/resources/Pace/DefaultPace.ini";
    testsupport::TempDir empty;
    const std::string resources = std::string(testpaths::kSourceDir) + "/resources/";
    // Each entry gives the arguments, the status and the expected error text.
    // CheckLevelhostFailure answers an empty text when the run matches.
    const testsupport::LevelhostFailure failures[] = {
        {{"curve", "--module", failing}, 1, "levelhost curve: the module's Init failed"},
        {{"pace", "--module", failing, pace}, 1, "levelhost pace: the module's Init failed"},
        {{"impact", "--module", failing, resources, resources}, 1, "levelhost impact: the module's Init failed"},
        {{"curve", "--resources", empty.Path()}, 2, "levelhost curve: cannot read "},
        {{"--resources", empty.Path(), "pace", pace}, 2, "levelhost pace: cannot read "},
        {{"impact", resources, empty.Path()}, 2, "levelhost impact: cannot read "},
        {{"report", "--module", failing, "--html", empty.Path() + "page.html"}, 1,
         "levelhost report: the module's Init failed"},
        {{"report", "--resources", empty.Path(), "--html", empty.Path() + "page.html"}, 2,
         "levelhost report: cannot read "},
    };
    for (const auto& failure : failures) EXPECT_EQ(testsupport::CheckLevelhostFailure(failure), "");
    // check with an unreadable level file exits 2 like the other commands; its message is not
    // checked here.
    const Outcome check = RunLevelhostArgs({"check", "--resources", empty.Path()});
    EXPECT_EQ(check.status, 2);
}

// A level file the module would read as a curve of stops stops every tool
// that plays the curve, with one line naming the file, the line and why.
TEST(LevelhostCli, ALevelFileReadOtherwiseThanMeantStopsEveryTool) {
    const std::string source = std::string(testpaths::kSourceDir) + "/resources/";
    const std::string pace = source + "Pace/DefaultPace.ini";
    const struct {
        const char* name;
        std::string file;
        std::string cause;
    } cases[] = {
        {"UTF-16", std::string("\xFF\xFE[\0P\0", 6), ":1: the file is saved as UTF-16"},
        {"empty", "", ": no section is spelled exactly [PlayerLevelUpgradeExp]"},
        {"header typo", "[PlayerLevelDefine]\nMaxLevel=60\n[PlayerLevelUpgradeEXP]\n2=100\n",
         ": no section is spelled exactly [PlayerLevelUpgradeExp]"},
        {"no level", "[PlayerLevelDefine]\nMaxLevel=60\n[PlayerLevelUpgradeExp]\n61=100\n",
         ":3: [PlayerLevelUpgradeExp] lists no level from 1 to MaxLevel 60"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::TempDir dir;
        // The other resource files are copied from the source tree, so only the level file differs
        // from a working folder.
        for (const char* file : {"Struct/LevelSystem.xml", "Player/Player.lua", "FarmAFK/FarmAFKC_CalcConsume.lua"})
            dir.Write(file, testsupport::TempDir::Read(source + file));
        dir.Write("Rule/LevelDefine.ini", c.file);
        // The expected line is the command name, then the file's path, then the cause, which
        // carries ":line" when one line is to blame.
        const std::string at = dir.Path() + "Rule/LevelDefine.ini" + c.cause;
        const std::string curve = "levelhost curve: " + at, paced = "levelhost pace: " + at,
                          impact = "levelhost impact: " + at;
        const testsupport::LevelhostFailure failures[] = {
            {{"curve", "--resources", dir.Path()}, 1, curve.c_str()},
            {{"pace", "--resources", dir.Path(), pace}, 1, paced.c_str()},
            {{"impact", source, dir.Path()}, 1, impact.c_str()},
        };
        for (const auto& failure : failures) EXPECT_EQ(testsupport::CheckLevelhostFailure(failure), "");
    }
}

}  // namespace
