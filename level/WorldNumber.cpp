#include "level/WorldNumber.h"

#include <cctype>
#include <charconv>
#include <cstring>
#include <string>
#include <system_error>

#include "Utility/TextConvert.h"

namespace level {

namespace {

// Only the decimal prefix is converted, without regard to the locale: in
// place, and only a value out of the double range goes the long way (where
// it becomes infinity or zero). Both ways round to a float as StringToFloat
// does.
float ParseWorldNumber(const char* text) {
    if (text == nullptr) return 0.0f;
    const char* p = text;
    while (std::isspace(static_cast<unsigned char>(*p))) ++p;
    const char* start = p;
    if (*p == '+' || *p == '-') ++p;
    int digits = 0;
    for (; std::isdigit(static_cast<unsigned char>(*p)); ++p) ++digits;
    if (*p == '.') ++p;
    for (; std::isdigit(static_cast<unsigned char>(*p)); ++p) ++digits;
    if (digits == 0) return 0.0f;
    if (*p == 'e' || *p == 'E') {
        const char* exponent = p + 1;
        if (*exponent == '+' || *exponent == '-') ++exponent;
        if (std::isdigit(static_cast<unsigned char>(*exponent))) {
            p = exponent;
            while (std::isdigit(static_cast<unsigned char>(*p))) ++p;
        }
    }
    double value = 0.0;
    const char* first = *start == '+' ? start + 1 : start;  // from_chars takes no '+'
    const std::from_chars_result read = std::from_chars(first, p, value);
    if (read.ec != std::errc() || read.ptr != p) return StringToFloat(std::string(start, p));
    return NarrowToFloat(value);
}

}  // namespace

float CWorldNumber::Read(const char* text) {
    if (text == nullptr) return 0.0f;
    // One pass compares with the remembered text and finds the length.
    size_t length = 0;
    while (length < kMaxText && text[length] != 0 && text[length] == text_[length]) ++length;
    if (valid_ && length < kMaxText && text[length] == 0 && text_[length] == 0) return value_;
    while (length < kMaxText && text[length] != 0) ++length;
    if (length == kMaxText) return ParseWorldNumber(text);
    value_ = ParseWorldNumber(text);
    std::memcpy(text_, text, length + 1);
    valid_ = true;
    return value_;
}

}  // namespace level
