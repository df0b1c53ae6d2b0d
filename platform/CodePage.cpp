// Code pages on glibc iconv: see CodePage.h.
#include "platform/CodePage.h"

#include <iconv.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <cstdio>

namespace platform {
namespace {

std::atomic<uint32_t> g_ansiCodePage{kDefaultAnsiCodePage};

#if __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
constexpr const char* kUtf16Name = "UTF-16LE";
#else
constexpr const char* kUtf16Name = "UTF-16BE";
#endif

const iconv_t kNoHandle = reinterpret_cast<iconv_t>(-1);
constexpr size_t kIconvError = static_cast<size_t>(-1);
constexpr char16_t kReplacementChar = 0xFFFD;

enum class Direction { kToWide, kToNarrow };

// iconv's name for a Windows code page number.
void CodePageName(uint32_t codePage, char (&name)[24]) {
    const char* fixed = nullptr;
    switch (codePage) {
    case 65001: fixed = "UTF-8"; break;
    case 65000: fixed = "UTF-7"; break;
    case 54936: fixed = "GB18030"; break;
    case 20127: fixed = "ASCII"; break;
    case 20866: fixed = "KOI8-R"; break;
    case 21866: fixed = "KOI8-U"; break;
    case 51932: fixed = "EUC-JP"; break;
    case 51949: fixed = "EUC-KR"; break;
    default: break;
    }
    if (fixed != nullptr) {
        std::snprintf(name, sizeof name, "%s", fixed);
    } else if ((codePage >= 28591 && codePage <= 28599) || codePage == 28603 || codePage == 28605) {
        std::snprintf(name, sizeof name, "ISO-8859-%u", static_cast<unsigned>(codePage - 28590));
    } else {
        std::snprintf(name, sizeof name, "CP%u", static_cast<unsigned>(codePage));
    }
}

bool IsHighSurrogate(char16_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool IsLowSurrogate(char16_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

// One open iconv descriptor and what was learnt about it when it opened.
struct Converter {
    uint32_t codePage = 0;
    Direction direction = Direction::kToWide;
    iconv_t handle = kNoHandle;  // kNoHandle: the code page is unknown
    bool asciiIdentity = false;  // bytes 1-127 map to the same UTF-16 units
    bool stateless = false;      // no shift state: no reset, no flush needed
    uint64_t lastUse = 0;
    bool inUse = false;
};

// Where converted output goes. In measuring mode the window is counted and
// reused whenever it fills, so any length can be measured in fixed space.
struct Sink {
    char* start;
    char* ptr;
    size_t left;
    size_t capacity;
    size_t flushed = 0;
    bool measuring;

    Sink(char* begin, size_t bytes, bool measure)
        : start(begin), ptr(begin), left(bytes), capacity(bytes), measuring(measure) {}
    // Empties a full measuring window; false when the output is truly full.
    bool MakeRoom() {
        if (!measuring || ptr == start) return false;
        flushed += static_cast<size_t>(ptr - start);
        ptr = start;
        left = capacity;
        return true;
    }
    size_t WrittenBytes() const { return flushed + static_cast<size_t>(ptr - start); }
};

// Code pages whose converters keep no state between characters in either
// direction: the double-byte pages and the plain single-byte ones. The rest
// (UTF-7, the ISO-2022 family, the EBCDIC pages with shifts, and 1255 and
// 1258, which combine a letter with the accent that follows it) are reset
// before and flushed after every conversion.
bool HasNoShiftState(uint32_t codePage) {
    switch (codePage) {
    case 936: case 54936: case 932: case 949: case 950: case 51932: case 51949:
    case 20127: case 20866: case 21866:
    case 874: case 1250: case 1251: case 1252: case 1253: case 1254: case 1256: case 1257:
    case 437: case 737: case 775: case 850: case 852: case 855: case 857: case 858:
    case 860: case 861: case 862: case 863: case 864: case 865: case 866: case 869:
        return true;
    default:
        return (codePage >= 28591 && codePage <= 28599) || codePage == 28603 || codePage == 28605;
    }
}

// Resets the descriptor's shift state.
void Reset(iconv_t handle) { iconv(handle, nullptr, nullptr, nullptr, nullptr); }

// True when the converter maps the ASCII characters 1-127 one to one.
bool MapsAsciiToItself(iconv_t handle, Direction direction) {
    char narrow[127];
    char16_t wide[127];
    for (int i = 0; i < 127; ++i) narrow[i] = static_cast<char>(i + 1), wide[i] = char16_t(i + 1);
    char output[512];
    char* in = direction == Direction::kToWide ? narrow : reinterpret_cast<char*>(wide);
    size_t inLeft = direction == Direction::kToWide ? sizeof narrow : sizeof wide;
    char* out = output;
    size_t outLeft = sizeof output;
    Reset(handle);
    size_t result = iconv(handle, &in, &inLeft, &out, &outLeft);
    Reset(handle);
    const char* expected = direction == Direction::kToWide ? reinterpret_cast<char*>(wide) : narrow;
    size_t expectedBytes = direction == Direction::kToWide ? sizeof wide : sizeof narrow;
    return result != kIconvError && static_cast<size_t>(out - output) == expectedBytes &&
           std::equal(expected, expected + expectedBytes, output);
}

// The converters of one thread, a few code pages at a time; the least
// recently used one makes way for a new code page. Unknown code pages are
// remembered too, so they do not cost an iconv_open per call either.
class ConverterCache {
public:
    ConverterCache() = default;
    ConverterCache(const ConverterCache&) = delete;
    ConverterCache& operator=(const ConverterCache&) = delete;
    ~ConverterCache() {
        for (Converter& slot : slots_) Close(slot);
    }

    // The converter for a resolved code page; null when the system lacks it.
    Converter* Get(uint32_t codePage, Direction direction) {
        ++clock_;
        Converter* victim = &slots_[0];
        for (Converter& slot : slots_) {
            if (slot.inUse && slot.codePage == codePage && slot.direction == direction) {
                slot.lastUse = clock_;
                return slot.handle == kNoHandle ? nullptr : &slot;
            }
            if (!slot.inUse || (victim->inUse && slot.lastUse < victim->lastUse)) victim = &slot;
        }
        Close(*victim);
        if (!Open(*victim, codePage, direction)) return nullptr;
        return victim->handle == kNoHandle ? nullptr : victim;
    }

private:
    static void Close(Converter& slot) {
        if (slot.inUse && slot.handle != kNoHandle) iconv_close(slot.handle);
        slot = Converter{};
    }

    // False when opening failed for a passing reason (not remembered).
    bool Open(Converter& slot, uint32_t codePage, Direction direction) {
        char name[24];
        CodePageName(codePage, name);
        bool toWide = direction == Direction::kToWide;
        iconv_t handle = toWide ? iconv_open(kUtf16Name, name) : iconv_open(name, kUtf16Name);
        if (handle == kNoHandle && errno != EINVAL) return false;
        slot.codePage = codePage;
        slot.direction = direction;
        slot.handle = handle;
        slot.inUse = true;
        slot.lastUse = clock_;
        slot.stateless = HasNoShiftState(codePage);
        slot.asciiIdentity = handle != kNoHandle && MapsAsciiToItself(handle, direction);
        return true;
    }

    std::array<Converter, 8> slots_{};
    uint64_t clock_ = 0;
};

Converter* FindConverter(uint32_t codePage, Direction direction) {
    thread_local ConverterCache cache;
    return cache.Get(codePage == kAnsiCodePage ? AnsiCodePage() : codePage, direction);
}

// Writes `bytes` to the sink; false when they do not fit.
bool Emit(Sink& out, const void* bytes, size_t size) {
    if (out.left < size && !out.MakeRoom()) return false;
    std::copy(static_cast<const char*>(bytes), static_cast<const char*>(bytes) + size, out.ptr);
    out.ptr += size;
    out.left -= size;
    return true;
}

// True when the narrow text at `in` starts with a character the stateless
// converter takes (asked with up to 8 bytes).
bool StartsCharacter(const Converter& converter, const char* in, size_t inLeft) {
    for (size_t take = 1; take <= inLeft && take <= 8; ++take) {
        char scratch[64];
        char* probeIn = const_cast<char*>(in);
        size_t probeLeft = take;
        char* probeOut = scratch;
        size_t probeOutLeft = sizeof scratch;
        if (iconv(converter.handle, &probeIn, &probeLeft, &probeOut, &probeOutLeft) != kIconvError ||
            probeIn != in) {
            return true;
        }
        if (errno != EINVAL) return false;
    }
    return false;
}

// Replaces the character that iconv refused at `in` and steps over it:
// U+FFFD for a malformed narrow byte; '?' for a wide character the code page
// lacks, converted through the descriptor so that a shifting code page stays
// in step. False when the output is full.
bool Substitute(const Converter& converter, char*& in, size_t& inLeft, Sink& out) {
    if (converter.direction == Direction::kToWide) {
        // Some converters (glibc's UHC, code page 949) report a malformed
        // sequence after taking it in whole, even at the end of the input:
        // then the byte at `in` is not part of it and must not be skipped.
        if (inLeft > 0 && !(converter.stateless && StartsCharacter(converter, in, inLeft))) {
            ++in, --inLeft;
        }
        return Emit(out, &kReplacementChar, sizeof kReplacementChar);
    }
    char16_t units[2];
    std::copy(in, in + std::min(inLeft, sizeof units), reinterpret_cast<char*>(units));
    size_t step = inLeft >= 4 && IsHighSurrogate(units[0]) && IsLowSurrogate(units[1]) ? 4 : 2;
    step = std::min(step, inLeft);
    in += step;
    inLeft -= step;
    char16_t question = u'?';
    char* qIn = reinterpret_cast<char*>(&question);
    size_t qLeft = sizeof question;
    while (iconv(converter.handle, &qIn, &qLeft, &out.ptr, &out.left) == kIconvError) {
        if (errno != E2BIG) return true;  // no '?' in this code page: drop the character
        if (!out.MakeRoom()) return false;
    }
    return true;
}

// Some converters answer E2BIG while the room left would hold the next
// character (they reserve their widest sequence, or the '?' that replaces
// an unmappable character is shorter). Converts that one character through
// a scratch buffer and writes it when it fits; false when it truly does not.
bool ConvertOneCharacter(const Converter& converter, char*& in, size_t& inLeft, Sink& out) {
    for (size_t take = 1; take <= inLeft && take <= 8; ++take) {
        char scratch[64];
        char* probeIn = in;
        size_t probeLeft = take;
        char* probeOut = scratch;
        size_t probeOutLeft = sizeof scratch;
        const size_t result = iconv(converter.handle, &probeIn, &probeLeft, &probeOut, &probeOutLeft);
        if (result != kIconvError || probeIn != in) {
            const size_t produced = static_cast<size_t>(probeOut - scratch);
            if (produced > out.left) return false;
            inLeft -= static_cast<size_t>(probeIn - in);
            in = probeIn;
            return Emit(out, scratch, produced);
        }
        if (errno == EILSEQ) return Substitute(converter, in, inLeft, out);
        if (errno != EINVAL) return false;  // EINVAL: an incomplete character, take more
    }
    return false;
}

// Runs the descriptor over the input, then returns it to its initial state
// (a stateless one is always in it).
ConvertStatus Run(const Converter& converter, const char* input, size_t inBytes, Sink& out) {
    if (!converter.stateless) Reset(converter.handle);
    char* in = const_cast<char*>(input);
    size_t inLeft = inBytes;
    while (inLeft > 0) {
        if (iconv(converter.handle, &in, &inLeft, &out.ptr, &out.left) != kIconvError) continue;
        if (errno == E2BIG) {
            if (out.MakeRoom()) continue;
            if (out.left == 0 || !ConvertOneCharacter(converter, in, inLeft, out))
                return ConvertStatus::kInsufficientBuffer;
        } else if (errno == EILSEQ || errno == EINVAL) {
            if (!Substitute(converter, in, inLeft, out)) return ConvertStatus::kInsufficientBuffer;
        } else {
            return ConvertStatus::kFailed;
        }
    }
    if (converter.stateless) return ConvertStatus::kOk;
    while (iconv(converter.handle, nullptr, nullptr, &out.ptr, &out.left) == kIconvError) {
        if (errno != E2BIG) return ConvertStatus::kFailed;
        if (!out.MakeRoom()) return ConvertStatus::kInsufficientBuffer;
    }
    return ConvertStatus::kOk;
}

template <typename Unit>
size_t AsciiPrefix(const Unit* text, size_t length) {
    size_t i = 0;
    while (i < length && static_cast<uint32_t>(text[i]) < 0x80) ++i;
    return i;
}

// Both directions: the ASCII prefix is copied unit by unit when the code
// page allows it, the rest goes through iconv. `out` null means measuring.
template <typename In, typename Out>
ConvertResult Convert(uint32_t codePage, Direction direction, const In* in, size_t inUnits,
                      Out* out, size_t outUnits) {
    Converter* converter = FindConverter(codePage, direction);
    if (converter == nullptr) return {ConvertStatus::kFailed, 0};
    if (in == nullptr) inUnits = 0;
    const bool measuring = out == nullptr;
    size_t done = 0;
    if (converter->asciiIdentity) {
        done = AsciiPrefix(in, inUnits);
        if (!measuring) {
            if (done > outUnits) {
                std::copy(in, in + outUnits, out);
                return {ConvertStatus::kInsufficientBuffer, outUnits};
            }
            std::copy(in, in + done, out);
        }
        if (done == inUnits) return {ConvertStatus::kOk, done};
    }
    Out window[256 / sizeof(Out)];
    Sink sink = measuring ? Sink(reinterpret_cast<char*>(window), sizeof window, true)
                          : Sink(reinterpret_cast<char*>(out + done), (outUnits - done) * sizeof(Out),
                                 false);
    ConvertStatus status = Run(*converter, reinterpret_cast<const char*>(in + done),
                               (inUnits - done) * sizeof(In), sink);
    if (status == ConvertStatus::kFailed) return {status, 0};
    return {status, done + sink.WrittenBytes() / sizeof(Out)};
}

// --- UTF-8 ------------------------------------------------------------------
// Converted here rather than by iconv (which goes through UCS-4 in two steps),
// with iconv's outcome: a byte that does not start a well-formed sequence
// (malformed, overlong, an encoded surrogate, past U+10FFFF, or cut short by
// the end of the text) becomes U+FFFD and the next byte is read afresh; a
// lone surrogate becomes U+FFFD (EF BF BD). Output is written in whole
// characters: a surrogate pair or a multi-byte sequence that does not fit
// ends the conversion with kInsufficientBuffer.

bool IsContinuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }
bool InRange(unsigned char byte, unsigned char low, unsigned char high) {
    return byte >= low && byte <= high;
}

// The length (2-4) of the well-formed sequence that starts at `in` with a
// byte of 0x80 or above, and its code point; 0 when there is none. The
// second byte's range excludes overlong forms (after E0 and F0), encoded
// surrogates (after ED) and code points past U+10FFFF (after F4).
size_t DecodeUtf8Sequence(const unsigned char* in, size_t left, char32_t& codePoint) {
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

// `out` null: measuring (no limit, nothing written).
ConvertResult Utf8ToUtf16(const char* input, size_t inBytes, char16_t* out, size_t outUnits) {
    const auto* in = reinterpret_cast<const unsigned char*>(input);
    size_t read = 0;
    size_t written = 0;
    while (read < inBytes) {
        char32_t codePoint = in[read];
        size_t length = 1;
        if (codePoint >= 0x80) {
            length = DecodeUtf8Sequence(in + read, inBytes - read, codePoint);
            if (length == 0) codePoint = kReplacementChar, length = 1;
        }
        const size_t units = codePoint >= 0x10000 ? 2 : 1;
        if (out != nullptr) {
            if (outUnits - written < units) return {ConvertStatus::kInsufficientBuffer, written};
            if (units == 1) {
                out[written] = static_cast<char16_t>(codePoint);
            } else {
                out[written] = static_cast<char16_t>(0xD7C0 + (codePoint >> 10));
                out[written + 1] = static_cast<char16_t>(0xDC00 | (codePoint & 0x3FF));
            }
        }
        written += units;
        read += length;
    }
    return {ConvertStatus::kOk, written};
}

// The UTF-8 form of one code point (below U+110000, no surrogate) into `to`,
// which has room for it; returns its length.
size_t EncodeUtf8(char32_t codePoint, char* to) {
    auto byte = [](char32_t bits) { return static_cast<char>(bits); };
    if (codePoint < 0x80) {
        to[0] = byte(codePoint);
        return 1;
    }
    if (codePoint < 0x800) {
        to[0] = byte(0xC0 | (codePoint >> 6));
        to[1] = byte(0x80 | (codePoint & 0x3F));
        return 2;
    }
    if (codePoint < 0x10000) {
        to[0] = byte(0xE0 | (codePoint >> 12));
        to[1] = byte(0x80 | ((codePoint >> 6) & 0x3F));
        to[2] = byte(0x80 | (codePoint & 0x3F));
        return 3;
    }
    to[0] = byte(0xF0 | (codePoint >> 18));
    to[1] = byte(0x80 | ((codePoint >> 12) & 0x3F));
    to[2] = byte(0x80 | ((codePoint >> 6) & 0x3F));
    to[3] = byte(0x80 | (codePoint & 0x3F));
    return 4;
}

size_t Utf8Length(char32_t codePoint) {
    return codePoint < 0x80 ? 1 : codePoint < 0x800 ? 2 : codePoint < 0x10000 ? 3 : 4;
}

// `out` null: measuring (no limit, nothing written).
ConvertResult Utf16ToUtf8(const char16_t* in, size_t inUnits, char* out, size_t outBytes) {
    size_t read = 0;
    size_t written = 0;
    while (read < inUnits) {
        char32_t codePoint = in[read];
        size_t step = 1;
        if (codePoint >= 0xD800 && codePoint <= 0xDFFF) {
            if (IsHighSurrogate(in[read]) && read + 1 < inUnits && IsLowSurrogate(in[read + 1])) {
                codePoint = 0x10000 + ((codePoint - 0xD800) << 10) + (in[read + 1] - 0xDC00);
                step = 2;
            } else {
                codePoint = kReplacementChar;
            }
        }
        const size_t bytes = Utf8Length(codePoint);
        if (out != nullptr) {
            if (outBytes - written < bytes) return {ConvertStatus::kInsufficientBuffer, written};
            EncodeUtf8(codePoint, out + written);
        }
        written += bytes;
        read += step;
    }
    return {ConvertStatus::kOk, written};
}

// --- Double-byte code pages by table -----------------------------------------
// GBK (936), Shift-JIS (932), UHC (949) and Big5 (950) have no shift state,
// characters of one or two bytes and only characters of the BMP, so their
// converters answer character by character without context. The first time
// one of them is used, the process asks this thread's iconv converters once
// about every byte, every two-byte pair and every BMP unit and keeps the
// answers in tables (192 KiB per code page); conversions then look each
// character up, with iconv's outcome: a byte that starts no character, or a
// lead byte without a valid trail byte, becomes U+FFFD and the next byte is
// read afresh; a unit the page lacks, a surrogate pair or a lone surrogate
// becomes '?', except the tag characters U+E0000-U+E007F, which iconv drops.
// A page whose converter answers otherwise than expected keeps going
// through iconv (glibc's UHC takes in one malformed pair whole, so 949 does).
// The tables are built once per process, on the thread that first needs
// them, with that thread's converters, and never change afterwards.

struct CodePageTables {
    static constexpr char16_t kNoUnit = 0;  // no byte above 0x7F decodes to U+0000
    char16_t single[256];                  // a byte on its own, or kNoUnit
    char16_t pairs[128][256];              // [lead - 0x80][trail], or kNoUnit
    uint16_t encode[0x10000];              // 0: missing; below 0x100 one byte; else lead, trail
};

// What one call of the converter made of `in`: the output and how much
// input it took; `ok` false when it stopped at an error (nothing taken).
struct Probe {
    bool ok;
    size_t taken;
    size_t produced;
    unsigned char output[16];
};

Probe Ask(const Converter& converter, const void* input, size_t inBytes) {
    Probe probe{};
    char* in = const_cast<char*>(static_cast<const char*>(input));
    size_t inLeft = inBytes;
    char* out = reinterpret_cast<char*>(probe.output);
    size_t outLeft = sizeof probe.output;
    probe.ok = iconv(converter.handle, &in, &inLeft, &out, &outLeft) != kIconvError;
    probe.taken = inBytes - inLeft;
    probe.produced = sizeof probe.output - outLeft;
    return probe;
}

char16_t UnitOf(const Probe& probe) {
    char16_t unit;
    std::copy(probe.output, probe.output + sizeof unit, reinterpret_cast<unsigned char*>(&unit));
    return unit;
}

// One BMP unit that is not a surrogate nor U+0000.
bool IsPlainUnit(char16_t unit) { return unit != 0 && (unit < 0xD800 || unit > 0xDFFF); }

// False when some answer does not fit the table layout.
bool LearnDecoding(const Converter& toWide, CodePageTables& tables) {
    for (int lead = 0x80; lead <= 0xFF; ++lead) {
        const unsigned char alone = static_cast<unsigned char>(lead);
        Probe probe = Ask(toWide, &alone, 1);
        tables.single[lead] = CodePageTables::kNoUnit;
        if (probe.ok) {
            if (probe.produced != sizeof(char16_t) || !IsPlainUnit(UnitOf(probe))) return false;
            tables.single[lead] = UnitOf(probe);
        }
        for (int trail = 0; trail <= 0xFF; ++trail) {
            tables.pairs[lead - 0x80][trail] = CodePageTables::kNoUnit;
            if (probe.ok) continue;  // a character of its own: the next byte stands alone
            const unsigned char pair[2] = {alone, static_cast<unsigned char>(trail)};
            Probe both = Ask(toWide, pair, 2);
            if (!both.ok && both.taken == 0 && errno == EILSEQ) continue;
            if (!both.ok || both.taken != 2 || both.produced != sizeof(char16_t) ||
                !IsPlainUnit(UnitOf(both))) {
                return false;  // longer sequences or several characters
            }
            tables.pairs[lead - 0x80][trail] = UnitOf(both);
        }
    }
    return true;
}

bool LearnEncoding(const Converter& toNarrow, CodePageTables& tables) {
    for (uint32_t unit = 0; unit < 0x10000; ++unit) {
        tables.encode[unit] = 0;
        if (unit < 0x80 || !IsPlainUnit(static_cast<char16_t>(unit))) continue;
        const char16_t wide = static_cast<char16_t>(unit);
        Probe probe = Ask(toNarrow, &wide, sizeof wide);
        if (!probe.ok && probe.taken == 0 && errno == EILSEQ) continue;  // missing: '?'
        if (!probe.ok || probe.taken != sizeof wide) return false;
        if (probe.produced == 1 && probe.output[0] != 0) {
            tables.encode[unit] = probe.output[0];
        } else if (probe.produced == 2 && probe.output[0] >= 0x80) {
            tables.encode[unit] = static_cast<uint16_t>(probe.output[0] << 8 | probe.output[1]);
        } else {
            return false;
        }
    }
    return true;
}

// Fills `tables`; false when the code page goes through iconv instead.
bool BuildTables(uint32_t codePage, CodePageTables& tables) {
    const Converter* toWide = FindConverter(codePage, Direction::kToWide);
    const Converter* toNarrow = FindConverter(codePage, Direction::kToNarrow);
    return toWide != nullptr && toNarrow != nullptr && toWide->stateless &&
           toWide->asciiIdentity && toNarrow->asciiIdentity && LearnDecoding(*toWide, tables) &&
           LearnEncoding(*toNarrow, tables);
}

// The tables of a resolved code page; null when it goes through iconv. They
// live in static storage (no heap allocation, no memory until first use).
template <uint32_t kCodePage>
const CodePageTables* TablesOf() {
    static CodePageTables storage;
    static const CodePageTables* const tables = BuildTables(kCodePage, storage) ? &storage : nullptr;
    return tables;
}

const CodePageTables* TablesFor(uint32_t codePage) {
    switch (codePage) {
    case 936: return TablesOf<936>();
    case 932: return TablesOf<932>();
    case 949: return TablesOf<949>();
    case 950: return TablesOf<950>();
    default: return nullptr;
    }
}

// `out` null: measuring (no limit, nothing written).
ConvertResult TableToWide(const CodePageTables& tables, const char* input, size_t inBytes,
                          char16_t* out, size_t outUnits) {
    const auto* in = reinterpret_cast<const unsigned char*>(input);
    size_t read = 0;
    size_t written = 0;
    while (read < inBytes) {
        const unsigned char byte = in[read];
        char16_t unit = byte;
        size_t length = 1;
        if (byte >= 0x80) {
            unit = tables.single[byte];
            if (unit == CodePageTables::kNoUnit && read + 1 < inBytes) {
                unit = tables.pairs[byte - 0x80][in[read + 1]];
                if (unit != CodePageTables::kNoUnit) length = 2;
            }
            if (unit == CodePageTables::kNoUnit) unit = kReplacementChar;
        }
        if (out != nullptr) {
            if (written == outUnits) return {ConvertStatus::kInsufficientBuffer, written};
            out[written] = unit;
        }
        ++written;
        read += length;
    }
    return {ConvertStatus::kOk, written};
}

// `out` null: measuring (no limit, nothing written).
ConvertResult TableToNarrow(const CodePageTables& tables, const char16_t* in, size_t inUnits,
                            char* out, size_t outBytes) {
    size_t read = 0;
    size_t written = 0;
    while (read < inUnits) {
        const char16_t unit = in[read];
        uint16_t code = unit;
        size_t step = 1;
        size_t bytes = 1;
        if (unit >= 0x80) {
            code = tables.encode[unit];
            if (IsHighSurrogate(unit) && read + 1 < inUnits && IsLowSurrogate(in[read + 1])) step = 2;
            if (code == 0) code = '?';
            if (code >= 0x100) bytes = 2;
            // iconv drops the tag characters U+E0000-U+E007F (0xDB40, 0xDC00-0xDC7F).
            if (step == 2 && unit == 0xDB40 && in[read + 1] <= 0xDC7F) bytes = 0;
        }
        if (out != nullptr) {
            // A full output ends the conversion even before a dropped character.
            if (outBytes - written < std::max<size_t>(bytes, 1)) {
                return {ConvertStatus::kInsufficientBuffer, written};
            }
            if (bytes == 1) {
                out[written] = static_cast<char>(code);
            } else if (bytes == 2) {
                out[written] = static_cast<char>(code >> 8);
                out[written + 1] = static_cast<char>(code & 0xFF);
            }
        }
        written += bytes;
        read += step;
    }
    return {ConvertStatus::kOk, written};
}

uint32_t Resolve(uint32_t codePage) { return codePage == kAnsiCodePage ? AnsiCodePage() : codePage; }

// Code pages known to keep ASCII as it is, learnt once for the whole
// process: a few are remembered (only a positive answer, which cannot
// change), the others are asked of this thread's converters each time.
std::atomic<uint64_t> g_keepsAscii[8];

uint64_t RememberedAscii(uint32_t codePage) { return (uint64_t{codePage} << 1) | 1; }

__attribute__((noinline)) bool LearnKeepsAscii(uint32_t codePage) {
    // An unknown code page fails at the first direction.
    const Converter* toWide = FindConverter(codePage, Direction::kToWide);
    if (toWide == nullptr || !toWide->asciiIdentity) return false;
    const Converter* toNarrow = FindConverter(codePage, Direction::kToNarrow);
    if (toNarrow == nullptr || !toNarrow->asciiIdentity) return false;
    const uint64_t remembered = RememberedAscii(codePage);
    for (auto& slot : g_keepsAscii) {
        uint64_t expected = 0;
        if (slot.compare_exchange_strong(expected, remembered) || expected == remembered) break;
    }
    return true;
}

}  // namespace

uint32_t AnsiCodePage() { return g_ansiCodePage.load(std::memory_order_relaxed); }

bool SetAnsiCodePage(uint32_t codePage) {
    if (codePage == kAnsiCodePage || !IsCodePageSupported(codePage)) return false;
    g_ansiCodePage.store(codePage, std::memory_order_relaxed);
    return true;
}

bool IsCodePageSupported(uint32_t codePage) {
    if (Resolve(codePage) == kUtf8CodePage) return true;
    return FindConverter(codePage, Direction::kToWide) != nullptr &&
           FindConverter(codePage, Direction::kToNarrow) != nullptr;
}

bool KeepsAscii(uint32_t codePage) {
    codePage = Resolve(codePage);
    if (codePage == kUtf8CodePage) return true;
    const uint64_t remembered = RememberedAscii(codePage);
    for (const auto& slot : g_keepsAscii) {
        const uint64_t value = slot.load(std::memory_order_relaxed);
        if (value == remembered) return true;
        if (value == 0) break;
    }
    return LearnKeepsAscii(codePage);
}

ConvertResult NarrowToWide(uint32_t codePage, const char* in, size_t inBytes, char16_t* out,
                           size_t outUnits) {
    if (out == nullptr) outUnits = 0;
    char16_t none = 0;
    codePage = Resolve(codePage);
    if (in == nullptr) inBytes = 0;
    if (codePage == kUtf8CodePage) return Utf8ToUtf16(in, inBytes, out ? out : &none, outUnits);
    if (const CodePageTables* tables = TablesFor(codePage)) {
        return TableToWide(*tables, in, inBytes, out ? out : &none, outUnits);
    }
    return Convert(codePage, Direction::kToWide, in, inBytes, out ? out : &none, outUnits);
}

ConvertResult WideToNarrow(uint32_t codePage, const char16_t* in, size_t inUnits, char* out,
                           size_t outBytes) {
    if (out == nullptr) outBytes = 0;
    char none = 0;
    codePage = Resolve(codePage);
    if (in == nullptr) inUnits = 0;
    if (codePage == kUtf8CodePage) return Utf16ToUtf8(in, inUnits, out ? out : &none, outBytes);
    if (const CodePageTables* tables = TablesFor(codePage)) {
        return TableToNarrow(*tables, in, inUnits, out ? out : &none, outBytes);
    }
    return Convert(codePage, Direction::kToNarrow, in, inUnits, out ? out : &none, outBytes);
}

ConvertResult MeasureNarrowToWide(uint32_t codePage, const char* in, size_t inBytes) {
    codePage = Resolve(codePage);
    if (in == nullptr) inBytes = 0;
    if (codePage == kUtf8CodePage) return Utf8ToUtf16(in, inBytes, nullptr, 0);
    if (const CodePageTables* tables = TablesFor(codePage)) {
        return TableToWide(*tables, in, inBytes, nullptr, 0);
    }
    return Convert<char, char16_t>(codePage, Direction::kToWide, in, inBytes, nullptr, 0);
}

ConvertResult MeasureWideToNarrow(uint32_t codePage, const char16_t* in, size_t inUnits) {
    codePage = Resolve(codePage);
    if (in == nullptr) inUnits = 0;
    if (codePage == kUtf8CodePage) return Utf16ToUtf8(in, inUnits, nullptr, 0);
    if (const CodePageTables* tables = TablesFor(codePage)) {
        return TableToNarrow(*tables, in, inUnits, nullptr, 0);
    }
    return Convert<char16_t, char>(codePage, Direction::kToNarrow, in, inUnits, nullptr, 0);
}

}  // namespace platform
