// The ASCII runs inside the UTF-8 and table codecs and the ASCII texts of
// the conversions: copied sixteen (SSE2) or eight units at a time while no
// unit has its high bits set. Nothing past `length` is read.
#pragma once

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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
#if defined(__SSE2__)
    if constexpr (!Output::kMeasuring) {
        const __m128i zero = _mm_setzero_si128();
        for (; taken + 16 <= limit; taken += 16) {
            const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + taken));
            if (_mm_movemask_epi8(bytes) != 0) break;
            auto* to = reinterpret_cast<__m128i*>(out.Cursor() + taken);
            _mm_storeu_si128(to, _mm_unpacklo_epi8(bytes, zero));
            _mm_storeu_si128(to + 1, _mm_unpackhi_epi8(bytes, zero));
        }
    }
#endif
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
#if defined(__SSE2__)
    if constexpr (!Output::kMeasuring) {
        const __m128i nonAscii = _mm_set1_epi16(static_cast<short>(0xFF80));
        const __m128i zero = _mm_setzero_si128();
        for (; taken + 16 <= limit; taken += 16) {
            const __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + taken));
            const __m128i high = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + taken + 8));
            const __m128i bits = _mm_and_si128(_mm_or_si128(low, high), nonAscii);
            if (_mm_movemask_epi8(_mm_cmpeq_epi16(bits, zero)) != 0xFFFF) break;
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out.Cursor() + taken), _mm_packus_epi16(low, high));
        }
    }
#endif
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

// The ASCII run at in[read] taken into the output, `read` moved past it;
// false when the output has no room for its first unit.
template <class Output>
bool TakeAsciiRun(const unsigned char* in, size_t length, size_t& read, Output& out) {
    const size_t taken = WidenAsciiRun(in + read, length - read, out);
    read += taken;
    return taken != 0;
}

template <class Output>
bool TakeAsciiRun(const char16_t* in, size_t length, size_t& read, Output& out) {
    const size_t taken = NarrowAsciiRun(in + read, length - read, out);
    read += taken;
    return taken != 0;
}

}  // namespace platform
