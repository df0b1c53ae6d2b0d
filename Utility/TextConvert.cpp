// Text and number conversions: see TextConvert.h.
#include "Utility/TextConvert.h"

#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "Utility/TextBasics.h"
#include "platform/AsciiRun.h"
#include "platform/CodePage.h"
#include "platform/ConvertOutput.h"
#include "platform/Locale.h"
#include "platform/WideText.h"

namespace {

using platform::ConvertResult;
using platform::ConvertStatus;

// Texts shorter than this (in units of the input) go through a work buffer.
constexpr size_t kShortText = 256;
// StringToObject's limit on the text, and the size of the wide form's buffer.
constexpr size_t kObjectTextBuffer = 256;

using platform::ClassicLocale;
using platform::ClassicLocaleScope;


// --- narrow -> wide ---------------------------------------------------------

// Text made only of ASCII characters, widened or narrowed unit for unit.
std::u16string Widen(const char* ascii, size_t length) {
    std::u16string wide(length, u'\0');
    platform::BufferOutput<char16_t> out(wide.data(), length);
    platform::WidenAsciiRun(reinterpret_cast<const unsigned char*>(ascii), length, out);
    return wide;
}

std::string Narrow(const char16_t* ascii, size_t length) {
    std::string narrow(length, '\0');
    platform::BufferOutput<char> out(narrow.data(), length);
    platform::NarrowAsciiRun(ascii, length, out);
    return narrow;
}

// UTF-8 asked by number keeps ASCII without asking the code-page layer.
bool KeepsAscii(uint32_t codePage) {
    return codePage == platform::kUtf8CodePage || platform::KeepsAscii(codePage);
}

// True when every one of the `length` bytes is below 0x80.
bool IsAscii(const char* text, size_t length) {
    constexpr uint64_t kHighBits = 0x8080808080808080u;
    size_t i = 0;
    for (; i + 8 <= length; i += 8) {
        uint64_t word;
        std::memcpy(&word, text + i, sizeof word);
        if (word & kHighBits) return false;
    }
    unsigned char bits = 0;
    for (; i < length; ++i) bits |= static_cast<unsigned char>(text[i]);
    return bits < 0x80;
}

std::u16string ToWide(const char* text, uint32_t codePage) {
    text = OrEmpty(text);
    size_t length = std::strlen(text);
    // ASCII, most of what is converted (names, numbers): widened straight
    // into the result.
    if (IsAscii(text, length) && KeepsAscii(codePage)) return Widen(text, length);
    if (length >= kShortText) return platform::NarrowToWideString(codePage, text, length);
    char16_t work[kShortText];
    ConvertResult result = platform::NarrowToWide(codePage, text, length, work, kShortText - 1);
    switch (result.status) {
    case ConvertStatus::kOk: return std::u16string(work, result.written);
    case ConvertStatus::kFailed: return {};
    case ConvertStatus::kInsufficientBuffer: break;  // cannot happen: one unit per byte at most
    }
    return platform::NarrowToWideString(codePage, text, length);
}

// --- wide -> narrow ---------------------------------------------------------

// The narrow form of a wide text: in `work` when the text is short and its
// narrow form fits there, otherwise in `spill`, sized exactly. Empty when it
// cannot be converted. Never cut.
struct NarrowText {
    const char* text;
    size_t length;
};

NarrowText ToNarrow(const char16_t* text, size_t length, uint32_t codePage, char* work,
                    size_t workBytes, std::string& spill) {
    if (length < kShortText) {
        ConvertResult result = platform::WideToNarrow(codePage, text, length, work, workBytes - 1);
        if (result.status == ConvertStatus::kFailed) return {"", 0};
        if (result.status == ConvertStatus::kOk) {
            work[result.written] = '\0';
            return {work, result.written};
        }
        // The work buffer was too small (UTF-8 can need 3 bytes a unit):
        // size it exactly rather than cut the text.
    }
    spill = platform::WideToNarrowString(codePage, text, length);
    return {spill.c_str(), spill.size()};
}


std::string ToNarrowString(const char16_t* text, uint32_t codePage) {
    text = OrEmpty(text);
    bool ascii = false;
    const size_t length = platform::WideLength(text, ascii);
    // ASCII narrowed straight into the result.
    if (ascii && KeepsAscii(codePage)) return Narrow(text, length);
    char work[2 * kShortText];
    std::string spill;
    NarrowText narrow = ToNarrow(text, length, codePage, work, sizeof work, spill);
    if (narrow.text == spill.c_str()) return spill;
    return std::string(narrow.text, narrow.length);
}

}  // namespace

// --- numbers ----------------------------------------------------------------

float NarrowToFloat(double value) {
    constexpr double kOverflowMidpoint = 0x1.ffffffp127;
    if (std::isfinite(value) && std::fabs(value) > FLT_MAX) {
        const float limit = std::fabs(value) < kOverflowMidpoint
                                ? FLT_MAX
                                : std::numeric_limits<float>::infinity();
        return value > 0 ? limit : -limit;
    }
    return static_cast<float>(value);
}

namespace {

// Steps of the object text after the length check: skip leading dots, the
// first token ends at the next dot, the second is the rest.
ObjectId ParseObjectText(const char* text) {
    const char* first = text;
    while (*first == '.') ++first;
    const char* dot = std::strchr(first, '.');
    if (*first == '\0' || dot == nullptr || dot[1] == '\0') return ObjectId{};
    // The integer reading of a token stops at its dot by itself.
    return ObjectId{static_cast<uint32_t>(StringToInt(first)),
                    static_cast<uint32_t>(StringToInt(dot + 1))};
}

// Number printing into fixed buffers; each returns the text's length.
constexpr size_t kIntText = 16;
constexpr size_t kFloatText = 64;  // the longest "%f" of a float has 47 characters
constexpr size_t kObjectText = 32;

size_t FormatInt(char (&text)[kIntText], int32_t value) {
    return static_cast<size_t>(std::to_chars(text, text + kIntText, value).ptr - text);
}

size_t FormatFloat(char (&text)[kFloatText], float value, int precision) {
    static const char* const kFormats[] = {"%f", "%.01f", "%.02f", "%.03f", "%.04f", "%.05f"};
    const char* format = precision >= 1 && precision <= 5 ? kFormats[precision] : kFormats[0];
    ClassicLocaleScope classic;
    int length = std::snprintf(text, kFloatText, format, static_cast<double>(value));
    return length > 0 ? static_cast<size_t>(length) : 0;
}

// "%d.%d", each part signed.
size_t FormatObject(char (&text)[kObjectText], const ObjectId& value) {
    // Each part takes at most 11 characters, so the first one ends well before
    // the buffer's half and the dot always fits.
    char* end = std::to_chars(text, text + kObjectText / 2, static_cast<int32_t>(value.first)).ptr;
    *end++ = '.';
    end = std::to_chars(end, text + kObjectText, static_cast<int32_t>(value.second)).ptr;
    return static_cast<size_t>(end - text);
}

}  // namespace

// --- narrow <-> wide ----------------------------------------------------------

std::u16string StringToWideStr(const char* text, uint32_t codePage) { return ToWide(text, codePage); }
std::u16string StringToWideStr(const std::string& text, uint32_t codePage) {
    return ToWide(text.c_str(), codePage);
}
std::string WideStrToString(const char16_t* text, uint32_t codePage) {
    return ToNarrowString(text, codePage);
}
std::string WideStrToString(const std::u16string& text, uint32_t codePage) {
    return ToNarrowString(text.c_str(), codePage);
}
std::u16string Utf8ToWideStr(const char* text) { return ToWide(text, platform::kUtf8CodePage); }
std::u16string Utf8ToWideStr(const std::string& text) {
    return ToWide(text.c_str(), platform::kUtf8CodePage);
}
std::string WideStrToUtf8(const char16_t* text) {
    return ToNarrowString(text, platform::kUtf8CodePage);
}
std::string WideStrToUtf8(const std::u16string& text) {
    return ToNarrowString(text.c_str(), platform::kUtf8CodePage);
}

char16_t* StringToWideStrBuf(const char* text, char16_t* buffer, size_t bufferBytes,
                             uint32_t codePage) {
    size_t units = bufferBytes / sizeof(char16_t);
    if (buffer == nullptr || units == 0) return buffer;
    text = OrEmpty(text);
    ConvertResult result =
        platform::NarrowToWide(codePage, text, std::strlen(text), buffer, units - 1);
    buffer[result.status == ConvertStatus::kFailed ? 0 : result.written] = u'\0';
    return buffer;
}

char* WideStrToStringBuf(const char16_t* text, char* buffer, size_t bufferBytes,
                         uint32_t codePage) {
    if (buffer == nullptr || bufferBytes == 0) return buffer;
    text = OrEmpty(text);
    ConvertResult result =
        platform::WideToNarrow(codePage, text, platform::WideLength(text), buffer, bufferBytes - 1);
    buffer[result.status == ConvertStatus::kFailed ? 0 : result.written] = '\0';
    return buffer;
}

size_t StringToWideStrSize(const char* text, uint32_t codePage) {
    text = OrEmpty(text);
    ConvertResult result = platform::MeasureNarrowToWide(codePage, text, std::strlen(text));
    return result.status == ConvertStatus::kOk ? (result.written + 1) * sizeof(char16_t) : 0;
}

size_t WideStrToStringSize(const char16_t* text, uint32_t codePage) {
    text = OrEmpty(text);
    ConvertResult result = platform::MeasureWideToNarrow(codePage, text, platform::WideLength(text));
    return result.status == ConvertStatus::kOk ? result.written + 1 : 0;
}

// --- text to number -------------------------------------------------------------

int32_t StringToInt(const char* text) {
    text = OrEmpty(text);
    locale_t classic = ClassicLocale();
    long value = classic ? strtol_l(text, nullptr, 10, classic) : std::strtol(text, nullptr, 10);
    if (value > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
    if (value < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(value);
}
int32_t StringToInt(const std::string& text) { return StringToInt(text.c_str()); }

float StringToFloat(const char* text) {
    text = OrEmpty(text);
    locale_t classic = ClassicLocale();
    return NarrowToFloat(classic ? strtod_l(text, nullptr, classic) : std::strtod(text, nullptr));
}
float StringToFloat(const std::string& text) { return StringToFloat(text.c_str()); }

// The whole text is read, however long its narrow form: it is converted to
// the ANSI code page and handed to the narrow reader.
namespace {
template <typename Number>
Number ReadWideNumber(const char16_t* text, Number (*readNarrow)(const char*)) {
    char work[2 * kShortText];
    std::string spill;
    text = OrEmpty(text);
    return readNarrow(
        ToNarrow(text, platform::WideLength(text), platform::kAnsiCodePage, work, sizeof work, spill).text);
}
}  // namespace

int32_t WideStrToInt(const char16_t* text) {
    return ReadWideNumber<int32_t>(text, static_cast<int32_t (*)(const char*)>(StringToInt));
}
int32_t WideStrToInt(const std::u16string& text) { return WideStrToInt(text.c_str()); }

float WideStrToFloat(const char16_t* text) {
    return ReadWideNumber<float>(text, static_cast<float (*)(const char*)>(StringToFloat));
}
float WideStrToFloat(const std::u16string& text) { return WideStrToFloat(text.c_str()); }

ObjectId StringToObject(const char* text) {
    text = OrEmpty(text);
    if (strnlen(text, kObjectTextBuffer) >= kObjectTextBuffer) return ObjectId{};
    return ParseObjectText(text);
}
ObjectId StringToObject(const std::string& text) { return StringToObject(text.c_str()); }

ObjectId WideStrToObject(const char16_t* text) {
    char narrow[kObjectTextBuffer];
    WideStrToStringBuf(text, narrow, sizeof narrow, platform::kAnsiCodePage);
    return ParseObjectText(narrow);
}
ObjectId WideStrToObject(const std::u16string& text) { return WideStrToObject(text.c_str()); }

// --- number to text -------------------------------------------------------------

std::string IntToString(int32_t value) {
    char text[kIntText];
    return std::string(text, FormatInt(text, value));
}

std::string FloatToString(float value, int precision) {
    char text[kFloatText];
    return std::string(text, FormatFloat(text, value, precision));
}

std::string ObjectToString(const ObjectId& value) {
    char text[kObjectText];
    return std::string(text, FormatObject(text, value));
}

std::u16string IntToWideStr(int32_t value) {
    char text[kIntText];
    return Widen(text, FormatInt(text, value));
}

std::u16string FloatToWideStr(float value, int precision) {
    char text[kFloatText];
    return Widen(text, FormatFloat(text, value, precision));
}

std::u16string ObjectToWideStr(const ObjectId& value) {
    char text[kObjectText];
    return Widen(text, FormatObject(text, value));
}

bool IsNullObject(const ObjectId& value) { return value.first == 0 && value.second == 0; }
