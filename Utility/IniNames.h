// IniNames: INI section and key names as the reader compares them (equal
// when they differ only in ASCII letter case), their hash, and an index
// that finds entries by name in constant time.
//
// The hash is a multiply-rotate over eight-byte words of the case-folded
// name, seeded with its length: no simple pattern of names (swapped letters,
// repeated pairs, shifted runs) collides by design, so no file makes loading
// or lookups quadratic.
//
// IniNameIndex stores entry numbers only; the caller owns the entries and
// says, per lookup, whether an entry matches and, when the index grows,
// what an entry's hash is. One thread at a time.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

#include "Utility/TextBasics.h"

constexpr uint64_t kIniHashMultiplier = 0x9E3779B97F4A7C15ull;

namespace ini_names_detail {

inline uint64_t Load64(const char* p) {
    uint64_t word;
    std::memcpy(&word, p, sizeof word);
    return word;
}

inline uint64_t Load32(const char* p) {
    uint32_t word;
    std::memcpy(&word, p, sizeof word);
    return word;
}

// ASCII A..Z to a..z in each byte of a word; other bytes unchanged.
inline uint64_t FoldWord(uint64_t word) {
    constexpr uint64_t kHigh = 0x8080808080808080ull;
    const uint64_t low7 = word & ~kHigh;
    const uint64_t atLeastA = low7 + 0x3F3F3F3F3F3F3F3Full;  // 'A' + 0x3F = 0x80
    const uint64_t pastZ = low7 + 0x2525252525252525ull;     // '[' + 0x25 = 0x80
    const uint64_t upper = atLeastA & ~pastZ & ~word & kHigh;
    return word | (upper >> 2);
}

inline uint64_t Mix(uint64_t hash, uint64_t word) {
    return (((hash << 23) | (hash >> 41)) ^ FoldWord(word)) * kIniHashMultiplier;
}

}  // namespace ini_names_detail

// Reads only the `length` bytes of the name.
inline uint64_t IniNameHash(const char* text, size_t length) {
    using namespace ini_names_detail;
    uint64_t hash = (length + 1) * kIniHashMultiplier;
    const char* p = text;
    size_t left = length;
    for (; left >= 8; p += 8, left -= 8) hash = Mix(hash, Load64(p));
    if (left >= 4) {
        hash = Mix(hash, Load32(p) | (Load32(p + left - 4) << 32));
    } else if (left > 0) {
        const auto byte = [p](size_t i) { return static_cast<uint64_t>(static_cast<unsigned char>(p[i])); };
        hash = Mix(hash, byte(0) | (byte(left / 2) << 8) | (byte(left - 1) << 16));
    }
    hash ^= hash >> 32;
    hash *= kIniHashMultiplier;
    return hash ^ (hash >> 29);
}

// Two names of `length` bytes each, compared eight bytes at a time (the
// last word overlapping the one before it); reads only those bytes.
inline bool IniNamesEqual(const char* a, const char* b, size_t length) {
    using namespace ini_names_detail;
    if (length < 8) return EqualsIgnoreAsciiCase(std::string_view(a, length), std::string_view(b, length));
    for (size_t i = 0; i + 8 < length; i += 8)
        if (FoldWord(Load64(a + i)) != FoldWord(Load64(b + i))) return false;
    return FoldWord(Load64(a + length - 8)) == FoldWord(Load64(b + length - 8));
}

// Open addressing with linear probing over entry numbers, at most 3/4 full.
// While every entry number fits 24 bits, a slot also keeps 8 bits of its
// entry's hash, so a probe past another name rarely has to look at that
// entry: with millions of names each look is a cache miss.
class IniNameIndex {
public:
    static constexpr uint32_t kNone = UINT32_MAX;

    // The first entry on the hash's probe path for which matches(entry) is
    // true, or kNone.
    template <typename Matches>
    uint32_t Find(uint64_t hash, Matches&& matches) const {
        if (used_ == 0) return kNone;
        const size_t mask = slots_.size() - 1;
        const uint32_t tag = tagged_ ? Tag(hash) : 0;
        for (size_t pos = Home(hash);; pos = (pos + 1) & mask) {
            const uint32_t slot = slots_[pos];
            if (slot == 0) return kNone;
            if (tagged_) {
                if ((slot & kTagMask) != tag) continue;
                const uint32_t entry = (slot & ~kTagMask) - 1;
                if (matches(entry)) return entry;
            } else if (matches(slot - 1)) {
                return slot - 1;
            }
        }
    }

    // Builds the index anew over the entries 0..count-1, in order, each added
    // unless an entry already on its probe path is the same one
    // (same(held, entry)): of equal entries the first is kept. The hashes are
    // made a few entries ahead and their slots fetched meanwhile, so that
    // the cache misses of a large index overlap instead of queueing.
    template <typename HashAt, typename Same>
    void BuildKeepingFirst(uint32_t count, HashAt&& hashAt, Same&& same) {
        Clear();
        unsigned bits = 4;
        while ((size_t{1} << bits) * 3 < size_t{count} * 4) ++bits;
        slots_.assign(size_t{1} << bits, 0);
        bits_ = bits;
        tagged_ = count <= kLargestTaggedEntry;
        uint32_t* const slots = slots_.data();
        const size_t mask = slots_.size() - 1;
        const bool tagged = tagged_;
        constexpr uint32_t kAhead = 16;
        uint64_t ahead[kAhead];
        const auto fetch = [&](uint32_t entry) {
            const uint64_t hash = hashAt(entry);
            __builtin_prefetch(slots + (hash >> (64 - bits)));
            return hash;
        };
        for (uint32_t entry = 0; entry < std::min(kAhead, count); ++entry) ahead[entry] = fetch(entry);
        size_t used = 0;
        for (uint32_t entry = 0; entry < count; ++entry) {
            const uint64_t hash = ahead[entry % kAhead];
            if (entry + kAhead < count) ahead[entry % kAhead] = fetch(entry + kAhead);
            const uint32_t tag = tagged ? Tag(hash) : 0;
            size_t pos = static_cast<size_t>(hash >> (64 - bits));
            bool found = false;
            for (uint32_t slot; !found && (slot = slots[pos]) != 0;) {
                if (!tagged || (slot & kTagMask) == tag) found = same((tagged ? slot & ~kTagMask : slot) - 1, entry);
                if (!found) pos = (pos + 1) & mask;
            }
            if (!found) {
                slots[pos] = (entry + 1) | tag;
                ++used;
            }
        }
        used_ = used;
    }

    // Adds the entry (the caller has made sure no equal one is in).
    // hashOf(entry) gives the hash of any held entry when the index grows.
    template <typename HashOf>
    void Insert(uint64_t hash, uint32_t entry, HashOf&& hashOf) {
        if (tagged_ && entry + 1 > kLargestTaggedEntry) Rebuild(slots_.size(), hashOf, false);
        if ((used_ + 1) * 4 > slots_.size() * 3) Reserve(used_ + 1, hashOf);
        Place(hash, entry);
        ++used_;
    }

    // Room for `entries` (at least twice the entries held, so growing one by
    // one stays linear); the held entries are placed anew.
    template <typename HashOf>
    void Reserve(size_t entries, HashOf&& hashOf) {
        entries = std::max(entries, used_ * 2);
        if (entries * 4 <= slots_.size() * 3) return;
        unsigned bits = 4;
        while ((size_t{1} << bits) * 3 < entries * 4) ++bits;
        Rebuild(size_t{1} << bits, hashOf, tagged_);
    }

    void Clear() {
        slots_.clear();
        slots_.shrink_to_fit();
        used_ = 0;
        bits_ = 0;
        tagged_ = true;
    }

private:
    static constexpr uint32_t kTagMask = 0xFF000000u;
    static constexpr uint32_t kLargestTaggedEntry = 0x00FFFFFFu;  // entry + 1

    size_t Home(uint64_t hash) const { return static_cast<size_t>(hash >> (64 - bits_)); }
    static uint32_t Tag(uint64_t hash) { return static_cast<uint32_t>(hash << 24) & kTagMask; }

    void Place(uint64_t hash, uint32_t entry) {
        const size_t mask = slots_.size() - 1;
        size_t pos = Home(hash);
        while (slots_[pos] != 0) pos = (pos + 1) & mask;
        slots_[pos] = (entry + 1) | (tagged_ ? Tag(hash) : 0);
    }

    // Places the held entries anew in `size` slots (a power of two), with
    // tags or without.
    template <typename HashOf>
    void Rebuild(size_t size, HashOf&& hashOf, bool tagged) {
        std::vector<uint32_t> old(size, 0);
        old.swap(slots_);
        const bool oldTagged = tagged_;
        tagged_ = tagged;
        bits_ = 0;
        while ((size_t{1} << bits_) < size) ++bits_;
        for (const uint32_t slot : old) {
            if (slot == 0) continue;
            const uint32_t entry = (oldTagged ? slot & ~kTagMask : slot) - 1;
            Place(hashOf(entry), entry);
        }
    }

    std::vector<uint32_t> slots_;  // entry + 1, with its tag in the top bits; 0 is a free slot
    size_t used_ = 0;
    unsigned bits_ = 0;
    bool tagged_ = true;
};
