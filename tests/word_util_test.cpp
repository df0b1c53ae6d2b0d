/*
 * Tests the narrow and UTF-16 forms of the word helpers against the same table rows, widening each
 * ASCII case unit by unit. Words are 1-based for GetWord and GetWordsFrom and 0-based for
 * FindWord. The tables fix where each helper returns an empty result: word counts past a limit,
 * out-of-range positions, and counts that would run past the end.
 */
#include "Utility/WordUtil.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Every narrow case runs again in wide form: ASCII texts widen unit by unit.
std::u16string Widen(const std::string& text) { return std::u16string(text.begin(), text.end()); }

// Each word is followed by a space, so Words(3) is "w1 w2 w3 " and the trailing space shows up in
// GetWordsFrom results.
std::string Words(int count) {
    std::string text;
    for (int i = 1; i <= count; ++i) text += "w" + std::to_string(i) + " ";
    return text;
}

TEST(WordUtilTest, GetWordAndGetWordsFrom) {
    // Only spaces separate words here: the tab row keeps "tab\there" as one word.
    struct Case {
        std::string text;
        int32_t n;
        const char* word;       // GetWord(text, n)
        const char* wordsFrom;  // GetWordsFrom(text, n)
    };
    // The 33rd word of 33 is already empty for GetWord, while GetWordsFrom still reaches word 128
    // and fails only at 129.
    const std::string thirtyThree = Words(33);
    const std::string oneTwentyNine = Words(129);
    const Case cases[] = {
        {"  alpha  beta", 1, "alpha", "alpha  beta"},
        {"  alpha  beta", 2, "beta", "beta"},
        {"  alpha  beta", 3, "", ""},
        {"alpha  beta gamma", 2, "beta", "beta gamma"},
        {"alpha beta", 1, "alpha", "alpha beta"},
        {"alpha beta ", 2, "beta", "beta "},
        {"tab\there x", 1, "tab\there", "tab\there x"},
        {"", 1, "", ""},
        {"   ", 1, "", ""},
        {"alpha beta", 0, "", ""},
        {"alpha beta", -1, "", ""},
        {thirtyThree, 32, "w32", "w32 w33 "},
        {thirtyThree, 33, "", "w33 "},  // past the word limit, within the words-from one
        {oneTwentyNine, 128, "", "w128 w129 "},
        {oneTwentyNine, 129, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("text \"" + c.text + "\" n " + std::to_string(c.n));
        // A negative n becomes a huge unsigned position, for example -1 becomes 0xFFFFFFFF, and it
        // must still give an empty result.
        const uint32_t from = static_cast<uint32_t>(c.n);
        EXPECT_EQ(GetWord(c.text.c_str(), c.n), c.word);
        EXPECT_EQ(GetWordsFrom(c.text.c_str(), from), c.wordsFrom);
        const std::u16string wide = Widen(c.text);
        EXPECT_EQ(GetWord(wide.c_str(), c.n), Widen(c.word));
        EXPECT_EQ(GetWordsFrom(wide.c_str(), from), Widen(c.wordsFrom));
    }
}

TEST(WordUtilTest, FindWord) {
    struct Case {
        const char* text;
        const char* word;
        int32_t index;
    };
    // Matching is whole-word and case-sensitive and returns the first hit, so "a b a" finds "a" at
    // 0; an empty word is never found.
    const Case cases[] = {
        {"alpha beta", "beta", 1}, {"alpha beta", "Beta", -1}, {"  alpha  beta ", "beta", 1},
        {"alpha beta", "alp", -1}, {"alpha beta", "", -1},      {"a b a", "a", 0},
        {"", "a", -1},             {"w1 w2 w3 w4", "w4", 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("text \"") + c.text + "\" word \"" + c.word + "\"");
        EXPECT_EQ(FindWord(c.text, c.word), c.index);
        EXPECT_EQ(FindWord(Widen(c.text).c_str(), Widen(c.word).c_str()), c.index);
    }
    const std::string many = Words(200);
    // FindWord is expected to reach index 199, well past the word limits of the other two helpers.
    EXPECT_EQ(FindWord(many.c_str(), "w200"), 199);
}

TEST(WordUtilTest, SubString) {
    struct Case {
        uint32_t start;
        uint32_t count;
        const char* expected;
    };
    // A range that runs past the end gives "" rather than being clipped: {4, 3} on six letters
    // fails where {4, 2} gives "ef".
    const Case cases[] = {
        {2, 3, "cde"}, {4, 3, ""},  {4, 2, "ef"}, {0, 6, "abcdef"}, {0, 0, ""},
        {6, 1, ""},    {7, 0, ""},  {5, 0xFFFFFFFFu, ""},  // a count that would wrap start + count
        {0xFFFFFFFFu, 2, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("start " + std::to_string(c.start) + " count " + std::to_string(c.count));
        EXPECT_EQ(SubString("abcdef", c.start, c.count), c.expected);
        EXPECT_EQ(SubString(u"abcdef", c.start, c.count), Widen(c.expected));
    }
}

TEST(WordUtilTest, CaseChangesOnlyAsciiLetters) {
    // Bytes 0x80 and above and wide units past ASCII must come back unchanged; only a-z and A-Z
    // switch case.
    const std::string mixed = "Az09 [m]\x80\xE0\xFF_z";
    EXPECT_EQ(ToUpper(mixed.c_str()), "AZ09 [M]\x80\xE0\xFF_Z");
    EXPECT_EQ(ToLower(mixed.c_str()), "az09 [m]\x80\xE0\xFF_z");
    EXPECT_EQ(ToUpper(u"a\u00e9\u00ff\u0101z"), u"A\u00e9\u00ff\u0101Z");
    EXPECT_EQ(ToLower(u"A\u00c9\u0100Z"), u"a\u00c9\u0100z");
    EXPECT_EQ(ToUpper(static_cast<const char*>(nullptr)), "");
}

TEST(WordUtilTest, LongTextsAreHandledWhole) {
    // A 300-letter word followed by two spaces puts "tail" at position 302, which the SubString
    // check relies on.
    const std::string text = std::string(300, 'x') + "  tail";
    EXPECT_EQ(GetWord(text.c_str(), 2), "tail");
    EXPECT_EQ(ToUpper(text.c_str()), std::string(300, 'X') + "  TAIL");
    EXPECT_EQ(SubString(text.c_str(), 302, 4), "tail");
}

}  // namespace
