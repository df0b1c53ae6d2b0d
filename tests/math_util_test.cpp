/*
 * Tests the random, angle and bit helpers by reseeding the C generator with std::srand before each
 * call, so an expected value can be computed from the same draw the helper takes. Refused bounds
 * return zero and must not consume a draw. Accepted bounds scale the low 15 bits of a draw. The
 * large variant's scaling is checked directly through ScaleLargeDraw on 15-bit high and low
 * halves.
 */
#include "Utility/MathUtil.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

namespace {

constexpr float kPi = 3.14159265f;

// The first draw of the standard generator after seeding with `seed`.
int FirstDrawAfter(unsigned seed) {
    std::srand(seed);
    return std::rand();
}

TEST(MathUtilTest, OutOfRangeBoundsGiveZeroWithoutDrawing) {
    // The first draw after seed 11 is kept aside and the generator is reseeded, so if any refused
    // call below drew a number, the final std::rand would return the second draw instead and the
    // check would fail.
    const int expected = FirstDrawAfter(11);
    std::srand(11);
    EXPECT_EQ(RandomInt(0), 0);
    EXPECT_EQ(RandomInt(-5), 0);
    // The largest bound RandomInt takes is 32768, checked in the next test, so 32769 and 40000 lie
    // just past it; RandomIntLarge takes up to 1073741824, and the case below exceeds it by one.
    EXPECT_EQ(RandomInt(40000), 0);
    EXPECT_EQ(RandomInt(32769), 0);
    EXPECT_EQ(RandomIntLarge(0), 0);
    EXPECT_EQ(RandomIntLarge(1073741825), 0);
    EXPECT_EQ(RandomFloat(-1.0f), 0.0f);
    EXPECT_EQ(RandomFloat(0.0f), 0.0f);
    EXPECT_EQ(std::rand(), expected) << "a refused bound drew from the generator";
}

TEST(MathUtilTest, DrawsTakeFifteenBitsAndStayBelowTheBound) {
    // One draw each, its low 15 bits scaled as r / 32768 * n.
    std::srand(5);
    // Only the low 15 bits take part, so the expected value masks the draw; with r = 16384 and n =
    // 1000 the helper gives 16384 / 32768 * 1000 = 500.
    const int r = std::rand() & 0x7FFF;
    std::srand(5);
    EXPECT_EQ(RandomInt(1000), static_cast<int>(r / 32768.0f * 1000.0f));
    std::srand(5);
    EXPECT_FLOAT_EQ(RandomFloat(2.0f), r / 32768.0f * 2.0f);

    std::srand(1);
    for (int i = 0; i < 2000; ++i) {
        // With n = 1, r / 32768 stays below 1, so the truncated result is 0 for every draw.
        EXPECT_EQ(RandomInt(1), 0);
        const int32_t small = RandomInt(32768);
        ASSERT_TRUE(small >= 0 && small < 32768) << small;
        const int32_t large = RandomIntLarge(1073741824);
        ASSERT_TRUE(large >= 0 && large < 1073741824) << large;
        const float f = RandomFloat(0.5f);
        ASSERT_TRUE(f >= 0.0f && f < 0.5f) << f;
    }
}

TEST(MathUtilTest, LargeDrawIsScaledAndNeverReachesTheBound) {
    struct Case {
        uint32_t high, low;
        int32_t n;
        int32_t expected;
    };
    // High and low combine as high * 32768 + low over 2^30, so 16384 and 0 is exactly a half. Both
    // at 32767 give 2^30 − 1, whose quotient rounds to 1.0 in float, yet the expected values stay
    // at n − 1 (2 for 3, 0 for 1), so the result is held below the bound.
    const Case cases[] = {
        {0, 0, 1000, 0},
        {16384, 0, 1000, 500},             // exactly one half
        {16384, 0, 1073741824, 536870912},
        {32767, 32767, 3, 2},              // 2^30 - 1 rounds to 2^30 in single precision
        {32767, 32767, 1073741824, 1073741823},
        {32767, 32767, 1, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ScaleLargeDraw(c.high, c.low, c.n), c.expected)
            << "high " << c.high << " low " << c.low << " n " << c.n;
}

TEST(MathUtilTest, DirectionAngleFromPlusYTowardPlusX) {
    struct Case {
        float x1, y1, x2, y2;
        float angle;
    };
    // Angles run clockwise from +y. From (2, 2) to (1, 3) is dx −1 and dy +1, hence 7π/4. A
    // zero-length step gives 0, even away from the origin at (5, −3).
    const Case cases[] = {
        {0, 0, 0, 1, 0.0f},          {0, 0, 1, 0, kPi / 2},
        {0, 0, 0, -1, kPi},          {0, 0, -1, 0, 3 * kPi / 2},
        {0, 0, 1, 1, kPi / 4},       {2, 2, 1, 3, 7 * kPi / 4},
        {0, 0, 0, 0, 0.0f},          {5, -3, 5, -3, 0.0f},
        {1, 1, 1, 1e6f, 0.0f},
    };
    for (const Case& c : cases) {
        const float angle = GetDirectionAngle(c.x1, c.y1, c.x2, c.y2);
        EXPECT_NEAR(angle, c.angle, 1e-5f)
            << "(" << c.x1 << ", " << c.y1 << ") to (" << c.x2 << ", " << c.y2 << ")";
        // 6.2831855f is 2π in float, and the range excludes it.
        EXPECT_TRUE(angle >= 0.0f && angle < 6.2831855f) << angle;
    }
}

TEST(MathUtilTest, GetAndSetBits) {
    struct Case {
        uint32_t word;
        uint32_t index;
        uint32_t value;      // for SetBit
        uint32_t bitBefore;  // GetBit(word, index)
        bool changed;
        uint32_t after;
    };
    // SetBit returns whether the word changed. A value other than 0 or 1 changes nothing. An index
    // of 32 or more makes GetBit return 0xFFFFFFFF and leaves the word alone.
    const Case cases[] = {
        {0x0, 0, 1, 0, true, 0x1},
        {0x1, 0, 1, 1, false, 0x1},  // already set
        {0x1, 0, 0, 1, true, 0x0},
        {0x0, 0, 0, 0, false, 0x0},  // already clear
        {0x0, 31, 1, 0, true, 0x80000000u},
        {0xFFFFFFFFu, 31, 0, 1, true, 0x7FFFFFFFu},
        {0x10, 4, 2, 1, false, 0x10},  // value neither 0 nor 1
        {0x0, 4, 2, 0, false, 0x0},
        {0x5, 32, 1, 0xFFFFFFFFu, false, 0x5},
        {0x5, 1000, 0, 0xFFFFFFFFu, false, 0x5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "word " << std::hex << c.word << " index " << std::dec
                                        << c.index << " value " << c.value);
        EXPECT_EQ(GetBit(c.word, c.index), c.bitBefore);
        uint32_t word = c.word;
        EXPECT_EQ(SetBit(word, c.index, c.value), c.changed);
        EXPECT_EQ(word, c.after);
    }
}

}  // namespace
