// The ASCII runs inside the UTF-8 and table codecs: copied eight units at a
// time while no unit has its high bits set.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace platform {

constexpr uint64_t kHighBitOfEachByte = 0x8080808080808080u;
constexpr uint64_t kNonAsciiBitsOfEachUnit = 0xFF80FF80FF80FF80u;

// Widens the ASCII bytes at the start of `in` (at most `length`) into the
// output, as far as it has room; returns how many were taken.
template <class Output>
size_t WidenAsciiRun(const unsigned char* in, size_t length, Output& out) {
    size_t limit = length;
    if constexpr (!Output::kMeasuring) limit = std::min(length, out.Room());
    size_t taken = 0;
    for (; taken + 8 <= limit; taken += 8) {
        uint64_t word;
        std::memcpy(&word, in + taken, sizeof word);
        if (word & kHighBitOfEachByte) break;
        if constexpr (!Output::kMeasuring) {
            char16_t* to = out.Cursor() + taken;
            for (size_t k = 0; k < 8; ++k) to[k] = in[taken + k];
        }
    }
    for (; taken < limit && in[taken] < 0x80; ++taken) {
        if constexpr (!Output::kMeasuring) out.Cursor()[taken] = in[taken];
    }
    out.Advance(taken);
    return taken;
}

// Narrows the ASCII units at the start of `in` (at most `length`) into the
// output, as far as it has room; returns how many were taken.
template <class Output>
size_t NarrowAsciiRun(const char16_t* in, size_t length, Output& out) {
    size_t limit = length;
    if constexpr (!Output::kMeasuring) limit = std::min(length, out.Room());
    size_t taken = 0;
    for (; taken + 8 <= limit; taken += 8) {
        uint64_t words[2];
        std::memcpy(words, in + taken, sizeof words);
        if ((words[0] | words[1]) & kNonAsciiBitsOfEachUnit) break;
        if constexpr (!Output::kMeasuring) {
            char* to = out.Cursor() + taken;
            for (size_t k = 0; k < 8; ++k) to[k] = static_cast<char>(in[taken + k]);
        }
    }
    for (; taken < limit && in[taken] < 0x80; ++taken) {
        if constexpr (!Output::kMeasuring) out.Cursor()[taken] = static_cast<char>(in[taken]);
    }
    out.Advance(taken);
    return taken;
}

}  // namespace platform
