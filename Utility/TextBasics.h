// TextBasics: the small text helpers that the utility units share, one copy
// each: a null text read as the empty text, the length of a wide text, and
// ASCII case folding (only 'A'..'Z' and 'a'..'z' change; every other unit,
// bytes of multi-byte characters included, stays as it is).
#pragma once

#include <cstddef>

// `text`, or the empty text when it is null. The result lives as long as
// `text` (the empty text for ever).
inline const char* OrEmpty(const char* text) { return text != nullptr ? text : ""; }
inline const char16_t* OrEmpty(const char16_t* text) { return text != nullptr ? text : u""; }

// The number of units before the terminator; `text` must not be null.
inline size_t WideLength(const char16_t* text) {
    size_t length = 0;
    while (text[length] != 0) ++length;
    return length;
}

template <typename Char>
constexpr Char LowerAscii(Char c) {
    return (c >= Char('A') && c <= Char('Z')) ? static_cast<Char>(c - Char('A') + Char('a')) : c;
}

template <typename Char>
constexpr Char UpperAscii(Char c) {
    return (c >= Char('a') && c <= Char('z')) ? static_cast<Char>(c - Char('a') + Char('A')) : c;
}
