// levelhost as a user runs it: options, exit statuses, one-line errors, and
// the JSON transcript of a small scenario, event by event.
#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/RunLevelhost.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestPaths.h"

namespace {

using Outcome = testsupport::LevelhostRun;
using testsupport::RunLevelhostArgs;

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);) lines.push_back(line);
    return lines;
}

std::string HostDir() {
    const std::string path = testpaths::kLevelhost;
    return path.substr(0, path.find_last_of('/') + 1);
}

std::string CliData() { return std::string(testpaths::kTestData) + "/refhost/cli/"; }

TEST(LevelhostCli, OptionsAndExitStatuses) {
    const std::string wrongVersion = HostDir() + "fixtures/levelhost_fixture_wrong_version.so";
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
    };
    for (const auto& c : cases) {
        const std::string what = c.args[0] + (c.args.size() > 1 ? " " + c.args.back() : "");
        const Outcome outcome = RunLevelhostArgs(c.args);
        EXPECT_EQ(outcome.status, c.status) << what << "\n" << outcome.err;
        if (c.inOut != nullptr && *c.inOut == 0) {
            EXPECT_EQ(outcome.out, "") << what;
        }
        if (c.inOut != nullptr && *c.inOut != 0) {
            EXPECT_NE(outcome.out.find(c.inOut), std::string::npos) << what << "\n" << outcome.out;
        }
        if (c.inErr != nullptr) {
            EXPECT_NE(outcome.err.find(c.inErr), std::string::npos) << what << "\n" << outcome.err;
            if (c.status != 2) {
                EXPECT_EQ(Lines(outcome.err).size(), 1u) << what << "\n" << outcome.err;
            }
        }
    }
    const Outcome help = RunLevelhostArgs({"--help"});
    for (const char* option : {"--module", "--resources", "--json", "--help", "--version", "SCENARIO"}) {
        EXPECT_NE(help.out.find(option), std::string::npos) << option;
    }
}

// `curve` and `check` read the module named with --module, not one of their
// own: a module whose curve ignores the files gives its curve, and the check
// says that this module reads the files otherwise.
TEST(LevelhostCli, CurveAndCheckUseTheModuleTheyAreGiven) {
    const std::string fixed = HostDir() + "fixtures/levelhost_fixture_fixed_curve.so";
    const Outcome curve = RunLevelhostArgs({"curve", "--module", fixed});
    EXPECT_EQ(curve.status, 0) << curve.err;
    EXPECT_NE(curve.out.find("level curve: MaxLevel 4\n"), std::string::npos) << curve.out;
    EXPECT_NE(curve.out.find("        4          3000                6000\n"), std::string::npos)
        << curve.out;

    const Outcome check = RunLevelhostArgs({"check", "--module=" + fixed});
    EXPECT_EQ(check.status, 1);
    EXPECT_NE(check.out.find("answers MaxLevel 4, the file gives 60: it reads this file otherwise "
                             "[module-differs]"),
              std::string::npos)
        << check.out;

    const std::string failing = HostDir() + "fixtures/levelhost_fixture_failing_init.so";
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

TEST(LevelhostCli, FailedInitPrintsTheModulesLinesAndExitsOne) {
    const Outcome outcome = RunLevelhostArgs(
        {"--json", "--module", HostDir() + "fixtures/levelhost_fixture_failing_init.so"});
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
    const Outcome outcome = RunLevelhostArgs({});
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_EQ(outcome.err, "");
    for (const char* text : {"== A new player enters the world ==", "run_script   Player\\Player.lua",
                             "sysinfo      2.1 kind 1 \"2001\" [2]", "-> at the top: level 60"}) {
        EXPECT_NE(outcome.out.find(text), std::string::npos) << text;
    }
}

}  // namespace
