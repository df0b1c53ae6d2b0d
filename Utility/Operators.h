// Operators: conditions and changes written as text ("==", ">=", "+", "/", ...).
//
// Data and scripts express a condition or a change as an operator word beside
// a value; these functions evaluate it. The compare functions say whether the
// relation holds; the apply functions update a number in place. Operator texts
// are matched as whole texts, ignoring ASCII letter case; a text that matches
// none (or a null text) gives false and leaves the target unchanged.
//
// Comparison operators: "==", ">=", "<=", ">", "<", "!=".
// Update operators: "=", "+", "-", "*", "/".
//
// No function keeps state or reports anything; all are safe on any thread.
#pragma once

#include <cstdint>
#include <string>

// Signed 32-bit comparison.
bool CompareInt(const int32_t& left, const int32_t& right, const char* op);
// IEEE comparison: with a NaN on either side only "!=" holds.
bool CompareFloat(const float& left, const float& right, const char* op);
// Byte order (bytes taken as unsigned), shorter prefix first; embedded NULs count.
bool CompareString(const std::string& left, const std::string& right, const char* op);
// 16-bit code-unit order (units taken as unsigned), no locale.
bool CompareWideStr(const std::u16string& left, const std::u16string& right, const char* op);

// "+", "-", "*" wrap in 32 bits; "/" is signed and truncates toward zero.
// Division by 0 and INT32_MIN / -1 have no 32-bit result: the target stays
// unchanged and the answer is false. True when the target was updated.
bool ApplyInt(int32_t& target, const int32_t& operand, const char* op);
// Ordinary float arithmetic (division by zero gives an infinity or a NaN).
// True when the operator was recognised.
bool ApplyFloat(float& target, const float& operand, const char* op);
