// TextBasics: the small text helpers that the utility units share, one copy
// each: a null text read as the empty text, and ASCII case folding (only
// 'A'..'Z' and 'a'..'z' change; every other unit, bytes of multi-byte
// characters included, stays as it is). The length of a wide text is
// platform::WideLength (platform/WideText.h).
#pragma once

#include <cstddef>
#include <string_view>

// `text`, or the empty text when it is null. The result lives as long as
// `text` (the empty text for ever).
inline const char* OrEmpty(const char* text) { return text != nullptr ? text : ""; }
inline const char16_t* OrEmpty(const char16_t* text) { return text != nullptr ? text : u""; }

template <typename Char>
constexpr Char LowerAscii(Char c) {
    return (c >= Char('A') && c <= Char('Z')) ? static_cast<Char>(c - Char('A') + Char('a')) : c;
}

template <typename Char>
constexpr Char UpperAscii(Char c) {
    return (c >= Char('a') && c <= Char('z')) ? static_cast<Char>(c - Char('a') + Char('A')) : c;
}

// Equal texts once ASCII letters are folded to one case.
inline bool EqualsIgnoreAsciiCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (LowerAscii(a[i]) != LowerAscii(b[i])) return false;
    return true;
}
