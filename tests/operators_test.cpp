// Operator texts: each relation and update per type, signed and unsigned
// orders, NaN, unknown texts, and the two divisions without a 32-bit result.
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include <gtest/gtest.h>

#include "Utility/Operators.h"

namespace {

// The six relation texts, in the order that indexes the kWhen tables.
const char* const kRelations[] = {"==", ">=", "<=", ">", "<", "!="};
// Near misses of valid texts: padded, doubled, assignment forms and the empty text. No comparison
// may accept any of them.
const char* const kUnknownTexts[] = {"=",  "<>", "+=", "=>", "", " ==", "== ", "===",
                                     "eq", "!",  "=<", "-",  "!==", "<<"};

// Expected results of the six relations, in kRelations order, for
// left < right, left == right and left > right.
constexpr bool kWhenLess[] = {false, false, true, false, true, true};
constexpr bool kWhenEqual[] = {true, true, true, false, false, false};
constexpr bool kWhenGreater[] = {false, true, false, true, false, true};

// Runs compare on the pair as less against greater, less against itself and greater against less
// for each relation. It then requires every unknown text to give false on both an unequal and an
// equal pair, and a null operator to give false on the equal pair.
template <typename T, typename Compare>
void ExpectOrdered(const T& less, const T& greater, Compare compare, const char* what) {
    for (int i = 0; i < 6; ++i) {
        const char* op = kRelations[i];
        EXPECT_EQ(compare(less, greater, op), kWhenLess[i]) << what << " less " << op;
        EXPECT_EQ(compare(less, less, op), kWhenEqual[i]) << what << " equal " << op;
        EXPECT_EQ(compare(greater, less, op), kWhenGreater[i]) << what << " greater " << op;
    }
    for (const char* op : kUnknownTexts) {
        EXPECT_FALSE(compare(less, greater, op)) << what << " unknown '" << op << "'";
        EXPECT_FALSE(compare(less, less, op)) << what << " unknown '" << op << "'";
    }
    EXPECT_FALSE(compare(less, less, nullptr)) << what << " null operator";
}

TEST(CompareTest, EveryRelationOnOrderedPairsOfEachType) {
    const int32_t kMin = std::numeric_limits<int32_t>::min();
    const int32_t kMax = std::numeric_limits<int32_t>::max();
    // Pairs at the ends of int32_t, where the difference of the two does not fit in 32 bits; kMin
    // with −1 stays wholly in the negative range.
    const struct { int32_t less, greater; } ints[] = {{-1, 1}, {kMin, kMax}, {kMin, -1}, {0, 1}};
    for (const auto& c : ints) {
        ExpectOrdered(c.less, c.greater, CompareInt,
                      ("int " + std::to_string(c.less) + " " + std::to_string(c.greater)).c_str());
    }

    const float inf = std::numeric_limits<float>::infinity();
    // 1.0000001f is the next float above 1.0, so the order must hold down to one unit in the last
    // place; the infinities bound the whole range.
    const struct { float less, greater; } floats[] = {{-1.5f, 2.0f}, {-inf, inf}, {1.0f, 1.0000001f}};
    for (const auto& c : floats) {
        ExpectOrdered(c.less, c.greater, CompareFloat,
                      ("float " + std::to_string(c.less) + " " + std::to_string(c.greater)).c_str());
    }

    // Bytes are unsigned: 0x80 sorts after every ASCII byte. A prefix is
    // smaller, and an embedded NUL is a byte like any other.
    const struct { std::string less, greater; } strings[] = {
        {"abc", "abd"}, {"ab", "abc"}, {"abc", "b"}, {"", "a"}, {"z", "\x80"},
        {"\x7f", "\xff"}, {std::string("a"), std::string("a\0", 2)},
        {std::string("a\0b", 3), std::string("a\0c", 3)},
    };
    for (const auto& c : strings) {
        ExpectOrdered(c.less, c.greater, CompareString, ("string '" + c.less + "' '" + c.greater + "'").c_str());
    }

    // Code-unit order, not code-point order: a surrogate unit (U+10000 is
    // D800 DC00) sorts before U+FFFF.
    const struct { std::u16string less, greater; const char* name; } wides[] = {
        {u"abc", u"abd", "abc abd"},   {u"ab", u"abc", "ab abc"},
        {u"z", u"\u0080", "z U+0080"}, {u"\u00ff", u"\u0100", "U+00FF U+0100"},
        {u"\U00010000", u"\uffff", "U+10000 U+FFFF"}, {u"\u7fff", u"\u8000", "U+7FFF U+8000"},
        {std::u16string(u"a"), std::u16string(u"a\0", 2), "a a-NUL"},
    };
    for (const auto& c : wides) ExpectOrdered(c.less, c.greater, CompareWideStr, c.name);
}

// Any comparison with NaN is unordered: every relation is false except "!=", whichever side the
// NaN is on.
TEST(CompareTest, FloatNanAndSignedZero) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (const char* op : kRelations) {
        const bool expected = std::string(op) == "!=";
        EXPECT_EQ(CompareFloat(nan, 1.0f, op), expected) << "NaN left " << op;
        EXPECT_EQ(CompareFloat(1.0f, nan, op), expected) << "NaN right " << op;
        EXPECT_EQ(CompareFloat(nan, nan, op), expected) << "NaN both " << op;
    }
    // Minus zero and zero compare equal, with neither below the other.
    EXPECT_TRUE(CompareFloat(-0.0f, 0.0f, "=="));
    EXPECT_FALSE(CompareFloat(-0.0f, 0.0f, "<"));
}

TEST(ApplyIntTest, UpdatesWrapAndTruncate) {
    const int32_t kMin = std::numeric_limits<int32_t>::min();
    const int32_t kMax = std::numeric_limits<int32_t>::max();
    // Integer updates wrap modulo 2^32: kMax + 1 is kMin, 65536 * 65536 is 0, and kMin * −1 is
    // kMin. Division truncates toward zero, so −7 / 2 is −3. kMin / 1 and kMin / 2 have valid
    // quotients, unlike kMin / −1 further down.
    const struct { int32_t target, operand; const char* op; bool ok; int32_t result; } cases[] = {
        {5, 12, "=", true, 12},
        {7, 2, "/", true, 3},
        {-7, 2, "/", true, -3},
        {7, -2, "/", true, -3},
        {-7, -2, "/", true, 3},
        {kMin, 1, "/", true, kMin},
        {kMin, 2, "/", true, kMin / 2},
        {kMax, 1, "+", true, kMin},
        {kMin, 1, "-", true, kMax},
        {-3, 5, "-", true, -8},
        {65536, 65536, "*", true, 0},
        {kMin, -1, "*", true, kMin},
        {-4, 3, "*", true, -12},
        // No 32-bit quotient: the target stays and the answer is false.
        {7, 0, "/", false, 7},
        {0, 0, "/", false, 0},
        {kMin, -1, "/", false, kMin},
        // Comparison texts and unknown texts change nothing.
        {7, 2, "==", false, 7},
        {7, 2, "+=", false, 7},
        {7, 2, "<>", false, 7},
        {7, 2, "", false, 7},
        {7, 2, " +", false, 7},
        {7, 2, "++", false, 7},
        {7, 2, nullptr, false, 7},
    };
    // Each case starts from a fresh copy of the target, so the returned flag and the written value
    // are checked per row.
    for (const auto& c : cases) {
        int32_t target = c.target;
        EXPECT_EQ(ApplyInt(target, c.operand, c.op), c.ok)
            << c.target << " '" << (c.op ? c.op : "(null)") << "' " << c.operand;
        EXPECT_EQ(target, c.result) << c.target << " '" << (c.op ? c.op : "(null)") << "' " << c.operand;
    }
}

TEST(ApplyFloatTest, UpdatesFollowIeeeArithmetic) {
    const float inf = std::numeric_limits<float>::infinity();
    // Unlike the integer version, float division by zero is accepted and gives an infinity with
    // the sign of the dividend. Comparison and compound texts are refused as for integers.
    const struct { float target, operand; const char* op; bool ok; float result; } cases[] = {
        {1.0f, 0.25f, "=", true, 0.25f},
        {1.5f, 2.25f, "+", true, 3.75f},
        {1.5f, 2.25f, "-", true, -0.75f},
        {1.5f, -2.0f, "*", true, -3.0f},
        {1.0f, 4.0f, "/", true, 0.25f},
        {1.0f, 0.0f, "/", true, inf},
        {-1.0f, 0.0f, "/", true, -inf},
        {1.0f, 2.0f, "!=", false, 1.0f},
        {1.0f, 2.0f, "*=", false, 1.0f},
        {1.0f, 2.0f, "", false, 1.0f},
        {1.0f, 2.0f, nullptr, false, 1.0f},
    };
    for (const auto& c : cases) {
        float target = c.target;
        EXPECT_EQ(ApplyFloat(target, c.operand, c.op), c.ok)
            << c.target << " '" << (c.op ? c.op : "(null)") << "' " << c.operand;
        EXPECT_EQ(target, c.result) << c.target << " '" << (c.op ? c.op : "(null)") << "' " << c.operand;
    }
    // 0 / 0 gives NaN and is accepted. It is checked with std::isnan because NaN never equals
    // itself, so it cannot sit in the table above.
    float target = 0.0f;
    EXPECT_TRUE(ApplyFloat(target, 0.0f, "/"));
    EXPECT_TRUE(std::isnan(target));
}

}  // namespace
