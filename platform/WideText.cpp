// Wide text lengths: see WideText.h.
#include "platform/WideText.h"

#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace platform {

#if defined(__SSE2__)
// Reads the text in aligned 16-byte blocks once the first block boundary is
// reached, like the C library's strlen: an aligned block never reaches into
// another page, so reading the rest of the block that holds the terminator
// cannot fault. Those bytes are never used; the address and thread
// sanitizers are told not to check this function's reads for that reason
// (they may belong to a block another thread has freed).
__attribute__((no_sanitize_address, no_sanitize_thread))
size_t WideLength(const char16_t* text, bool& ascii) {
    size_t length = 0;
    char16_t bits = 0;
    while ((reinterpret_cast<uintptr_t>(text + length) & 15) != 0) {
        if (text[length] == 0) {
            ascii = bits < 0x80;
            return length;
        }
        bits |= text[length++];
    }
    const __m128i zero = _mm_setzero_si128();
    __m128i seen = zero;
    for (;;) {
        const __m128i block = _mm_load_si128(reinterpret_cast<const __m128i*>(text + length));
        const int terminators = _mm_movemask_epi8(_mm_cmpeq_epi16(block, zero));
        if (terminators != 0) {
            const size_t before = static_cast<size_t>(__builtin_ctz(static_cast<unsigned>(terminators))) / 2;
            for (size_t k = 0; k < before; ++k) bits |= text[length + k];
            length += before;
            break;
        }
        seen = _mm_or_si128(seen, block);
        length += 8;
    }
    const __m128i high = _mm_and_si128(seen, _mm_set1_epi16(static_cast<short>(0xFF80)));
    ascii = bits < 0x80 && _mm_movemask_epi8(_mm_cmpeq_epi16(high, zero)) == 0xFFFF;
    return length;
}
#else
size_t WideLength(const char16_t* text, bool& ascii) {
    size_t length = 0;
    char16_t bits = 0;
    for (; text[length] != 0; ++length) bits |= text[length];
    ascii = bits < 0x80;
    return length;
}
#endif

size_t WideLength(const char16_t* text) {
    bool ascii = false;
    return WideLength(text, ascii);
}

}  // namespace platform
