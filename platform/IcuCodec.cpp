// Code pages through ICU's converters: see IcuCodec.h.
#include "platform/IcuCodec.h"

#include <unicode/ucnv.h>
#include <unicode/ucnv_cb.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>
#include <vector>

#include "platform/CodePageName.h"
#include "platform/ConvertOutput.h"
#include "platform/Utf16.h"

namespace platform::icuconv {
namespace {

// Each malformed or undefined input sequence becomes one U+FFFD (ICU's own
// substitution gives U+001A for single-byte pages).
void ToReplacementCharacter(const void*, UConverterToUnicodeArgs* args, const char*, int32_t,
                            UConverterCallbackReason reason, UErrorCode* error) {
    if (reason > UCNV_IRREGULAR) return;  // reset, close or clone: nothing to write
    *error = U_ZERO_ERROR;
    const UChar replacement = kReplacementCharacter;
    ucnv_cbToUWriteUChars(args, &replacement, 1, 0, error);
}

UConverter* Open(uint32_t codePage) {
    char name[32];
    if (!IcuConverterName(codePage, name, sizeof name)) return nullptr;
    UErrorCode error = U_ZERO_ERROR;
    UConverter* converter = ucnv_open(name, &error);
    if (U_FAILURE(error)) return nullptr;
    ucnv_setFallback(converter, true);
    ucnv_setToUCallBack(converter, ToReplacementCharacter, nullptr, nullptr, nullptr, &error);
    ucnv_setFromUCallBack(converter, UCNV_FROM_U_CALLBACK_SUBSTITUTE, nullptr, nullptr, nullptr,
                          &error);
    ucnv_setSubstChars(converter, "?", 1, &error);
    if (U_FAILURE(error)) {
        ucnv_close(converter);
        return nullptr;
    }
    return converter;
}

// Converters not in use, by code page. Its destructor runs when the library
// is unloaded (or at exit) and closes them.
class ConverterPool {
public:
    ConverterPool() = default;
    ConverterPool(const ConverterPool&) = delete;
    ConverterPool& operator=(const ConverterPool&) = delete;
    ~ConverterPool() {
        for (const Idle& idle : idle_) ucnv_close(idle.converter);
    }

    UConverter* Take(uint32_t codePage) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            for (size_t i = 0; i < idle_.size(); ++i) {
                if (idle_[i].codePage != codePage) continue;
                UConverter* converter = idle_[i].converter;
                idle_[i] = idle_.back();
                idle_.pop_back();
                return converter;
            }
        }
        return Open(codePage);
    }

    void Give(uint32_t codePage, UConverter* converter) {
        ucnv_reset(converter);
        std::lock_guard<std::mutex> lock(mutex_);
        if (idle_.size() < kMostIdle) {
            idle_.push_back({codePage, converter});
            return;
        }
        ucnv_close(converter);
    }

private:
    static constexpr size_t kMostIdle = 32;
    struct Idle {
        uint32_t codePage;
        UConverter* converter;
    };
    std::mutex mutex_;
    std::vector<Idle> idle_;
};

ConverterPool& Pool() {
    static ConverterPool pool;
    return pool;
}

// A converter borrowed from the pool for one conversion.
class Lease {
public:
    explicit Lease(uint32_t codePage) : codePage_(codePage), converter_(Pool().Take(codePage)) {}
    ~Lease() {
        if (converter_ != nullptr) Pool().Give(codePage_, converter_);
    }
    Lease(const Lease&) = delete;
    Lease& operator=(const Lease&) = delete;
    UConverter* get() const { return converter_; }

private:
    uint32_t codePage_;
    UConverter* converter_;
};

// ICU converts in chunks; output reaches the caller in whole characters.
// A unit starts a character when ICU gives it a source offset other than
// the unit before it's; units without an offset (-1: what ICU held back
// from the previous call, or writes when it flushes) continue the one
// before. The last character of a chunk waits for the next chunk, which may
// continue it.
template <typename Unit>
struct Chunk {
    static constexpr size_t kUnits = 256;
    Unit units[kUnits];
    int32_t offsets[kUnits];
    size_t carried = 0;  // units of the previous chunk's last character, at the front

    bool StartsCharacter(size_t i) const {
        return i == 0 || (offsets[i] >= 0 && offsets[i] != offsets[i - 1]);
    }
};

// Hands the chunk's whole characters to the output; false when one does not
// fit. Keeps the last character back when more output is coming.
template <typename Unit, class Output>
bool Deliver(Chunk<Unit>& chunk, size_t count, bool more, Output& out) {
    size_t end = count;
    if (more) {
        while (end > 0 && !chunk.StartsCharacter(end - 1)) --end;
        if (end > 0) --end;
        if (end == 0 && count == Chunk<Unit>::kUnits) end = count;  // never stall on a full chunk
    }
    size_t begin = 0;
    while (begin < end) {
        size_t next = begin + 1;
        while (next < end && !chunk.StartsCharacter(next)) ++next;
        if (!out.Fits(next - begin)) return false;
        for (size_t i = begin; i < next; ++i) out.Put(chunk.units[i]);
        begin = next;
    }
    std::memmove(chunk.units, chunk.units + end, (count - end) * sizeof(Unit));
    std::memmove(chunk.offsets, chunk.offsets + end, (count - end) * sizeof(int32_t));
    chunk.carried = count - end;
    return true;
}

// Runs `step` (one ICU call that fills the chunk after its carried units and
// moves the source) until the input is used up.
template <typename Unit, class Output, typename Step>
ConvertStatus Run(Output& out, Step step) {
    Chunk<Unit> chunk;
    for (;;) {
        UErrorCode error = U_ZERO_ERROR;
        const size_t count = step(chunk, error);
        const bool more = error == U_BUFFER_OVERFLOW_ERROR;
        if (!more && U_FAILURE(error)) return ConvertStatus::kFailed;
        if (!Deliver(chunk, count, more, out)) return ConvertStatus::kInsufficientBuffer;
        if (!more) return ConvertStatus::kOk;
    }
}

// Offsets of this call made absolute: from the start of the whole input.
void MakeAbsolute(int32_t* offsets, size_t count, ptrdiff_t base) {
    for (size_t i = 0; i < count; ++i) {
        if (offsets[i] >= 0) offsets[i] = static_cast<int32_t>(offsets[i] + base);
    }
}

// What is learnt once about a page: known to ICU, keeps ASCII. Remembered
// for a few pages in lock-free slots: (page << 3) | kLearnt | bits.
constexpr uint64_t kLearnt = 1, kSupported = 2, kAscii = 4;
std::atomic<uint64_t> g_facts[16];

bool MapsAsciiToItself(UConverter* converter) {
    char narrow[127];
    UChar wide[127];
    for (int i = 0; i < 127; ++i) narrow[i] = static_cast<char>(i + 1), wide[i] = static_cast<UChar>(i + 1);
    UChar wideOut[256];
    char narrowOut[512];
    UErrorCode error = U_ZERO_ERROR;
    const int32_t units = ucnv_toUChars(converter, wideOut, 256, narrow, 127, &error);
    const int32_t bytes = ucnv_fromUChars(converter, narrowOut, 512, wide, 127, &error);
    ucnv_reset(converter);
    return U_SUCCESS(error) && units == 127 && bytes == 127 &&
           std::equal(wide, wide + 127, wideOut) && std::equal(narrow, narrow + 127, narrowOut);
}

uint64_t Facts(uint32_t codePage) {
    for (const auto& slot : g_facts) {
        const uint64_t value = slot.load(std::memory_order_relaxed);
        if (value == 0) break;
        if ((value >> 3) == codePage) return value;
    }
    uint64_t facts = (uint64_t{codePage} << 3) | kLearnt;
    {
        Lease lease(codePage);
        if (lease.get() != nullptr) facts |= kSupported | (MapsAsciiToItself(lease.get()) ? kAscii : 0);
    }
    for (auto& slot : g_facts) {
        uint64_t expected = 0;
        if (slot.compare_exchange_strong(expected, facts) || (expected >> 3) == codePage) break;
    }
    return facts;
}

}  // namespace

bool Supports(uint32_t codePage) { return (Facts(codePage) & kSupported) != 0; }
bool KeepsAscii(uint32_t codePage) { return (Facts(codePage) & kAscii) != 0; }

template <class Output>
ConvertStatus Decode(uint32_t codePage, const char* in, size_t inBytes, Output& out) {
    Lease lease(codePage);
    if (lease.get() == nullptr) return ConvertStatus::kFailed;
    const char* source = in;
    const char* const end = in + inBytes;
    return Run<char16_t>(out, [&](Chunk<char16_t>& chunk, UErrorCode& error) {
        UChar* target = reinterpret_cast<UChar*>(chunk.units + chunk.carried);
        const ptrdiff_t base = source - in;
        ucnv_toUnicode(lease.get(), &target, reinterpret_cast<UChar*>(chunk.units + Chunk<char16_t>::kUnits),
                       &source, end, chunk.offsets + chunk.carried, true, &error);
        const size_t count = static_cast<size_t>(reinterpret_cast<char16_t*>(target) - chunk.units);
        MakeAbsolute(chunk.offsets + chunk.carried, count - chunk.carried, base);
        return count;
    });
}

template <class Output>
ConvertStatus Encode(uint32_t codePage, const char16_t* in, size_t inUnits, Output& out) {
    Lease lease(codePage);
    if (lease.get() == nullptr) return ConvertStatus::kFailed;
    const UChar* source = reinterpret_cast<const UChar*>(in);
    const UChar* const end = source + inUnits;
    return Run<char>(out, [&](Chunk<char>& chunk, UErrorCode& error) {
        char* target = chunk.units + chunk.carried;
        const ptrdiff_t base = source - reinterpret_cast<const UChar*>(in);
        ucnv_fromUnicode(lease.get(), &target, chunk.units + Chunk<char>::kUnits, &source, end,
                         chunk.offsets + chunk.carried, true, &error);
        const size_t count = static_cast<size_t>(target - chunk.units);
        MakeAbsolute(chunk.offsets + chunk.carried, count - chunk.carried, base);
        return count;
    });
}

template ConvertStatus Decode(uint32_t, const char*, size_t, BufferOutput<char16_t>&);
template ConvertStatus Decode(uint32_t, const char*, size_t, MeasuringOutput<char16_t>&);
template ConvertStatus Encode(uint32_t, const char16_t*, size_t, BufferOutput<char>&);
template ConvertStatus Encode(uint32_t, const char16_t*, size_t, MeasuringOutput<char>&);

}  // namespace platform::icuconv
