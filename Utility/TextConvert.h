// TextConvert: moves values between narrow text (bytes in a code page),
// wide text (UTF-16, char16_t) and numbers, including the "%d.%d" text form
// of an ObjectId.
//
// Every function returning a string builds a new one and keeps no state; all
// are safe to call from any thread. A null text argument counts as the empty
// text. Code page 0 is the process's ANSI code page (platform/CodePage.h),
// 65001 UTF-8. No function reports an error: a text that cannot be converted
// (an unknown code page, for example) gives an empty result, an unreadable
// number 0, an unreadable object text the null ObjectId. Characters that the
// target code page cannot represent become '?' (U+FFFD in UTF-8), malformed
// input bytes U+FFFD.
//
// Texts under 256 units are converted through a fixed work buffer: nothing is
// allocated besides the result.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "host/ObjectId.h"

// Narrow <-> wide, the whole text. The text ends at its first NUL, also in
// the std::string and std::u16string overloads: they convert `text.c_str()`,
// so nothing after an embedded NUL is converted. Counted text with NULs
// goes through platform/CodePage.h.
std::u16string StringToWideStr(const char* text, uint32_t codePage = 0);
std::u16string StringToWideStr(const std::string& text, uint32_t codePage = 0);
std::string WideStrToString(const char16_t* text, uint32_t codePage = 0);
std::string WideStrToString(const std::u16string& text, uint32_t codePage = 0);
std::u16string Utf8ToWideStr(const char* text);
std::u16string Utf8ToWideStr(const std::string& text);
std::string WideStrToUtf8(const char16_t* text);
std::string WideStrToUtf8(const std::u16string& text);

// Conversion into a caller's buffer, always terminated when anything is
// written. The wide buffer's size is in bytes (it holds bufferBytes / 2
// units). A text that does not fit is cut at the last whole character that
// fits; an unconvertible text leaves the buffer empty. A size of 0 (a wide
// size under 2) or a null buffer writes nothing. Returns `buffer`.
char16_t* StringToWideStrBuf(const char* text, char16_t* buffer, size_t bufferBytes,
                             uint32_t codePage = 0);
char* WideStrToStringBuf(const char16_t* text, char* buffer, size_t bufferBytes,
                         uint32_t codePage = 0);

// Bytes needed for the converted text including its terminator; 0 when the
// text cannot be converted.
size_t StringToWideStrSize(const char* text, uint32_t codePage = 0);
size_t WideStrToStringSize(const char16_t* text, uint32_t codePage = 0);

// Text to number: decimal, leading white space skipped, reading stops at the
// first character that does not belong to the number; no number gives 0.
// Integers outside the signed 32-bit range are clamped to its nearest limit;
// floats are rounded as NarrowToFloat rounds.
// The wide forms read the whole text, converted to the ANSI code page.
int32_t StringToInt(const char* text);
int32_t StringToInt(const std::string& text);
float StringToFloat(const char* text);
float StringToFloat(const std::string& text);
int32_t WideStrToInt(const char16_t* text);
int32_t WideStrToInt(const std::u16string& text);
float WideStrToFloat(const char16_t* text);
float WideStrToFloat(const std::u16string& text);

// The nearest float to a double, as the hardware rounds, without the
// undefined conversion of a value beyond FLT_MAX: those below the midpoint
// between FLT_MAX and 2^128 round down to FLT_MAX ("3.4028235e38", the usual
// short form of FLT_MAX, lies above it), the rest become infinity.
float NarrowToFloat(double value);

// "first.second" to an ObjectId: leading dots are skipped, the first token
// ends at the next dot, the second is the rest of the text; each is read like
// StringToInt (so "12.34.56" gives 12 and 34). No second token, or a narrow
// text of 256 bytes or more, gives the null ObjectId; the wide form reads the
// first 255 bytes of the text converted to the ANSI code page.
ObjectId StringToObject(const char* text);
ObjectId StringToObject(const std::string& text);
ObjectId WideStrToObject(const char16_t* text);
ObjectId WideStrToObject(const std::u16string& text);

// Number to text. Precision 1..5 prints that many decimals; any other value
// prints six ("%f"). Objects print as "%d.%d", each part signed.
std::string IntToString(int32_t value);
std::string FloatToString(float value, int precision = 0);
std::string ObjectToString(const ObjectId& value);
std::u16string IntToWideStr(int32_t value);
std::u16string FloatToWideStr(float value, int precision = 0);
std::u16string ObjectToWideStr(const ObjectId& value);

// True when all 64 bits of the id are zero.
bool IsNullObject(const ObjectId& value);
