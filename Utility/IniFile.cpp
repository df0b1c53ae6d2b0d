#include "Utility/IniFile.h"

#include <algorithm>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <locale.h>
#include <sys/stat.h>
#include <utility>

#include "Utility/IniLines.h"
#include "platform/Files.h"

namespace {

constexpr size_t kNotFound = static_cast<size_t>(-1);
// Value lists this long or longer are not split.
constexpr size_t kMaxListLength = 256;

unsigned char Fold(unsigned char c) { return (c >= 'A' && c <= 'Z') ? c + ('a' - 'A') : c; }

// h = h * 5 + fold(byte): names differing only in ASCII case hash equally.
uint32_t NameHash(const char* text, size_t length) {
    uint32_t hash = 0;
    for (size_t i = 0; i < length; ++i) hash = hash * 5 + Fold(static_cast<unsigned char>(text[i]));
    return hash;
}

bool EqualsIgnoreCase(const std::string& stored, const char* text, size_t length) {
    if (stored.size() != length) return false;
    const auto* a = reinterpret_cast<const unsigned char*>(stored.data());
    const auto* b = reinterpret_cast<const unsigned char*>(text);
    for (size_t i = 0; i < length; ++i)
        if (Fold(a[i]) != Fold(b[i])) return false;
    return true;
}

const char* Text(const char* text) { return text ? text : ""; }

// Numbers in the file are written with '.', whatever locale the host set.
locale_t ClassicLocale() {
    static const locale_t classic = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
    return classic;
}

float ParseFloat(const char* text) {
    return static_cast<float>(strtod_l(text, nullptr, ClassicLocale()));
}

template <typename... Args>
std::string Format(const char* format, Args... args) {
    char text[512];
    const locale_t previous = uselocale(ClassicLocale());
    std::snprintf(text, sizeof text, format, args...);
    uselocale(previous);
    return text;
}

// Finds the first `count` tokens of a comma list; false when fewer exist.
// Tokens are not cut out: both number readers stop at a comma.
bool SplitList(const char* value, const char** tokens, size_t count) {
    if (value == nullptr || std::strlen(value) >= kMaxListLength) return false;
    const char* p = value;
    for (size_t i = 0; i < count; ++i) {
        while (*p == ',') ++p;
        if (*p == '\0') return false;
        tokens[i] = p;
        while (*p != ',' && *p != '\0') ++p;
    }
    return true;
}

}  // namespace

int32_t IniParseLongInteger(const char* rest, uint32_t magnitude, bool negative) {
    constexpr uint64_t kSaturated = uint64_t{1} << 31;
    uint64_t wide = magnitude;
    for (unsigned digit; (digit = static_cast<unsigned char>(*rest) - '0') <= 9; ++rest)
        wide = wide < kSaturated ? wide * 10 + digit : kSaturated;
    if (wide >= kSaturated) return negative ? INT32_MIN : INT32_MAX;
    return negative ? -static_cast<int32_t>(wide) : static_cast<int32_t>(wide);
}

// Finds sections by name in constant time while a file loads. The loader
// never creates two sections with equal names, so the one match it finds is
// the first match a linear lookup would find.
class CIniFile::SectionIndex {
public:
    explicit SectionIndex(const std::vector<Section>& sections) : sections_(sections) {}

    size_t Find(const char* name, size_t length, uint32_t hash) const {
        if (slots_.empty()) return kNotFound;
        for (size_t pos = Slot(hash);; pos = (pos + 1) & (slots_.size() - 1)) {
            if (slots_[pos] == 0) return kNotFound;
            const Section& section = sections_[slots_[pos] - 1];
            if (section.hash == hash && EqualsIgnoreCase(section.name, name, length))
                return slots_[pos] - 1;
        }
    }

    void Add(size_t sectionIndex) {
        if ((used_ + 1) * 2 > slots_.size()) Grow();
        Place(sectionIndex);
        ++used_;
    }

private:
    size_t Slot(uint32_t hash) const {
        return (hash * 0x9E3779B1u) >> (32 - bits_);  // spreads the weak name hash
    }
    void Place(size_t sectionIndex) {
        size_t pos = Slot(sections_[sectionIndex].hash);
        while (slots_[pos] != 0) pos = (pos + 1) & (slots_.size() - 1);
        slots_[pos] = sectionIndex + 1;
    }
    void Grow() {
        bits_ = slots_.empty() ? 4 : bits_ + 1;
        slots_.assign(size_t{1} << bits_, 0);
        for (size_t i = 0; i < used_; ++i) Place(i);
    }

    const std::vector<Section>& sections_;
    std::vector<size_t> slots_;  // section index + 1; 0 is an empty slot
    size_t used_ = 0;
    unsigned bits_ = 0;
};

CIniFile::CIniFile() = default;
CIniFile::CIniFile(const char* fileName) : fileName_(Text(fileName)) {}
CIniFile::~CIniFile() = default;

bool CIniFile::LoadFromFile() {
    Clear();
    std::unique_ptr<char[]> buffer;
    size_t size = 0;
    if (!ReadFile(buffer, size)) return false;
    ParseBuffer(buffer.get(), size);
    return true;
}

// Only regular files: a directory or a pipe has no size to read in full.
bool CIniFile::ReadFile(std::unique_ptr<char[]>& buffer, size_t& size) const {
    std::unique_ptr<FILE, int (*)(FILE*)> file(platform::OpenFile(fileName_.c_str(), "rb"),
                                               &std::fclose);
    if (!file) return false;
    struct stat status;
    if (fstat(fileno(file.get()), &status) != 0 || !S_ISREG(status.st_mode)) return false;
    size = static_cast<size_t>(status.st_size);
    buffer.reset(new char[size + 1]);
    return std::fread(buffer.get(), 1, size, file.get()) == size;
}

void CIniFile::ParseBuffer(const char* text, size_t size) {
    SectionIndex index(sections_);
    size_t current = kNotFound;
    ParseIniText(text, size, [&](const IniLine& line) {
        if (line.kind == IniLineKind::Header) {
            const uint32_t hash = NameHash(line.name, line.nameLength);
            current = index.Find(line.name, line.nameLength, hash);
            if (current == kNotFound) {
                sections_.push_back(Section{std::string(line.name, line.nameLength), hash, {}});
                current = sections_.size() - 1;
                index.Add(current);
            }
        } else if (line.kind == IniLineKind::Item) {
            sections_[current].items.push_back(Item{std::string(line.key, line.keyLength),
                                                    NameHash(line.key, line.keyLength),
                                                    std::string(line.value, line.valueLength)});
        }
    });
}

bool CIniFile::SaveToFile() const {
    std::string text;
    size_t size = 0;
    for (const Section& section : sections_) {
        size += section.name.size() + 6;
        for (const Item& item : section.items) size += item.key.size() + item.value.size() + 3;
    }
    text.reserve(size);
    for (const Section& section : sections_) {
        text.append("[").append(section.name).append("]\r\n");
        for (const Item& item : section.items)
            text.append(item.key).append("=").append(item.value).append("\r\n");
        text.append("\r\n");
    }
    FILE* file = platform::OpenFile(fileName_.c_str(), "wb");
    if (file == nullptr) return false;
    const bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
    const bool closed = std::fclose(file) == 0;
    return written && closed;
}

void CIniFile::Clear() { sections_.clear(); }

size_t CIniFile::GetSectionCount() const { return sections_.size(); }

const char* CIniFile::GetSectionByIndex(size_t section) const {
    return section < sections_.size() ? sections_[section].name.c_str() : "";
}

size_t CIniFile::GetItemCount(size_t section) const {
    return section < sections_.size() ? sections_[section].items.size() : 0;
}

bool CIniFile::GetItemByIndex(size_t section, size_t item, const char*& key,
                              const char*& value) const {
    if (item >= GetItemCount(section)) {
        key = value = "";
        return false;
    }
    const Item& entry = sections_[section].items[item];
    key = entry.key.c_str();
    value = entry.value.c_str();
    return true;
}

size_t CIniFile::GetTotalItemCount() const {
    size_t total = 0;
    for (const Section& section : sections_) total += section.items.size();
    return total;
}

bool CIniFile::GetItemByTotalIndex(size_t n, const char*& section, const char*& key,
                                   const char*& value) const {
    for (const Section& entry : sections_) {
        if (n < entry.items.size()) {
            section = entry.name.c_str();
            key = entry.items[n].key.c_str();
            value = entry.items[n].value.c_str();
            return true;
        }
        n -= entry.items.size();
    }
    return false;
}

const CIniFile::Section* CIniFile::FindSection(const char* name) const {
    name = Text(name);
    const size_t length = std::strlen(name);
    const uint32_t hash = NameHash(name, length);
    for (const Section& section : sections_)
        if (section.hash == hash && EqualsIgnoreCase(section.name, name, length)) return &section;
    return nullptr;
}

CIniFile::Section* CIniFile::FindSection(const char* name) {
    return const_cast<Section*>(static_cast<const CIniFile*>(this)->FindSection(name));
}

const CIniFile::Item* CIniFile::FindItem(const char* section, const char* key) const {
    const Section* found = FindSection(section);
    if (found == nullptr) return nullptr;
    key = Text(key);
    const size_t length = std::strlen(key);
    const uint32_t hash = NameHash(key, length);
    for (const Item& item : found->items)
        if (item.hash == hash && EqualsIgnoreCase(item.key, key, length)) return &item;
    return nullptr;
}

bool CIniFile::IsSectionExist(const char* section) const { return FindSection(section) != nullptr; }

bool CIniFile::IsItemExist(const char* section, const char* key) const {
    return FindItem(section, key) != nullptr;
}

const char* CIniFile::ReadString(const char* section, const char* key) const {
    const Item* item = FindItem(section, key);
    return item ? item->value.c_str() : nullptr;
}

char* CIniFile::ReadStringBuf(const char* section, const char* key, char* buffer,
                              size_t size) const {
    const Item* item = FindItem(section, key);
    if (item == nullptr || buffer == nullptr || size == 0) return buffer;
    const size_t length = std::min(item->value.size(), size - 1);
    std::memcpy(buffer, item->value.data(), length);
    buffer[length] = '\0';
    return buffer;
}

int32_t CIniFile::ReadInteger(const char* section, const char* key, int32_t def) const {
    const Item* item = FindItem(section, key);
    return item ? IniParseInteger(item->value.c_str()) : def;
}

bool CIniFile::ReadBool(const char* section, const char* key, bool def) const {
    const Item* item = FindItem(section, key);
    return item ? EqualsIgnoreCase(item->value, "true", 4) : def;
}

float CIniFile::ReadFloat(const char* section, const char* key, float def) const {
    const Item* item = FindItem(section, key);
    return item ? ParseFloat(item->value.c_str()) : def;
}

template <size_t N>
bool CIniFile::ReadFloats(const char* section, const char* key, float (&out)[N]) const {
    const char* tokens[N];
    if (!SplitList(ReadString(section, key), tokens, N)) return false;
    for (size_t i = 0; i < N; ++i) out[i] = ParseFloat(tokens[i]);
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
    for (const char* token : tokens)
        color = (color << 8) | (static_cast<uint32_t>(IniParseInteger(token)) & 0xFFu);
    return color;
}

bool CIniFile::AddSection(const char* section) {
    const char* name = Text(section);
    const size_t length = std::strlen(name);
    sections_.push_back(Section{std::string(name, length), NameHash(name, length), {}});
    return true;
}

CIniFile::Section& CIniFile::SectionForWrite(const char* name) {
    if (Section* found = FindSection(name)) return *found;
    AddSection(name);
    return sections_.back();
}

// Key and value are copied first: they may point into this reader, and
// appending a section can move its strings.
bool CIniFile::WriteString(const char* section, const char* key, const char* value) {
    std::string keyText(Text(key));
    std::string valueText(Text(value));
    Section& target = SectionForWrite(section);
    const uint32_t hash = NameHash(keyText.data(), keyText.size());
    for (Item& item : target.items) {
        if (item.hash == hash && EqualsIgnoreCase(item.key, keyText.data(), keyText.size())) {
            item.value = std::move(valueText);
            return true;
        }
    }
    target.items.push_back(Item{std::move(keyText), hash, std::move(valueText)});
    return true;
}

bool CIniFile::WriteInteger(const char* section, const char* key, int32_t value) {
    return WriteString(section, key, Format("%d", value).c_str());
}

bool CIniFile::WriteFloat(const char* section, const char* key, float value) {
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
    const int b0 = color & 0xFF, b1 = (color >> 8) & 0xFF, b2 = (color >> 16) & 0xFF,
              b3 = color >> 24;
    return WriteString(section, key, Format("%d,%d,%d,%d", b0, b1, b2, b3).c_str());
}

bool CIniFile::DeleteItem(const char* section, const char* key) {
    Section* found = FindSection(section);
    const Item* item = FindItem(section, key);
    if (item == nullptr) return false;
    found->items.erase(found->items.begin() + (item - found->items.data()));
    return true;
}
