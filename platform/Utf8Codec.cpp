// UTF-8 codec: see Utf8Codec.h.
#include "platform/Utf8Codec.h"

#include <unicode/ustring.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "platform/AsciiRun.h"
#include "platform/ConvertOutput.h"
#include "platform/Utf16.h"

namespace platform::utf8 {
namespace {

bool IsContinuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }
bool InRange(unsigned char byte, unsigned char low, unsigned char high) {
    return byte >= low && byte <= high;
}

// The length (2-4) of the well-formed sequence that starts at `in` with a
// byte of 0x80 or above, and its code point; 0 when there is none. The
// second byte's range excludes overlong forms (after E0 and F0), encoded
// surrogates (after ED) and code points past U+10FFFF (after F4).
size_t DecodeSequence(const unsigned char* in, size_t left, char32_t& codePoint) {
    const unsigned char lead = in[0];
    if (lead < 0xC2 || lead > 0xF4) return 0;
    if (lead < 0xE0) {
        if (left < 2 || !IsContinuation(in[1])) return 0;
        codePoint = (char32_t{lead & 0x1Fu} << 6) | (in[1] & 0x3Fu);
        return 2;
    }
    if (lead < 0xF0) {
        const unsigned char low = lead == 0xE0 ? 0xA0 : 0x80;
        const unsigned char high = lead == 0xED ? 0x9F : 0xBF;
        if (left < 3 || !InRange(in[1], low, high) || !IsContinuation(in[2])) return 0;
        codePoint = (char32_t{lead & 0x0Fu} << 12) | (char32_t{in[1] & 0x3Fu} << 6) | (in[2] & 0x3Fu);
        return 3;
    }
    const unsigned char low = lead == 0xF0 ? 0x90 : 0x80;
    const unsigned char high = lead == 0xF4 ? 0x8F : 0xBF;
    if (left < 4 || !InRange(in[1], low, high) || !IsContinuation(in[2]) || !IsContinuation(in[3]))
        return 0;
    codePoint = (char32_t{lead & 0x07u} << 18) | (char32_t{in[1] & 0x3Fu} << 12) |
                (char32_t{in[2] & 0x3Fu} << 6) | (in[3] & 0x3Fu);
    return 4;
}

size_t EncodedLength(char32_t codePoint) {
    return codePoint < 0x800 ? 2 : codePoint < 0x10000 ? 3 : 4;
}

// The UTF-8 form of a code point of U+0080 or above (no surrogate).
template <class Output>
void PutEncoded(char32_t codePoint, Output& out) {
    auto byte = [](char32_t bits) { return static_cast<char>(bits); };
    if (codePoint < 0x800) {
        out.Put(byte(0xC0 | (codePoint >> 6)));
    } else {
        if (codePoint < 0x10000) {
            out.Put(byte(0xE0 | (codePoint >> 12)));
        } else {
            out.Put(byte(0xF0 | (codePoint >> 18)));
            out.Put(byte(0x80 | ((codePoint >> 12) & 0x3F)));
        }
        out.Put(byte(0x80 | ((codePoint >> 6) & 0x3F)));
    }
    out.Put(byte(0x80 | (codePoint & 0x3F)));
}

// ICU's UTF-8 functions are faster than the loops below on long Chinese
// text (measured: bench/text_convert_bench.cpp). They are used from kIcuFrom
// units on, when the output surely has room for the whole result, so that a
// full output never cuts a character. u_strToUTF8WithSub replaces a lone surrogate with U+FFFD as we
// do; u_strFromUTF8WithSub replaces a malformed sequence as a whole where we
// replace each byte, so its result is kept only when it replaced nothing.
// Below this many input units the loops below beat ICU's functions, whose
// set-up is most of their cost on a short text (a 16-byte Chinese text: 378
// instructions to wide against 391, counted under callgrind).
constexpr size_t kIcuFrom = 64;

// A three-byte sequence whose second byte may be any continuation byte
// (lead E1-EC, EE, EF: no overlong form, no surrogate): most of CJK text.
inline bool IsPlainThreeByteLead(unsigned char lead) {
    return static_cast<unsigned char>(lead - 0xE1) <= 0xEF - 0xE1 && lead != 0xED;
}

// Both bytes at `in` are continuation bytes (10xxxxxx): one load, one test.
inline bool AreContinuations(const unsigned char* in) {
    uint16_t pair;
    std::memcpy(&pair, in, sizeof pair);
    return (pair & 0xC0C0) == 0x8080;
}

// The UTF-8 form of a unit of U+0800 or above that is no surrogate.
template <class Output>
void PutThreeBytes(char16_t unit, Output& out) {
    if constexpr (Output::kMeasuring) {
        out.Advance(3);
    } else {
        char* to = out.Cursor();
        to[0] = static_cast<char>(0xE0 | (unit >> 12));
        to[1] = static_cast<char>(0x80 | ((unit >> 6) & 0x3F));
        to[2] = static_cast<char>(0x80 | (unit & 0x3F));
        out.Advance(3);
    }
}

// An ASCII unit at `read`: a run of them when the text goes on long enough
// for the run's block copy to pay, else this one alone (the '!' after a
// Chinese phrase). False when the output is full.
// The run goes through a copy of the output, so that the codec's own copy
// never has its address taken and stays in registers.
template <typename Unit, class Output>
bool TakeAsciiRunOrOne(const Unit* in, size_t length, size_t& read, Output& out) {
    if (length - read >= 16) {
        Output run = out;
        const bool taken = TakeAsciiRun(in, length, read, run);
        out = run;
        return taken;
    }
    if (!out.Fits(1)) return false;
    out.Put(static_cast<typename std::conditional_t<sizeof(Unit) == 1, char16_t, char>>(in[read]));
    ++read;
    return true;
}

template <class Output>
bool DecodeWithIcu(const char* in, size_t inBytes, Output& out) {
    if constexpr (Output::kMeasuring) {
        return false;
    } else {
        if (inBytes < kIcuFrom || out.Room() < inBytes || inBytes > INT32_MAX) return false;
        int32_t written = 0;
        int32_t replaced = 0;
        UErrorCode error = U_ZERO_ERROR;
        const auto room = static_cast<int32_t>(std::min<size_t>(out.Room(), INT32_MAX));
        u_strFromUTF8WithSub(reinterpret_cast<UChar*>(out.Cursor()), room, &written, in,
                             static_cast<int32_t>(inBytes), kReplacementCharacter, &replaced, &error);
        if (U_FAILURE(error) || replaced != 0) return false;
        out.Advance(static_cast<size_t>(written));
        return true;
    }
}

template <class Output>
bool EncodeWithIcu(const char16_t* in, size_t inUnits, Output& out) {
    if constexpr (Output::kMeasuring) {
        return false;
    } else {
        if (inUnits < kIcuFrom || out.Room() / 3 < inUnits || inUnits > INT32_MAX / 3) return false;
        int32_t written = 0;
        UErrorCode error = U_ZERO_ERROR;
        const auto room = static_cast<int32_t>(std::min<size_t>(out.Room(), INT32_MAX));
        u_strToUTF8WithSub(out.Cursor(), room, &written, reinterpret_cast<const UChar*>(in),
                           static_cast<int32_t>(inUnits), kReplacementCharacter, nullptr, &error);
        if (U_FAILURE(error)) return false;
        out.Advance(static_cast<size_t>(written));
        return true;
    }
}

}  // namespace

template <class Output>
ConvertStatus Decode(const char* input, size_t inBytes, Output& out) {
    if (DecodeWithIcu(input, inBytes, out)) return ConvertStatus::kOk;
    return WithLocalOutput(out, [&](Output& out) {
        const auto* in = reinterpret_cast<const unsigned char*>(input);
        size_t read = 0;
        while (read < inBytes) {
            const unsigned char lead = in[read];
            if (lead < 0x80) {
                if (!TakeAsciiRunOrOne(in, inBytes, read, out)) return ConvertStatus::kInsufficientBuffer;
                continue;
            }
            if (IsPlainThreeByteLead(lead) && inBytes - read >= 3 && AreContinuations(in + read + 1)) {
                if (!out.Fits(1)) return ConvertStatus::kInsufficientBuffer;
                out.Put(static_cast<char16_t>((lead & 0x0Fu) << 12 | (in[read + 1] & 0x3Fu) << 6 |
                                              (in[read + 2] & 0x3Fu)));
                read += 3;
                continue;
            }
            char32_t codePoint = kReplacementCharacter;
            size_t length = DecodeSequence(in + read, inBytes - read, codePoint);
            if (length == 0) length = 1;
            if (!PutCodePoint(codePoint, out)) return ConvertStatus::kInsufficientBuffer;
            read += length;
        }
        return ConvertStatus::kOk;
    });
}

template <class Output>
ConvertStatus Encode(const char16_t* in, size_t inUnits, Output& out) {
    if (EncodeWithIcu(in, inUnits, out)) return ConvertStatus::kOk;
    return WithLocalOutput(out, [&](Output& out) {
        size_t read = 0;
        while (read < inUnits) {
            const char16_t unit = in[read];
            if (unit < 0x80) {
                if (!TakeAsciiRunOrOne(in, inUnits, read, out)) return ConvertStatus::kInsufficientBuffer;
                continue;
            }
            if (unit >= 0x800 && !IsSurrogate(unit)) {
                if (!out.Fits(3)) return ConvertStatus::kInsufficientBuffer;
                PutThreeBytes(unit, out);
                ++read;
                continue;
            }
            size_t step = 1;
            const char32_t codePoint = NextCodePoint(in + read, inUnits - read, step);
            const char32_t written = IsSurrogate(codePoint) ? kReplacementCharacter : codePoint;
            if (!out.Fits(EncodedLength(written))) return ConvertStatus::kInsufficientBuffer;
            PutEncoded(written, out);
            read += step;
        }
        return ConvertStatus::kOk;
    });
}

template ConvertStatus Decode(const char*, size_t, BufferOutput<char16_t>&);
template ConvertStatus Decode(const char*, size_t, MeasuringOutput<char16_t>&);
template ConvertStatus Encode(const char16_t*, size_t, BufferOutput<char>&);
template ConvertStatus Encode(const char16_t*, size_t, MeasuringOutput<char>&);

}  // namespace platform::utf8
