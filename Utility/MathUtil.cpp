/*
 * Scales 15-bit std::rand draws into bounded integers and floats, finds a direction angle, and
 * reads or writes one bit of a word. Each random function rejects a bad bound before it draws, so
 * the generator is left untouched.
 */
#include "Utility/MathUtil.h"

#include <cmath>
#include <cstdlib>

namespace {

constexpr float kDrawScale = 1.0f / 32768.0f;
constexpr float kLargeDrawScale = 1.0f / 1073741824.0f;  // 2^-30
constexpr float kTwoPi = 6.2831855f;

uint32_t Draw15() { return static_cast<uint32_t>(std::rand()) & 0x7FFFu; }

}  // namespace

int32_t RandomInt(int32_t n) {
    if (n < 1 || n > 32768) return 0;
    const float r = static_cast<float>(Draw15());
    // Example: a draw of 16384 with n = 10 gives 0.5 * 10 = 5; the largest draw gives
    // (32767/32768) * n, which stays below n.
    return static_cast<int32_t>(r * kDrawScale * static_cast<float>(n));
}

int32_t ScaleLargeDraw(uint32_t high, uint32_t low, int32_t n) {
    // Example: high = low = 32767 gives r = 2^30 - 1, which becomes 2^30 as a float, so the
    // product is exactly n and the clamp returns n - 1.
    const uint32_t r = high * 32768u + low;
    const int32_t result =
        static_cast<int32_t>(static_cast<float>(r) * kLargeDrawScale * static_cast<float>(n));
    // A 30-bit draw near 2^30 rounds to 2^30 as a float, which would give n.
    return result < n ? result : n - 1;
}

int32_t RandomIntLarge(int32_t n) {
    if (n < 1 || n > 1073741824) return 0;
    const uint32_t high = Draw15();
    const uint32_t low = Draw15();
    return ScaleLargeDraw(high, low, n);
}

float RandomFloat(float f) {
    if (!(f > 0.0f)) return 0.0f;
    const float r = static_cast<float>(Draw15());
    return r * kDrawScale * f;
}

float GetDirectionAngle(float x1, float y1, float x2, float y2) {
    const float dx = x2 - x1;
    const float dy = y2 - y1;
    const float length = std::sqrt(dy * dy + dx * dx);
    float angle = std::acos(dy / length);
    // Coinciding points make dy / length the NaN 0 / 0, caught here.
    if (std::isnan(angle)) return 0.0f;
    // acos gives 0..pi; for dx < 0 the angle is mirrored to -pi..0, and the next line moves it to
    // pi..2pi.
    if (dx < 0.0f) angle = -angle;
    if (angle < 0.0f) angle += kTwoPi;
    return angle;
}

uint32_t GetBit(uint32_t word, uint32_t index) {
    if (index > 31) return 0xFFFFFFFFu;
    return (word >> index) & 1u;
}

bool SetBit(uint32_t& word, uint32_t index, uint32_t value) {
    if (index > 31 || value > 1 || GetBit(word, index) == value) return false;
    if (value == 1)
        word |= 1u << index;
    else
        word &= ~(1u << index);
    return true;
}
