// CIniFile's storage: the text block, loading, the two name indexes and the
// edits that change the structure. The typed reads and writes are in
// IniFile.cpp.
#include <emmintrin.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>

#include "Utility/IniFile.h"
#include "Utility/IniLines.h"
#include "Utility/IniNames.h"
#include "Utility/TextBasics.h"
#include "platform/Files.h"

namespace {

// Room after the text for the NUL of a last line without a line end.
constexpr size_t kPadding = 1;
constexpr size_t kLargestText = UINT32_MAX - kPadding;
// The text block is compacted when this much of it, and half of it, is unused.
constexpr size_t kCompactAt = 4096;
// Sections of this many items or fewer are scanned: a level file's one
// MaxLevel does not make the index of its 100,000 levels.
constexpr uint32_t kScannedSection = 16;

// Upper bounds of the items and sections a text can hold, from one cheap
// pass: an item needs a "=", a header a "[". Three bytes at least per line.
struct Counts {
    size_t items, sections;
};

size_t SumLanes(__m128i lanes) {
    const __m128i sums = _mm_sad_epu8(lanes, _mm_setzero_si128());
    return static_cast<size_t>(_mm_cvtsi128_si32(sums)) +
           static_cast<size_t>(_mm_cvtsi128_si32(_mm_srli_si128(sums, 8)));
}

// Each compare adds 1 to a byte lane (subtracting -1); the lanes are summed
// every 255 blocks, before they can overflow.
Counts CountEntries(const char* text, size_t size) {
    const __m128i eq = _mm_set1_epi8('=');
    const __m128i open = _mm_set1_epi8('[');
    size_t equals = 0, brackets = 0, i = 0;
    while (i + 16 <= size) {
        __m128i equalLanes = _mm_setzero_si128(), bracketLanes = _mm_setzero_si128();
        for (int round = 0; round < 255 && i + 16 <= size; ++round, i += 16) {
            const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + i));
            equalLanes = _mm_sub_epi8(equalLanes, _mm_cmpeq_epi8(chunk, eq));
            bracketLanes = _mm_sub_epi8(bracketLanes, _mm_cmpeq_epi8(chunk, open));
        }
        equals += SumLanes(equalLanes);
        brackets += SumLanes(bracketLanes);
    }
    for (; i < size; ++i) equals += text[i] == '=', brackets += text[i] == '[';
    const size_t lines = size / 3 + 1;
    return {std::min(equals, lines), std::min(brackets, lines)};
}

uint32_t Narrow(size_t value) { return static_cast<uint32_t>(value); }

}  // namespace

// ---- Names ------------------------------------------------------------------------

uint64_t CIniFile::SectionHash(uint32_t section) const {
    return IniNameHash(At(sections_[section].name), sections_[section].nameLength);
}

// An item's slot depends on its section and its key.
uint64_t CIniFile::ItemSlotHash(uint32_t section, uint32_t item) const {
    return IniNameHash(At(items_[item].key), items_[item].keyLength) ^ ((section + 1) * kIniHashMultiplier);
}

uint32_t CIniFile::FindSection(const char* name, size_t length) const {
    return sectionIndex_.Find(IniNameHash(name, length), [&](uint32_t section) {
        const Section& entry = sections_[section];
        return entry.nameLength == length && IniNamesEqual(At(entry.name), name, length);
    });
}

uint32_t CIniFile::FindSection(const char* name) const {
    name = OrEmpty(name);
    return FindSection(name, std::strlen(name));
}

// Small sections are always scanned. A large one is scanned too until the
// scans since the load would have walked more items than the file holds:
// one lookup (a file's version, a count) costs a walk, far less than the
// index, and many lookups pay for the index at most one walk late.
uint32_t CIniFile::FindItemIn(uint32_t section, const char* key, size_t length) const {
    const uint32_t begin = sections_[section].begin;
    const uint32_t count = ItemCount(section);
    const bool scan = count <= kScannedSection ||
                      (!itemIndexBuilt_ && scannedItems_ + count <= items_.size());
    if (scan) {
        if (count > kScannedSection) scannedItems_ += count;
        for (uint32_t item = begin; item < begin + count; ++item)
            if (items_[item].keyLength == length && IniNamesEqual(At(items_[item].key), key, length))
                return item;
        return kNone;
    }
    if (!itemIndexBuilt_) BuildItemIndex();
    const uint64_t hash = IniNameHash(key, length) ^ ((section + 1) * kIniHashMultiplier);
    return itemIndex_.Find(hash, [&](uint32_t item) {
        const Item& entry = items_[item];
        return item - begin < count && entry.keyLength == length &&
               IniNamesEqual(At(entry.key), key, length);
    });
}

const CIniFile::Item* CIniFile::FindItem(const char* section, const char* key) const {
    const uint32_t found = FindSection(section);
    if (found == kNone) return nullptr;
    key = OrEmpty(key);
    const uint32_t item = FindItemIn(found, key, std::strlen(key));
    return item == kNone ? nullptr : &items_[item];
}

// Items in file order, each added unless an equal key of its section is
// already in: the index holds the first match, as a scan would find it.
void CIniFile::BuildItemIndex() const {
    uint32_t hashSection = 0, sameSection = 0;  // the sections of the items, met in order
    const auto hashAt = [&](uint32_t item) {
        while (SectionEnd(hashSection) <= item) ++hashSection;
        return ItemSlotHash(hashSection, item);
    };
    // `held` comes before `item`: it is in the same section when it is not
    // before the section's first item.
    const auto same = [&](uint32_t held, uint32_t item) {
        while (SectionEnd(sameSection) <= item) ++sameSection;
        const Item& a = items_[held];
        const Item& b = items_[item];
        return held >= sections_[sameSection].begin && a.keyLength == b.keyLength &&
               IniNamesEqual(At(a.key), At(b.key), b.keyLength);
    };
    itemIndex_.BuildKeepingFirst(Narrow(items_.size()), hashAt, same);
    itemIndexBuilt_ = true;
}

// The section whose range holds the item: the last one beginning at or
// before it (sections lie in item order; an empty one never follows the
// section holding the item with the same begin).
uint32_t CIniFile::SectionOfItem(uint32_t item) const {
    const auto after = std::upper_bound(sections_.begin(), sections_.end(), item,
                                        [](uint32_t i, const Section& s) { return i < s.begin; });
    return Narrow(static_cast<size_t>(after - sections_.begin()) - 1);
}

// ---- The text block -------------------------------------------------------------

void CIniFile::ReserveText(size_t size) {
    if (size > kLargestText) throw std::bad_alloc();
    if (size <= textCapacity_) return;
    const size_t capacity = std::min(std::max(size, textCapacity_ * 2), kLargestText);
    std::unique_ptr<char[]> grown(new char[capacity + kPadding]);
    if (textSize_ > 0) std::memcpy(grown.get(), text_.get(), textSize_);
    text_ = std::move(grown);
    textCapacity_ = capacity;
}

// Copies the text and a NUL to the end of the block; returns its offset.
uint32_t CIniFile::AppendText(const char* text, size_t length) {
    ReserveText(textSize_ + length + 1);
    const size_t offset = textSize_;
    std::memcpy(text_.get() + offset, text, length);
    text_[offset + length] = '\0';
    textSize_ += length + 1;
    return Narrow(offset);
}

// Copies every string still in use to a fresh block, in entry order.
void CIniFile::CompactText() {
    std::unique_ptr<char[]> old = std::move(text_);
    textSize_ = textCapacity_ = garbage_ = 0;
    size_t live = 0;
    for (const Section& section : sections_) live += section.nameLength + 1;
    for (const Item& item : items_) live += item.keyLength + item.valueLength + 2;
    ReserveText(live);
    for (Section& section : sections_) section.name = AppendText(old.get() + section.name, section.nameLength);
    for (Item& item : items_) {
        item.key = AppendText(old.get() + item.key, item.keyLength);
        item.value = AppendText(old.get() + item.value, item.valueLength);
    }
}

// ---- Loading ----------------------------------------------------------------------

// Builds the entries from the file's bytes in place: each name, key and value
// gets its NUL where its text ends (on the "]", the "=" or a blank, or the
// line end). Items arrive in file order; when a header reopens a section
// that is not the last one, the items are grouped by section at the end.
class CIniFile::Loader {
public:
    explicit Loader(CIniFile& ini) : ini_(ini), base_(ini.text_.get()) {}

    void operator()(const IniLine& line) {
        if (line.kind == IniLineKind::Item) {
            AddItem(line);
        } else if (line.kind == IniLineKind::Header) {
            OpenSection(line);
        }
    }

    void Finish() {
        if (tracking_) GroupBySection();
    }

private:
    uint32_t Offset(const char* p) const { return Narrow(static_cast<size_t>(p - base_)); }

    void AddItem(const IniLine& line) {
        const uint32_t key = Offset(line.key);
        const uint32_t value = Offset(line.value);
        base_[key + line.keyLength] = '\0';
        base_[value + line.valueLength] = '\0';
        // Field by field: a whole Item built on the stack and copied stalls
        // on the copy (four small stores read back as one wide load).
        Item& item = ini_.items_.emplace_back();
        item.key = key;
        item.keyLength = Narrow(line.keyLength);
        item.value = value;
        item.valueLength = Narrow(line.valueLength);
        if (!scattered_) return;
        if (!tracking_) StartTrackingSections();
        sectionOf_.push_back(current_);
    }

    void OpenSection(const IniLine& line) {
        const uint32_t name = Offset(line.name);
        const uint32_t found = ini_.FindSection(line.name, line.nameLength);
        if (found == kNone) {
            current_ = ini_.NewSection(name, line.nameLength);
            base_[name + line.nameLength] = '\0';
            scattered_ = tracking_;
            return;
        }
        current_ = found;
        scattered_ = tracking_ || current_ + 1 != ini_.sections_.size();
    }

    // An item for a section that is not the last one (reopened by a later
    // header). Until it every section's items were contiguous; the new item
    // is the last one and gets its section pushed by the caller. From here
    // on the sections' begins mean nothing until GroupBySection.
    void StartTrackingSections() {
        tracking_ = true;
        const std::vector<Section>& sections = ini_.sections_;
        sectionOf_.resize(ini_.items_.size() - 1);
        for (uint32_t s = 0; s < sections.size(); ++s) {
            const size_t end = s + 1 < sections.size() ? sections[s + 1].begin : sectionOf_.size();
            std::fill(sectionOf_.begin() + sections[s].begin, sectionOf_.begin() + end, s);
        }
    }

    // A stable counting sort of the items by section.
    void GroupBySection() {
        std::vector<Section>& sections = ini_.sections_;
        std::vector<uint32_t> next(sections.size(), 0);
        for (const uint32_t s : sectionOf_) ++next[s];
        uint32_t begin = 0;
        for (size_t s = 0; s < sections.size(); ++s) {
            sections[s].begin = begin;
            begin += next[s];
            next[s] = sections[s].begin;
        }
        std::vector<Item> grouped(ini_.items_.size());
        for (size_t i = 0; i < ini_.items_.size(); ++i) grouped[next[sectionOf_[i]]++] = ini_.items_[i];
        ini_.items_.swap(grouped);
    }

    CIniFile& ini_;
    char* const base_;
    uint32_t current_ = 0;
    bool tracking_ = false;
    bool scattered_ = false;  // the current section's items must record their section
    std::vector<uint32_t> sectionOf_;  // each item's section, once a reopen scatters them
};

bool CIniFile::LoadFromFile() {
    Clear();
    if (!ReadFile()) {
        Clear();
        return false;
    }
    LoadText();
    return true;
}

bool CIniFile::LoadFromText(const char* text, size_t size) {
    Clear();
    if (size > kLargestText) return false;
    ReserveText(size + 1);
    if (size != 0) std::memcpy(text_.get(), text, size);
    text_[size] = '\0';
    textSize_ = size;
    LoadText();
    return true;
}

void CIniFile::LoadText() {
    const Counts counts = CountEntries(text_.get(), textSize_);
    items_.reserve(counts.items);
    sections_.reserve(counts.sections);
    sectionIndex_.Reserve(counts.sections, [this](uint32_t s) { return SectionHash(s); });
    Loader loader(*this);
    ParseIniText(text_.get(), textSize_, loader);
    loader.Finish();
    // The NUL of the last string may be the byte after the file's.
    ++textSize_;
}

// The platform opens only regular files: a directory or a pipe has no size
// to read in full.
bool CIniFile::ReadFile() {
    std::unique_ptr<FILE, int (*)(FILE*)> file(platform::OpenFile(fileName_.c_str(), "rb"),
                                               &std::fclose);
    if (!file) return false;
    const int64_t fileSize = platform::FileSize(fileno(file.get()));
    if (fileSize < 0) return false;
    const size_t size = static_cast<size_t>(fileSize);
    if (size > kLargestText) return false;
    ReserveText(size + 1);
    text_[size] = '\0';
    if (std::fread(text_.get(), 1, size, file.get()) != size) return false;
    textSize_ = size;
    return true;
}

void CIniFile::Clear() {
    text_.reset();
    textSize_ = textCapacity_ = garbage_ = 0;
    sections_.clear();
    items_.clear();
    sectionIndex_.Clear();
    itemIndex_.Clear();
    itemIndexBuilt_ = false;
    scannedItems_ = 0;
}

// ---- Edits --------------------------------------------------------------------------

uint32_t CIniFile::NewSection(uint32_t name, size_t length) {
    const uint32_t section = Narrow(sections_.size());
    sections_.push_back(Section{name, Narrow(length), Narrow(items_.size())});
    // AddSection may repeat a name: the index keeps the first.
    if (FindSection(At(name), length) == kNone)
        sectionIndex_.Insert(SectionHash(section), section, [this](uint32_t s) { return SectionHash(s); });
    return section;
}

bool CIniFile::AddSection(const char* section) {
    const char* name = OrEmpty(section);
    const size_t length = std::strlen(name);
    if (!IniSectionReadsBack(std::string_view(name, length))) return false;
    const std::string copy(name, length);  // it may point into the block
    NewSection(AppendText(copy.data(), length), length);
    return true;
}

uint32_t CIniFile::SectionForWrite(const char* name) {
    const uint32_t found = FindSection(name);
    if (found != kNone) return found;
    AddSection(name);
    return Narrow(sections_.size() - 1);
}

// Appends the item at the end of its section. When that is the end of all
// items nothing moves and the index takes the new key; otherwise the later
// items move up one place and the index is rebuilt when next needed.
void CIniFile::InsertItem(uint32_t section, const std::string& key, const std::string& value) {
    if (items_.size() >= kLargestText) throw std::bad_alloc();
    const uint32_t keyOffset = AppendText(key.data(), key.size());
    const uint32_t valueOffset = AppendText(value.data(), value.size());
    const Item item{keyOffset, Narrow(key.size()), valueOffset, Narrow(value.size())};
    const uint32_t at = Narrow(SectionEnd(section));
    const bool atTheEnd = at == items_.size();
    items_.insert(items_.begin() + at, item);
    for (size_t s = section + 1; s < sections_.size(); ++s) ++sections_[s].begin;
    if (!atTheEnd)
        itemIndexBuilt_ = false;
    else if (itemIndexBuilt_)
        itemIndex_.Insert(ItemSlotHash(section, at), at,
                          [this](uint32_t i) { return ItemSlotHash(SectionOfItem(i), i); });
}

// A value that fits where the old one was is written over it.
void CIniFile::SetValue(Item& item, const std::string& value) {
    if (value.size() <= item.valueLength) {
        std::memcpy(text_.get() + item.value, value.data(), value.size());
        text_[item.value + value.size()] = '\0';
        garbage_ += item.valueLength - value.size();
        item.valueLength = Narrow(value.size());
        return;
    }
    garbage_ += item.valueLength + 1;
    item.value = AppendText(value.data(), value.size());
    item.valueLength = Narrow(value.size());
    if (garbage_ > kCompactAt && garbage_ * 2 > textSize_) CompactText();
}

// Key and value are copied first: they may point into this reader's block,
// which appending can move. What a save could not give back as it is given
// is refused before anything changes.
bool CIniFile::WriteString(const char* section, const char* key, const char* value) {
    const std::string keyText(OrEmpty(key));
    const std::string valueText(OrEmpty(value));
    if (!IniSectionReadsBack(OrEmpty(section)) || !IniItemReadsBack(keyText, valueText)) return false;
    const uint32_t target = SectionForWrite(section);
    const uint32_t found = FindItemIn(target, keyText.data(), keyText.size());
    if (found != kNone)
        SetValue(items_[found], valueText);
    else
        InsertItem(target, keyText, valueText);
    return true;
}

bool CIniFile::DeleteItem(const char* section, const char* key) {
    const uint32_t found = FindSection(section);
    if (found == kNone) return false;
    key = OrEmpty(key);
    const uint32_t item = FindItemIn(found, key, std::strlen(key));
    if (item == kNone) return false;
    garbage_ += items_[item].keyLength + items_[item].valueLength + 2;
    items_.erase(items_.begin() + item);
    for (size_t s = found + 1; s < sections_.size(); ++s) --sections_[s].begin;
    itemIndexBuilt_ = false;
    return true;
}
