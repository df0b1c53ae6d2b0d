// The world setting "ExpMulNpc" as a number. The setting is text that the
// game world module answers on every NPC grant; it seldom changes, so the
// last short text and its value are remembered. Used on the host's logic
// thread only.
#pragma once

#include <cstddef>

namespace level {

class CWorldNumber {
public:
    // The decimal number at the start of text (blanks, sign, digits, decimal
    // point, exponent); 0.0 when text (or null) holds none. Words such as
    // "inf" and hexadecimal forms are not numbers here.
    float Read(const char* text);

private:
    static constexpr size_t kMaxText = 24;
    // Compared by content: the sibling may rewrite its text in place.
    char text_[kMaxText] = {};
    float value_ = 0.0f;
    bool valid_ = false;
};

}  // namespace level
