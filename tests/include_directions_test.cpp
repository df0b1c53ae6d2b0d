// The include-direction check on a small tree that breaks the layer table in
// each way it can: an upward include (also by a relative path), the reference
// host reaching into the module (also in angle brackets) or up into the
// designer tools (which may include the host), a contract included from the platform layer,
// an example using more than the installed headers, and a source outside
// every layer. Build folders are skipped.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/layers/IncludeRules.h"
#include "tests/support/TestPaths.h"

namespace {

layers::IncludeRules ProjectRules() {
    std::ifstream in(std::string(testpaths::kSourceDir) + "/cmake/layers.txt");
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    layers::IncludeRules rules;
    std::string error;
    EXPECT_TRUE(rules.Parse(text, error)) << error;
    return rules;
}

TEST(IncludeDirections, NamesEveryWrongIncludeOfTheFixtureTree) {
    int files = 0;
    const auto findings =
        layers::CheckTree(std::string(testpaths::kTestData) + "/layers", ProjectRules(), &files);
    std::vector<std::string> lines;
    for (const auto& finding : findings) lines.push_back(layers::FormatFinding(finding));
    const std::vector<std::string> expected = {
        "Utility/Upward.cpp:3: utility may not include level/LevelSystem.h (level)",
        "Utility/Upward.cpp:4: utility may not include level/LevelSystem.h (level)",
        "examples/Host.cpp:3: examples may not include Utility/VarList.h (utility)",
        "platform/Files.cpp:2: platform may not include Utility/IVarList.h (contracts)",
        "refhost/lib/Curve.cpp:3: refhost may not include level/LevelSystem.h (level)",
        "refhost/lib/Curve.cpp:4: refhost may not include level/LevelSystem.h (level)",
        "refhost/lib/Tool.cpp:2: refhost may not include designer/check/Check.h (designer)",
        "scripts/tool.cpp: belongs to no layer: add its folder to the layer table",
    };
    EXPECT_EQ(lines, expected);
    EXPECT_EQ(files, 12);  // the two build folders are not read
}

TEST(IncludeDirections, TableLayersAndDirections) {
    const layers::IncludeRules rules = ProjectRules();
    const struct {
        const char* path;
        const char* layer;
    } cases[] = {
        {"Utility/IVarList.h", "contracts"}, {"Utility/VarList.h", "utility"},
        {"module/IModule.h", "contracts"},   {"module/Exports.cpp", "module"},
        {"module/Exports.h", "contracts"},   {"host/IKernel.h", "contracts"},
        {"bench/x.cpp", "tools"},            {"README.md", ""},
        {"designer/shared/PaceRun.h", "designer"}, {"refhost/lib/Host.h", "refhost"},
    };
    for (const auto& c : cases) EXPECT_EQ(rules.LayerOf(c.path), c.layer) << c.path;
    EXPECT_TRUE(rules.MayInclude("module", "platform"));
    EXPECT_TRUE(rules.MayInclude("tools", "refhost"));
    EXPECT_TRUE(rules.MayInclude("designer", "refhost"));
    EXPECT_FALSE(rules.MayInclude("refhost", "designer"));
    EXPECT_FALSE(rules.MayInclude("level", "module"));
    EXPECT_FALSE(rules.MayInclude("refhost", "level"));
    EXPECT_FALSE(rules.MayInclude("utility", ""));
}

TEST(IncludeDirections, MalformedTableLineIsNamed) {
    for (const char* text : {"layer level\n", "# ok\nuses\n", "\nlayers x y/\n"}) {
        layers::IncludeRules rules;
        std::string error;
        EXPECT_FALSE(rules.Parse(text, error)) << text;
        EXPECT_NE(error.find("line "), std::string::npos) << text;
    }
}

}  // namespace
