/*
 * Narrow and wide word and case helpers: each public overload forwards to one template in the
 * unnamed namespace, built for char and char16_t. View turns a null text into an empty view, so
 * every template works on string views only. WordStart finds where the n-th word begins; GetWord
 * cuts that word out with WordAt, GetWordsFrom keeps everything after it, and FindWord walks the
 * words until one matches.
 */
#include "Utility/WordUtil.h"

#include <string_view>

#include "Utility/TextBasics.h"

namespace {

// Largest n accepted by GetWord and GetWordsFrom; a larger n returns empty without scanning the
// text.
constexpr int32_t kMaxWordIndex = 32;
constexpr uint32_t kMaxWordsFromIndex = 128;

template <typename Char>
std::basic_string_view<Char> View(const Char* text) {
    // A default-built view has size 0, so a null pointer behaves exactly like "".
    return text != nullptr ? std::basic_string_view<Char>(text) : std::basic_string_view<Char>();
}

template <typename Char>
std::basic_string<Char> MapEach(const Char* text, Char (*map)(Char)) {
    std::basic_string<Char> result(View(text));
    for (Char& c : result) c = map(c);
    return result;
}

// The position where the n-th word (1-based) begins, or npos when the text
// has fewer words.
template <typename Char>
size_t WordStart(std::basic_string_view<Char> text, uint32_t n) {
    const Char space = static_cast<Char>(' ');
    size_t pos = 0;
    // Example: "  ab  cd" with n = 2: word 1 starts at 2, the next space is at 4, and word 2
    // starts at 6, which is returned; with n = 3 the search from 8 finds nothing and gives npos.
    for (uint32_t word = 1;; ++word) {
        pos = text.find_first_not_of(space, pos);
        if (pos == std::basic_string_view<Char>::npos || word == n) return pos;
        pos = text.find(space, pos);
        if (pos == std::basic_string_view<Char>::npos) return pos;
    }
}

template <typename Char>
std::basic_string_view<Char> WordAt(std::basic_string_view<Char> text, size_t start) {
    // With no later space the word runs to the end of the text.
    const size_t end = text.find(static_cast<Char>(' '), start);
    return text.substr(start, end == std::basic_string_view<Char>::npos ? text.size() - start
                                                                          : end - start);
}

template <typename Char>
std::basic_string<Char> SubStringOf(const Char* text, uint32_t start, uint32_t count) {
    const std::basic_string_view<Char> view = View(text);
    // Compared without adding, so a huge count cannot wrap past the check.
    if (count == 0 || start > view.size() || count > view.size() - start) return {};
    return std::basic_string<Char>(view.substr(start, count));
}

template <typename Char>
std::basic_string<Char> GetWordOf(const Char* text, int32_t n) {
    // n is range-checked before the cast, so a negative n never turns into a huge unsigned word
    // number.
    if (n < 1 || n > kMaxWordIndex) return {};
    const std::basic_string_view<Char> view = View(text);
    const size_t start = WordStart(view, static_cast<uint32_t>(n));
    if (start == std::basic_string_view<Char>::npos) return {};
    return std::basic_string<Char>(WordAt(view, start));
}

template <typename Char>
std::basic_string<Char> GetWordsFromOf(const Char* text, uint32_t n) {
    if (n < 1 || n > kMaxWordsFromIndex) return {};
    const std::basic_string_view<Char> view = View(text);
    const size_t start = WordStart(view, n);
    if (start == std::basic_string_view<Char>::npos) return {};
    return std::basic_string<Char>(view.substr(start));
}

template <typename Char>
int32_t FindWordOf(const Char* text, const Char* word) {
    const std::basic_string_view<Char> view = View(text);
    const std::basic_string_view<Char> wanted = View(word);
    const Char space = static_cast<Char>(' ');
    int32_t index = 0;
    for (size_t pos = view.find_first_not_of(space); pos != std::basic_string_view<Char>::npos;
         pos = view.find_first_not_of(space, pos), ++index) {
        const std::basic_string_view<Char> current = WordAt(view, pos);
        if (current == wanted) return index;
        // Jumps past the word in one step instead of testing each of its characters.
        pos += current.size();
    }
    return -1;
}

}  // namespace

std::string ToUpper(const char* text) { return MapEach(text, UpperAscii<char>); }
std::u16string ToUpper(const char16_t* text) { return MapEach(text, UpperAscii<char16_t>); }
std::string ToLower(const char* text) { return MapEach(text, LowerAscii<char>); }
std::u16string ToLower(const char16_t* text) { return MapEach(text, LowerAscii<char16_t>); }

std::string SubString(const char* text, uint32_t start, uint32_t count) {
    return SubStringOf(text, start, count);
}
std::u16string SubString(const char16_t* text, uint32_t start, uint32_t count) {
    return SubStringOf(text, start, count);
}

std::string GetWord(const char* text, int32_t n) { return GetWordOf(text, n); }
std::u16string GetWord(const char16_t* text, int32_t n) { return GetWordOf(text, n); }

std::string GetWordsFrom(const char* text, uint32_t n) { return GetWordsFromOf(text, n); }
std::u16string GetWordsFrom(const char16_t* text, uint32_t n) { return GetWordsFromOf(text, n); }

int32_t FindWord(const char* text, const char* word) { return FindWordOf(text, word); }
int32_t FindWord(const char16_t* text, const char16_t* word) { return FindWordOf(text, word); }
