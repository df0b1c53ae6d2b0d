/*
 * Holds an INI file in memory as sections_ and items_. Each section's items lie together from its
 * begin index up to SectionEnd, and names, keys and values are reached through At. Readers find an
 * item by section and key through FindItem and convert its value text; a missing item gives the
 * caller's default. Writers format numbers in the classic locale and store them through
 * WriteString, and SaveToFile writes the whole table with one file replace. ReadIniNumber and
 * IniParseLongInteger are standalone number readers.
 */
#include "Utility/IniFile.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "Utility/TextBasics.h"
#include "Utility/TextConvert.h"
#include "platform/Files.h"
#include "platform/Locale.h"

namespace {

// Value lists this long or longer are not split.
constexpr size_t kMaxListLength = 256;

// Only the four-character "true", as IniNamesEqual compares it, reads as true; "1", "yes" or "true
// " read as false.
bool IsTrue(const char* text, size_t length) { return length == 4 && IniNamesEqual(text, "true", 4); }

// Numbers in the file are written with '.', whatever locale the host set.
template <typename... Args>
std::string Format(const char* format, Args... args) {
    // snprintf cuts output at 511 characters and always terminates it.
    char text[512];
    platform::ClassicLocaleScope classic;
    std::snprintf(text, sizeof text, format, args...);
    return text;
}

// Finds the first `count` tokens of a comma list; false when fewer exist.
// Tokens are not cut out: both number readers stop at a comma.
bool SplitList(const char* value, const char** tokens, size_t count) {
    if (value == nullptr || std::strlen(value) >= kMaxListLength) return false;
    const char* p = value;
    // Runs of commas are skipped, so empty tokens do not count: "1,,2" gives the tokens "1" and
    // "2".
    for (size_t i = 0; i < count; ++i) {
        while (*p == ',') ++p;
        if (*p == '\0') return false;
        // Tokens past count are ignored: asking "1,2,3" for two tokens yields "1" and "2".
        tokens[i] = p;
        while (*p != ',' && *p != '\0') ++p;
    }
    return true;
}

}  // namespace

int32_t IniParseLongInteger(const char* rest, uint32_t magnitude, bool negative) {
    // Digits stop adding once the value reaches 2^31, and it then stays there; (2^31 - 1) * 10 + 9
    // fits easily in 64 bits.
    constexpr uint64_t kSaturated = uint64_t{1} << 31;
    uint64_t wide = magnitude;
    // digit is unsigned, so a character below '0' wraps to a huge value, and the single <= 9 test
    // ends the loop on any non-digit, the terminator included.
    for (unsigned digit; (digit = static_cast<unsigned char>(*rest) - '0') <= 9; ++rest)
        wide = wide < kSaturated ? wide * 10 + digit : kSaturated;
    // Magnitude 214748364 followed by rest "8" reaches 2^31 and gives INT32_MIN when negative,
    // INT32_MAX otherwise.
    if (wide >= kSaturated) return negative ? INT32_MIN : INT32_MAX;
    return negative ? -static_cast<int32_t>(wide) : static_cast<int32_t>(wide);
}

IniNumber ReadIniNumber(const char* text) {
    // value is whatever IniParseInteger makes of the text; the rest of this function only
    // classifies how far that answer reflects what was written.
    const int32_t value = IniParseInteger(text);
    if (text == nullptr) return {value, IniNumberReading::NotNumber};
    const char* p = text;
    while (IsIniNumberBlank(*p)) ++p;
    const bool negative = *p == '-';
    if (*p == '-' || *p == '+') ++p;
    const auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
    if (!isDigit(*p)) return {value, IniNumberReading::NotNumber};
    // The digits' own value, up to one past 32 bits, tells a clamp.
    int64_t written = 0;
    // Capping at 2^32 keeps the product from overflowing while still exceeding every 32-bit
    // answer, so any clamp shows up in the comparison below.
    for (; isDigit(*p); ++p) written = std::min<int64_t>(written * 10 + (*p - '0'), INT64_C(1) << 32);
    const bool clamped = (negative ? -written : written) != value;
    while (IsIniNumberBlank(*p)) ++p;
    const char* rest = p;
    while (*p != '\0' && !isDigit(*p)) ++p;
    // A later digit means digits the reader did not take: "12 3" gives DigitsDropped, "12 px"
    // gives RestIgnored and "12 " gives AsWritten.
    if (clamped || *p != '\0') return {value, IniNumberReading::DigitsDropped};
    return {value, *rest == '\0' ? IniNumberReading::AsWritten : IniNumberReading::RestIgnored};
}

CIniFile::CIniFile() = default;
CIniFile::CIniFile(const char* fileName) : fileName_(OrEmpty(fileName)) {}
CIniFile::~CIniFile() = default;

bool CIniFile::SaveToFile() const {
    std::string text;
    size_t size = 0;
    // Each section takes "[", its name, "]\r\n" and a closing "\r\n", which is the name plus 6.
    // Each item takes its key, "=", its value and "\r\n", which is plus 3, so the reserve matches
    // the text exactly.
    for (const Section& section : sections_) size += section.nameLength + 6;
    for (const Item& item : items_) size += item.keyLength + item.valueLength + 3;
    text.reserve(size);
    for (size_t s = 0; s < sections_.size(); ++s) {
        const Section& section = sections_[s];
        text.append("[").append(At(section.name), section.nameLength).append("]\r\n");
        for (size_t i = section.begin; i < SectionEnd(s); ++i) {
            const Item& item = items_[i];
            text.append(At(item.key), item.keyLength).append("=");
            text.append(At(item.value), item.valueLength).append("\r\n");
        }
        text.append("\r\n");
    }
    // All or nothing: a full disk must not leave the file cut to a fragment.
    return platform::ReplaceFile(fileName_.c_str(), text);
}

size_t CIniFile::GetSectionCount() const { return sections_.size(); }

size_t CIniFile::GetSectionIndex(const char* name, size_t length) const {
    const uint32_t found = name != nullptr ? FindSection(name, length) : kNone;
    // A missing or null name answers sections_.size(), one past the last index, which GetItemCount
    // and GetSectionByIndex treat as out of range.
    return found == kNone ? sections_.size() : found;
}

const char* CIniFile::GetSectionByIndex(size_t section) const {
    return section < sections_.size() ? At(sections_[section].name) : "";
}

size_t CIniFile::GetItemCount(size_t section) const {
    return section < sections_.size() ? ItemCount(static_cast<uint32_t>(section)) : 0;
}

bool CIniFile::GetItemByIndex(size_t section, size_t item, const char*& key,
                              const char*& value) const {
    // GetItemCount is 0 for a bad section index, so this one test covers both indices. Both
    // outputs are set to "" rather than left as they were.
    if (item >= GetItemCount(section)) {
        key = value = "";
        return false;
    }
    const Item& entry = items_[sections_[section].begin + item];
    key = At(entry.key);
    value = At(entry.value);
    return true;
}

size_t CIniFile::GetTotalItemCount() const { return items_.size(); }

// Items lie section by section, in section order: the n-th of the total is
// items_[n].
bool CIniFile::GetItemByTotalIndex(size_t n, const char*& section, const char*& key,
                                   const char*& value) const {
    // Unlike GetItemByIndex, a false answer here leaves the three outputs unchanged.
    if (n >= items_.size()) return false;
    section = At(sections_[SectionOfItem(static_cast<uint32_t>(n))].name);
    key = At(items_[n].key);
    value = At(items_[n].value);
    return true;
}

bool CIniFile::IsSectionExist(const char* section) const { return FindSection(section) != kNone; }

bool CIniFile::IsItemExist(const char* section, const char* key) const {
    return FindItem(section, key) != nullptr;
}

const char* CIniFile::ReadString(const char* section, const char* key) const {
    const Item* item = FindItem(section, key);
    return item ? At(item->value) : nullptr;
}

char* CIniFile::ReadStringBuf(const char* section, const char* key, char* buffer,
                              size_t size) const {
    const Item* item = FindItem(section, key);
    if (item == nullptr || buffer == nullptr || size == 0) return buffer;
    // The copy is cut to size - 1 and always terminated: the value "hello" in a 4-byte buffer
    // gives "hel". A missing item leaves the buffer as it was.
    const size_t length = std::min<size_t>(item->valueLength, size - 1);
    std::memcpy(buffer, At(item->value), length);
    buffer[length] = '\0';
    return buffer;
}

int32_t CIniFile::ReadInteger(const char* section, const char* key, int32_t def) const {
    const Item* item = FindItem(section, key);
    // The default applies only to a missing key; a value that holds no number still goes through
    // IniParseInteger.
    return item ? IniParseInteger(At(item->value)) : def;
}

bool CIniFile::ReadBool(const char* section, const char* key, bool def) const {
    const Item* item = FindItem(section, key);
    return item ? IsTrue(At(item->value), item->valueLength) : def;
}

float CIniFile::ReadFloat(const char* section, const char* key, float def) const {
    const Item* item = FindItem(section, key);
    return item ? StringToFloat(At(item->value)) : def;
}

template <size_t N>
bool CIniFile::ReadFloats(const char* section, const char* key, float (&out)[N]) const {
    const char* tokens[N];
    // All N tokens must exist. With fewer, or with a value of 256 or more characters, the caller's
    // default is returned whole, not partly filled.
    if (!SplitList(ReadString(section, key), tokens, N)) return false;
    for (size_t i = 0; i < N; ++i) out[i] = StringToFloat(tokens[i]);
    return true;
}

CIniFile::Float2 CIniFile::ReadFloat2(const char* section, const char* key, Float2 def) const {
    float v[2];
    return ReadFloats(section, key, v) ? Float2{v[0], v[1]} : def;
}

CIniFile::Float3 CIniFile::ReadFloat3(const char* section, const char* key, Float3 def) const {
    float v[3];
    return ReadFloats(section, key, v) ? Float3{v[0], v[1], v[2]} : def;
}

CIniFile::Float4 CIniFile::ReadFloat4(const char* section, const char* key, Float4 def) const {
    float v[4];
    return ReadFloats(section, key, v) ? Float4{v[0], v[1], v[2], v[3]} : def;
}

uint32_t CIniFile::ReadColor(const char* section, const char* key, uint32_t def) const {
    const char* tokens[4];
    if (!SplitList(ReadString(section, key), tokens, 4)) return def;
    uint32_t color = 0;
    // The first token lands in the top byte, and each token is masked to 8 bits: "1,2,3,300" gives
    // 0x0102032C.
    for (const char* token : tokens)
        color = (color << 8) | (static_cast<uint32_t>(IniParseInteger(token)) & 0xFFu);
    return color;
}

bool CIniFile::WriteInteger(const char* section, const char* key, int32_t value) {
    return WriteString(section, key, Format("%d", value).c_str());
}

bool CIniFile::WriteFloat(const char* section, const char* key, float value) {
    // %f writes six decimals, so 1.5 becomes "1.500000"; the float is widened to double as printf
    // requires.
    return WriteString(section, key, Format("%f", double{value}).c_str());
}

bool CIniFile::WriteFloat2(const char* section, const char* key, float x, float y) {
    return WriteString(section, key, Format("%f,%f", double{x}, double{y}).c_str());
}

bool CIniFile::WriteFloat3(const char* section, const char* key, float x, float y, float z) {
    return WriteString(section, key,
                       Format("%f,%f,%f", double{x}, double{y}, double{z}).c_str());
}

bool CIniFile::WriteFloat4(const char* section, const char* key, float x, float y, float z,
                           float w) {
    return WriteString(
        section, key,
        Format("%f,%f,%f,%f", double{x}, double{y}, double{z}, double{w}).c_str());
}

bool CIniFile::WriteColor(const char* section, const char* key, uint32_t color) {
    // color >> 24 on a 32-bit value already lies in 0..255, so it needs no mask.
    const int b0 = color & 0xFF, b1 = (color >> 8) & 0xFF, b2 = (color >> 16) & 0xFF,
              b3 = color >> 24;
    return WriteString(section, key, Format("%d,%d,%d,%d", b0, b1, b2, b3).c_str());
}
