// UTF-16 units and code points, shared by the codecs.
#pragma once

#include <cstddef>

namespace platform {

constexpr char16_t kReplacementCharacter = 0xFFFD;

inline bool IsHighSurrogate(char32_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
inline bool IsLowSurrogate(char32_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }
inline bool IsSurrogate(char32_t unit) { return unit >= 0xD800 && unit <= 0xDFFF; }

// The code point at `in` (`left` > 0 units): a surrogate pair joined (`step`
// 2), else the unit itself, lone surrogates included (`step` 1).
inline char32_t NextCodePoint(const char16_t* in, size_t left, size_t& step) {
    const char32_t unit = in[0];
    step = 1;
    if (IsHighSurrogate(unit) && left > 1 && IsLowSurrogate(in[1])) {
        step = 2;
        return 0x10000 + ((unit - 0xD800) << 10) + (in[1] - 0xDC00);
    }
    return unit;
}

// Writes a code point as one unit or a surrogate pair; false when it does
// not fit whole.
template <class Output>
bool PutCodePoint(char32_t codePoint, Output& out) {
    if (codePoint < 0x10000) {
        if (!out.Fits(1)) return false;
        out.Put(static_cast<char16_t>(codePoint));
        return true;
    }
    if (!out.Fits(2)) return false;
    out.Put(static_cast<char16_t>(0xD7C0 + (codePoint >> 10)));
    out.Put(static_cast<char16_t>(0xDC00 | (codePoint & 0x3FF)));
    return true;
}

}  // namespace platform
