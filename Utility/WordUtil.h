// WordUtil: letter case and words of space-separated texts (command-like
// strings, name lists), each in a narrow form (bytes, std::string) and a wide
// form (16-bit units, std::u16string) with the same rules.
//
// Words are separated by the space character only (0x20, or the wide
// space): runs of spaces count as one separator, leading and trailing spaces
// make no empty words, and tabs belong to words. Case changes touch only the
// ASCII letters; every other byte or unit stays as it is. The caller's text
// is never changed; a null text counts as empty. Every result is a new
// string; nothing keeps state.
#pragma once

#include <cstdint>
#include <string>

// The text with a..z turned into A..Z.
std::string ToUpper(const char* text);
std::u16string ToUpper(const char16_t* text);

// The text with A..Z turned into a..z.
std::string ToLower(const char* text);
std::u16string ToLower(const char16_t* text);

// `count` characters from position `start` (0-based); empty when count is 0
// or the range reaches past the end of the text.
std::string SubString(const char* text, uint32_t start, uint32_t count);
std::u16string SubString(const char16_t* text, uint32_t start, uint32_t count);

// The n-th word (1-based); empty when n < 1, n > 32, or the text has fewer
// than n words.
std::string GetWord(const char* text, int32_t n);
std::u16string GetWord(const char16_t* text, int32_t n);

// The text from the first character of its n-th word (1-based) to the end,
// later spaces included; empty when n < 1, n > 128, or the text has fewer
// than n words.
std::string GetWordsFrom(const char* text, uint32_t n);
std::u16string GetWordsFrom(const char16_t* text, uint32_t n);

// The 0-based index of the first word equal to `word` (case-sensitive); -1
// when no word is.
int32_t FindWord(const char* text, const char* word);
int32_t FindWord(const char16_t* text, const char16_t* word);
