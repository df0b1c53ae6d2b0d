// CIniFile: an INI-style text file held in memory.
//
// The reader loads a whole file into sections of key/value items (both in
// file order), answers typed lookups by section and key, accepts edits in
// memory and writes everything back. All text is narrow bytes; no character
// set conversion and no byte-order-mark handling take place.
//
// Line syntax on load: CR and LF both end a line; blanks (space, tab) around
// a line are trimmed; "[name]" opens or reopens a section (names equal
// ignoring ASCII case are one section, spelled as first seen); "key=value"
// adds an item to the current section. Ignored silently: lines shorter than
// two characters, lines starting with "//" or ";", items before the first
// header, lines without "=" or starting with it, and lines whose "=" has
// nothing after it. There is no quoting, continuation or inline comment.
//
// Lookups by name ignore ASCII case and take the first match, so a duplicate
// key is shadowed by the first one. The reader owns all its strings: every
// pointer it hands out (section names, keys, values) stays valid until the
// next operation that changes the reader (LoadFromFile, Clear, AddSection,
// Write*, DeleteItem) or its destruction. One thread at a time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Utility/IniNames.h"

// The part of IniParseInteger past a number's ninth digit: `rest` points at
// the tenth character, `magnitude` holds the nine digits read so far.
int32_t IniParseLongInteger(const char* rest, uint32_t magnitude, bool negative);

// The reader's rule for integers, for callers that walk items by index:
// leading white space, an optional sign, decimal digits up to the first other
// character; 0 when there are no digits; clamped to the signed 32-bit range.
// Inline: loading a level table reads two numbers per line.
// The white space an integer may start with: space, tab, LF, VT, FF, CR.
inline bool IsIniNumberBlank(char c) {
    return c == ' ' || static_cast<unsigned char>(c - '\t') <= '\r' - '\t';
}

inline int32_t IniParseInteger(const char* text) {
    if (text == nullptr) return 0;
    const char* p = text;
    while (IsIniNumberBlank(*p)) ++p;
    const bool negative = *p == '-';
    if (*p == '-' || *p == '+') ++p;
    // Nine digits always fit 32 bits: no range check per digit.
    uint32_t magnitude = 0;
    for (int count = 0; count < 9; ++count, ++p) {
        const unsigned digit = static_cast<unsigned char>(*p) - '0';
        if (digit > 9)
            return negative ? static_cast<int32_t>(0u - magnitude) : static_cast<int32_t>(magnitude);
        magnitude = magnitude * 10 + digit;
    }
    return IniParseLongInteger(p, magnitude, negative);
}

// How a text reads under IniParseInteger, next to how it is written.
enum class IniNumberReading {
    AsWritten,      // blanks, an optional sign, digits, blanks: the number they write
    RestIgnored,    // digits, then a rest without a digit that is ignored ("12x")
    DigitsDropped,  // digits are thrown away: the rest holds one ("1,120", "1e4",
                    // "12 000"), or the number lies beyond 32 bits and is clamped
    NotNumber,      // no digits at the start: reads as 0
};

struct IniNumber {
    int32_t value;  // IniParseInteger(text)
    IniNumberReading reading;
};

// Reads the C string `text` (null reads as no number).
IniNumber ReadIniNumber(const char* text);

class CIniFile {
public:
    struct Float2 { float x, y; };
    struct Float3 { float x, y, z; };
    struct Float4 { float x, y, z, w; };

    CIniFile();
    // `fileName` is the path as composed by the caller ('\' is accepted as a
    // separator); it is copied.
    explicit CIniFile(const char* fileName);
    CIniFile(const CIniFile&) = delete;
    CIniFile& operator=(const CIniFile&) = delete;
    CIniFile(CIniFile&&) = default;
    CIniFile& operator=(CIniFile&&) = default;
    ~CIniFile();

    // Replaces the content with the file's. False when the file cannot be
    // opened or read in full; the reader is then empty.
    bool LoadFromFile();
    // Replaces the content with `size` bytes of text, read as a file's
    // would be (the bytes are copied). False when the text is 4 GiB or more;
    // the reader is then empty.
    bool LoadFromText(const char* text, size_t size);
    // Writes every section ("[name]", its "key=value" lines, an empty line),
    // CRLF line ends. All or nothing: the file keeps its old content unless
    // the new one was written, flushed to disk and put in its place whole.
    // False when the file cannot be created or written.
    bool SaveToFile() const;
    void Clear();

    // Walking by index. Indexes are 0-based; out of range gives "" / 0 /
    // false rather than touching memory that is not there.
    size_t GetSectionCount() const;
    // The index of the section that a header "[name]" opens or reopens
    // (names equal ignoring ASCII case are one section); GetSectionCount()
    // when there is none.
    size_t GetSectionIndex(const char* name, size_t length) const;
    const char* GetSectionByIndex(size_t section) const;
    size_t GetItemCount(size_t section) const;
    bool GetItemByIndex(size_t section, size_t item, const char*& key, const char*& value) const;
    // Calls visit(key, value) for each item of the section, in file order;
    // nothing for an index out of range. The cheap walk over a large section
    // (no bounds check or call per item). The visitor must not change the
    // reader.
    template <typename Visit>
    void ForEachItem(size_t section, Visit&& visit) const {
        if (section >= sections_.size()) return;
        const Item* item = items_.data() + sections_[section].begin;
        const Item* const end = items_.data() + SectionEnd(section);
        for (; item != end; ++item) visit(text_.get() + item->key, text_.get() + item->value);
    }
    size_t GetTotalItemCount() const;
    // The n-th item counting section by section; false when n >= the total.
    bool GetItemByTotalIndex(size_t n, const char*& section, const char*& key,
                             const char*& value) const;

    bool IsSectionExist(const char* section) const;
    bool IsItemExist(const char* section, const char* key) const;

    // Typed reads. A missing section or key gives the default (null for
    // ReadString; ReadStringBuf then leaves the buffer untouched). Text that
    // is not a number reads as the number its leading characters form, or 0.
    const char* ReadString(const char* section, const char* key) const;
    // Copies at most size-1 bytes and a NUL; with size 0 writes nothing.
    char* ReadStringBuf(const char* section, const char* key, char* buffer, size_t size) const;
    int32_t ReadInteger(const char* section, const char* key, int32_t def) const;
    // True exactly when the value is "true" ignoring ASCII case.
    bool ReadBool(const char* section, const char* key, bool def) const;
    float ReadFloat(const char* section, const char* key, float def) const;
    // Comma-separated lists: the first 2, 3 or 4 tokens (runs of commas are
    // one separator). Fewer tokens, or a value of 256 bytes or more, gives
    // the whole default.
    Float2 ReadFloat2(const char* section, const char* key, Float2 def) const;
    Float3 ReadFloat3(const char* section, const char* key, Float3 def) const;
    Float4 ReadFloat4(const char* section, const char* key, Float4 def) const;
    // Four integer tokens, low 8 bits each, the first the highest byte.
    uint32_t ReadColor(const char* section, const char* key, uint32_t def) const;

    // Edits. AddSection appends even when the name exists. Write* set the
    // first item with the key, appending the section and the item when
    // missing. Each refuses, with false and nothing changed, a name, key or
    // value that SaveToFile could not write so that LoadFromFile reads it
    // back the same (IniLines.h says which): an empty section name, key or
    // value; a CR or LF anywhere; blanks (space, tab) at the edges of a key
    // or value; a key holding "=" or starting with ";" or "//"; a key
    // starting with "[" whose value ends with "]". An empty value is not a
    // way to clear an item: DeleteItem removes it.
    bool AddSection(const char* section);
    bool WriteString(const char* section, const char* key, const char* value);
    bool WriteInteger(const char* section, const char* key, int32_t value);
    bool WriteFloat(const char* section, const char* key, float value);
    bool WriteFloat2(const char* section, const char* key, float x, float y);
    bool WriteFloat3(const char* section, const char* key, float x, float y, float z);
    bool WriteFloat4(const char* section, const char* key, float x, float y, float z, float w);
    // Writes the four bytes lowest first, so ReadColor returns them reversed.
    bool WriteColor(const char* section, const char* key, uint32_t color);
    // Removes the first item with the key; false when section or key is missing.
    bool DeleteItem(const char* section, const char* key);

private:
    // Every string lives in one text block, NUL-terminated: a loaded file's
    // keys, values and names in place in the file's bytes, edits appended
    // after them. Entries hold offsets into it (32 bits: a file must be
    // smaller than 4 GiB) and lengths, which count NULs inside a string.
    struct Item {
        uint32_t key, keyLength;
        uint32_t value, valueLength;
    };
    // Items are grouped by section, in section order: this section's are
    // items_[begin, the next section's begin), the last one's run to the
    // end. No count is kept: in a file of millions of one-line sections it
    // would be a tenth of the reader's memory.
    struct Section {
        uint32_t name, nameLength;
        uint32_t begin;
    };
    class Loader;

    static constexpr uint32_t kNone = IniNameIndex::kNone;

    const char* At(uint32_t offset) const { return text_.get() + offset; }
    size_t SectionEnd(size_t section) const {
        return section + 1 < sections_.size() ? sections_[section + 1].begin : items_.size();
    }
    uint32_t ItemCount(uint32_t section) const {
        return static_cast<uint32_t>(SectionEnd(section) - sections_[section].begin);
    }
    uint32_t FindSection(const char* name, size_t length) const;
    uint32_t FindSection(const char* name) const;
    uint32_t FindItemIn(uint32_t section, const char* key, size_t length) const;
    const Item* FindItem(const char* section, const char* key) const;
    void BuildItemIndex() const;
    uint32_t SectionOfItem(uint32_t item) const;
    uint64_t SectionHash(uint32_t section) const;
    uint64_t ItemSlotHash(uint32_t section, uint32_t item) const;
    uint32_t NewSection(uint32_t name, size_t length);
    uint32_t SectionForWrite(const char* name);
    void InsertItem(uint32_t section, const std::string& key, const std::string& value);
    void SetValue(Item& item, const std::string& value);
    uint32_t AppendText(const char* text, size_t length);
    void ReserveText(size_t size);
    void CompactText();
    bool ReadFile();
    // Builds the entries from the text block's first textSize_ bytes.
    void LoadText();
    template <size_t N>
    bool ReadFloats(const char* section, const char* key, float (&out)[N]) const;

    std::unique_ptr<char[]> text_;
    size_t textSize_ = 0;
    size_t textCapacity_ = 0;
    size_t garbage_ = 0;  // bytes of the block no entry uses any more
    std::vector<Section> sections_;
    std::vector<Item> items_;
    IniNameIndex sectionIndex_;  // always current; holds the first of equal names
    // Built when lookups in sections of more than a few items have scanned
    // as many items as the file holds (the smaller sections are always
    // scanned); holds the first item of each key in each section. Emptied
    // by edits that move items.
    mutable IniNameIndex itemIndex_;
    mutable bool itemIndexBuilt_ = false;
    mutable size_t scannedItems_ = 0;  // by lookups in large sections since the load
    std::string fileName_;
};
