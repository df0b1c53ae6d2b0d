/*
 * Parses an operator text into a Relation or Update code by scanning a small table, then evaluates
 * it. Comparisons go through one template over the value type; integer and float updates go
 * through a switch on the code. Nothing is shared between calls. An unrecognised text maps to the
 * kNone code, which every switch turns into false.
 */
#include "Utility/Operators.h"

#include <cstdint>

namespace {

enum class Relation { kNone, kEqual, kGreaterEqual, kLessEqual, kGreater, kLess, kNotEqual };
enum class Update { kNone, kAssign, kAdd, kSubtract, kMultiply, kDivide };

char LowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// Whole-text match ignoring ASCII letter case.
bool SameOperator(const char* text, const char* word) {
    // The loop stops at the end of either text, and the check below requires both to end together,
    // so ">" does not match ">=" and "=" does not match "==".
    for (; *text != '\0' && *word != '\0'; ++text, ++word) {
        if (LowerAscii(*text) != LowerAscii(*word)) return false;
    }
    return *text == '\0' && *word == '\0';
}

// ORDER: the texts are tried in this order.
Relation ParseRelation(const char* op) {
    static const struct { const char* text; Relation relation; } kRelations[] = {
        {"==", Relation::kEqual},   {">=", Relation::kGreaterEqual}, {"<=", Relation::kLessEqual},
        {">", Relation::kGreater}, {"<", Relation::kLess},          {"!=", Relation::kNotEqual},
    };
    if (op == nullptr) return Relation::kNone;
    for (const auto& entry : kRelations) {
        if (SameOperator(op, entry.text)) return entry.relation;
    }
    return Relation::kNone;
}

// ORDER: the texts are tried in this order.
Update ParseUpdate(const char* op) {
    static const struct { const char* text; Update update; } kUpdates[] = {
        {"=", Update::kAssign},   {"+", Update::kAdd},    {"-", Update::kSubtract},
        {"*", Update::kMultiply}, {"/", Update::kDivide},
    };
    if (op == nullptr) return Update::kNone;
    for (const auto& entry : kUpdates) {
        if (SameOperator(op, entry.text)) return entry.update;
    }
    return Update::kNone;
}

// Evaluates with the type's own operators, so IEEE rules hold for NaN and the
// standard strings compare their units as unsigned.
template <typename T>
bool Holds(Relation relation, const T& left, const T& right) {
    switch (relation) {
        case Relation::kEqual: return left == right;
        case Relation::kGreaterEqual: return left >= right;
        case Relation::kLessEqual: return left <= right;
        case Relation::kGreater: return left > right;
        case Relation::kLess: return left < right;
        case Relation::kNotEqual: return left != right;
        case Relation::kNone: break;
    }
    // Reached only for kNone, so an unknown operator compares as false whatever the values.
    return false;
}

// Unsigned results are converted back to the two's-complement value, as C++20 defines the
// conversion; for example, 0x7FFFFFFF + 1 becomes INT32_MIN.
int32_t Wrap(uint32_t value) { return static_cast<int32_t>(value); }

}  // namespace

bool CompareInt(const int32_t& left, const int32_t& right, const char* op) {
    return Holds(ParseRelation(op), left, right);
}

bool CompareFloat(const float& left, const float& right, const char* op) {
    return Holds(ParseRelation(op), left, right);
}

bool CompareString(const std::string& left, const std::string& right, const char* op) {
    return Holds(ParseRelation(op), left, right);
}

bool CompareWideStr(const std::u16string& left, const std::u16string& right, const char* op) {
    return Holds(ParseRelation(op), left, right);
}

bool ApplyInt(int32_t& target, const int32_t& operand, const char* op) {
    // The arithmetic runs on unsigned copies because signed overflow is undefined while unsigned
    // wraps modulo 2^32: -1 becomes 0xFFFFFFFF, and 5 + 0xFFFFFFFF wraps to 4.
    const uint32_t a = static_cast<uint32_t>(target);
    const uint32_t b = static_cast<uint32_t>(operand);
    switch (ParseUpdate(op)) {
        case Update::kAssign: target = operand; return true;
        case Update::kAdd: target = Wrap(a + b); return true;
        case Update::kSubtract: target = Wrap(a - b); return true;
        case Update::kMultiply: target = Wrap(a * b); return true;
        case Update::kDivide:
            // Both cases are rejected before dividing, since each would be undefined; the target
            // keeps its value.
            if (operand == 0 || (target == INT32_MIN && operand == -1)) return false;
            // Example: -7 / 2 gives -3.
            target = target / operand;
            return true;
        case Update::kNone: break;
    }
    return false;
}

bool ApplyFloat(float& target, const float& operand, const char* op) {
    switch (ParseUpdate(op)) {
        case Update::kAssign: target = operand; return true;
        case Update::kAdd: target = target + operand; return true;
        case Update::kSubtract: target = target - operand; return true;
        case Update::kMultiply: target = target * operand; return true;
        // There is no zero check: 1.0f / 0.0f gives +infinity and 0.0f / 0.0f gives a NaN, and
        // either is stored.
        case Update::kDivide: target = target / operand; return true;
        case Update::kNone: break;
    }
    return false;
}
