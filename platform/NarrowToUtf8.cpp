// Narrow text of any page as UTF-8, and the UTF-8 well-formedness test.
#include <algorithm>

#include "platform/CodePage.h"

namespace platform {
namespace {

bool IsAscii(const char* in, size_t inBytes) {
    return std::all_of(in, in + inBytes, [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

bool IsContinuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// The length of the well-formed sequence at `in` (0 when there is none).
size_t SequenceLength(const unsigned char* in, size_t left) {
    const unsigned char lead = in[0];
    if (lead < 0x80) return 1;
    size_t length = 0;
    unsigned char low = 0x80, high = 0xBF;  // the allowed range of the second byte
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0) low = 0xA0;   // overlong
        if (lead == 0xED) high = 0x9F;  // surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0) low = 0x90;   // overlong
        if (lead == 0xF4) high = 0x8F;  // past U+10FFFF
    } else {
        return 0;
    }
    if (left < length || in[1] < low || in[1] > high) return 0;
    for (size_t i = 2; i < length; ++i)
        if (!IsContinuation(in[i])) return 0;
    return length;
}

}  // namespace

std::string NarrowToUtf8String(uint32_t codePage, const char* in, size_t inBytes) {
    if (in == nullptr) return {};
    if (IsAscii(in, inBytes) && KeepsAscii(codePage)) return std::string(in, inBytes);
    const std::u16string wide = NarrowToWideString(codePage, in, inBytes);
    return WideToNarrowString(kUtf8CodePage, wide.data(), wide.size());
}

bool IsWellFormedUtf8(const char* in, size_t inBytes) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(in);
    for (size_t at = 0; at < inBytes;) {
        const size_t length = SequenceLength(bytes + at, inBytes - at);
        if (length == 0) return false;
        at += length;
    }
    return true;
}

}  // namespace platform
