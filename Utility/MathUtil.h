// MathUtil: random numbers below a bound, the direction angle between two
// points and single bits of a 32-bit flag word.
//
// The random functions draw 15-bit values from the standard generator
// (std::rand) and never seed it: seeding is the program's choice. glibc's
// rand yields 31 bits, so each draw keeps its low 15 bits (rand() & 0x7FFF),
// a value in 0..32767 as on systems whose RAND_MAX is 32767. Like rand
// itself they are not thread-safe.
#pragma once

#include <cstdint>

// An integer in 0..n-1 from one draw; 0 without drawing when n < 1 or
// n > 32768.
int32_t RandomInt(int32_t n);

// An integer in 0..n-1 from two draws (a 30-bit number); 0 without drawing
// when n < 1 or n > 1073741824.
int32_t RandomIntLarge(int32_t n);

// The arithmetic of RandomIntLarge for the draws `high` and `low` (each
// 0..32767): (high * 32768 + low) * 2^-30 * n in single precision, truncated,
// and kept below n where single precision rounds the product up to n.
int32_t ScaleLargeDraw(uint32_t high, uint32_t low, int32_t n);

// A float in [0, f) from one draw; 0 without drawing when f <= 0.
float RandomFloat(float f);

// The angle in radians, 0 <= angle < 2 pi, of the direction from (x1, y1) to
// (x2, y2), measured from +y and growing toward +x: (0, 1) is 0, (1, 0) is
// pi/2. Coinciding points give 0.
float GetDirectionAngle(float x1, float y1, float x2, float y2);

// Bit `index` (0 = lowest) of `word`: 0 or 1; 0xFFFFFFFF when index > 31.
uint32_t GetBit(uint32_t word, uint32_t index);

// Sets bit `index` of `word` to `value` (0 or 1). True when the word
// changed; false, leaving it as it was, when index > 31, value is neither 0
// nor 1, or the bit already holds value.
bool SetBit(uint32_t& word, uint32_t index, uint32_t value);
