// The level system's vocabulary (command numbers, message ids, the prize
// kind, the schema path) is written once, in module/LevelVocabulary.h. Code
// outside module/ and level/ takes it from there: a bare copy would stop
// agreeing in silence when a number changes. This test reads the code of
// the other product layers (comments skipped) and names every such copy.
// The tests are not read: they hold the numbers the module must send.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <string>
#include <vector>

#include "module/LevelVocabulary.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestPaths.h"

namespace {

namespace vocabulary = level_vocabulary;

// A token of code: a string literal's content, or a number with what stood
// before it on the line.
struct Token {
    bool text;
    std::string value;
    std::string before;  // the code of the line up to the token
};

bool IsWordChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '.'; }

// The string literals and numbers of C++ source, comments and character
// literals skipped.
std::vector<Token> CodeTokens(const std::string& source) {
    std::vector<Token> tokens;
    std::string line;  // code of the current line so far
    for (size_t i = 0; i < source.size();) {
        const char c = source[i];
        if (c == '\n') {
            line.clear();
            ++i;
        } else if (source.compare(i, 2, "//") == 0) {
            i = source.find('\n', i);
            if (i == std::string::npos) break;
        } else if (source.compare(i, 2, "/*") == 0) {
            const size_t end = source.find("*/", i + 2);
            i = end == std::string::npos ? source.size() : end + 2;
        } else if (c == '"' || c == '\'') {
            std::string value;
            for (++i; i < source.size() && source[i] != c && source[i] != '\n'; ++i) {
                if (source[i] == '\\' && i + 1 < source.size()) value += source[i++];
                value += source[i];
            }
            ++i;
            if (c == '"') tokens.push_back({true, value, line});
            line += c == '"' ? "\"\"" : "''";
        } else if (std::isdigit(static_cast<unsigned char>(c)) && (i == 0 || !IsWordChar(source[i - 1]))) {
            size_t end = i;
            while (end < source.size() && IsWordChar(source[end])) ++end;
            tokens.push_back({false, source.substr(i, end - i), line});
            line += source.substr(i, end - i);
            i = end;
        } else {
            line += c;
            ++i;
        }
    }
    return tokens;
}

std::string Trimmed(const std::string& text) {
    const size_t end = text.find_last_not_of(" \t");
    return end == std::string::npos ? "" : text.substr(0, end + 1);
}

// Why a token copies the vocabulary, "" when it does not. 50 is too common
// a number to refuse everywhere: it counts where it is compared or stands
// on a line about a command.
std::string CopiedWord(const Token& token) {
    const char* ids[] = {vocabulary::message::kLevelReached,     vocabulary::message::kExpGained,
                         vocabulary::message::kExpGainedWithMul, vocabulary::message::kAreaBonus,
                         vocabulary::message::kExpGainedReason7, vocabulary::message::kExpHalved,
                         vocabulary::message::kNoExp};
    if (token.text) {
        for (const char* id : ids)
            if (token.value == id) return "message id " + token.value;
        std::string schema = vocabulary::kSchemaFile;
        if (token.value.find(schema) != std::string::npos) return "schema path";
        schema.replace(schema.find('/'), 1, "\\\\");
        if (token.value.find(schema) != std::string::npos) return "schema path";
        return "";
    }
    const std::string number = token.value;
    if (number == std::to_string(vocabulary::command::kExpGranted)) return "command " + number;
    if (number == std::to_string(vocabulary::kPrizeKindExp)) return "prize kind " + number;
    if (number == std::to_string(vocabulary::command::kLevelChanged)) {
        const std::string before = Trimmed(token.before);
        const auto endsWith = [&](const std::string& end) {
            return before.size() >= end.size() && before.compare(before.size() - end.size(), end.size(), end) == 0;
        };
        if (endsWith("==") || endsWith("!=") || endsWith("case") ||
            token.before.find("ommand") != std::string::npos)
            return "command " + number;
    }
    return "";
}

// "refhost/lib/Transcript.cpp: command 175" for each copy under `root`.
std::vector<std::string> CopiesUnder(const std::filesystem::path& root) {
    std::vector<std::string> copies;
    for (const char* layer : {"host", "platform", "Utility", "refhost", "designer", "examples"}) {
        if (!std::filesystem::exists(root / layer)) continue;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(root / layer)) {
            const std::string extension = entry.path().extension().string();
            if (!entry.is_regular_file() || (extension != ".cpp" && extension != ".h")) continue;
            for (const Token& token : CodeTokens(testsupport::TempDir::Read(entry.path().string()))) {
                const std::string why = CopiedWord(token);
                if (!why.empty())
                    copies.push_back(std::filesystem::relative(entry.path(), root).string() + ": " + why);
            }
        }
    }
    return copies;
}

TEST(VocabularyLiterals, NoLayerOutsideTheModuleCopiesIt) {
    EXPECT_EQ(CopiesUnder(testpaths::kSourceDir), std::vector<std::string>{});
}

TEST(VocabularyLiterals, CopiesInCodeAreFoundAndCommentsAreNot) {
    testsupport::TempDir tree;
    tree.Write("refhost/A.cpp",
               "// command 175 and message \"2001\" in a comment\n"
               "/* 5001 */ int width = 50; int step = 1750;\n"
               "const char* help = \"50 levels\";\n");
    tree.Write("designer/B.cpp",
               "if (args[0].i == 175) return 1;\n"
               "if (args[0].i == 50) return 2;\n"
               "constexpr int kCommandLevelChanged = 50;\n"
               "SetPrizeMul(5001, 0.5f);\n"
               "Send(\"17018\"); Load(\"DIR/Struct/LevelSystem.xml\");\n");
    tree.Write("level/C.cpp", "Send(\"2003\", 175);\n");  // the module's own layer
    const std::vector<std::string> expected = {
        "designer/B.cpp: command 175",     "designer/B.cpp: command 50",
        "designer/B.cpp: command 50",      "designer/B.cpp: prize kind 5001",
        "designer/B.cpp: message id 17018", "designer/B.cpp: schema path",
    };
    EXPECT_EQ(CopiesUnder(tree.Path()), expected);
}

}  // namespace
