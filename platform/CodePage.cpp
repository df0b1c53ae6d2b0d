// The one dispatch of the code-page layer: see CodePage.h for which code
// pages take which path.
#include "platform/CodePage.h"

#include "platform/CodePageName.h"
#include "platform/ConvertOutput.h"
#include "platform/IcuCodec.h"
#include "platform/TableCodec.h"
#include "platform/Utf8Codec.h"

namespace platform {
namespace {

// Which codec a resolved code page goes through.
enum class Path { kUtf8, kTable, kIcu };

struct Route {
    Path path;
    uint32_t codePage;  // resolved
    // Set only on the table path, where Decode and Encode dereference it.
    const table::DoubleByteTables* tables;
};

// Resolves 0 to the ANSI page first, so every later check sees a real number. A page that is
// neither UTF-8 nor has generated tables falls to the ICU path, which may still not know it;
// IsCodePageSupported asks ICU about it.
Route RouteOf(uint32_t codePage) {
    codePage = ResolveCodePage(codePage);
    if (codePage == kUtf8CodePage) return {Path::kUtf8, codePage, nullptr};
    if (const table::DoubleByteTables* tables = table::TablesFor(codePage)) {
        return {Path::kTable, codePage, tables};
    }
    return {Path::kIcu, codePage, nullptr};
}

template <class Output>
ConvertStatus Decode(const Route& route, const char* in, size_t inBytes, Output& out) {
    // A null input is converted as empty text, whatever its length says.
    if (in == nullptr) inBytes = 0;
    switch (route.path) {
    case Path::kUtf8: return utf8::Decode(in, inBytes, out);
    case Path::kTable: return table::Decode(*route.tables, in, inBytes, out);
    // kIcu, like any value outside the enum, leaves the switch and reaches the ICU call below.
    case Path::kIcu: break;
    }
    return icuconv::Decode(route.codePage, in, inBytes, out);
}

template <class Output>
ConvertStatus Encode(const Route& route, const char16_t* in, size_t inUnits, Output& out) {
    if (in == nullptr) inUnits = 0;
    switch (route.path) {
    case Path::kUtf8: return utf8::Encode(in, inUnits, out);
    case Path::kTable: return table::Encode(*route.tables, in, inUnits, out);
    case Path::kIcu: break;
    }
    return icuconv::Encode(route.codePage, in, inUnits, out);
}

template <class Output>
ConvertResult Finish(ConvertStatus status, const Output& out) {
    // A failure reports zero units written, so no partial output is offered; kInsufficientBuffer
    // keeps the count of what fitted.
    return {status, status == ConvertStatus::kFailed ? 0 : out.Written()};
}

// The most output units one input unit can give on a path; 0 when unknown
// (ICU's pages: measured first).
size_t WidestDecoding(Path path) { return path == Path::kIcu ? 0 : 1; }
// UTF-8 takes at most 3 bytes per UTF-16 unit (a surrogate pair's two units give 4), table pages
// at most 2; for example, 10 units into UTF-8 fit in 30 bytes.
size_t WidestEncoding(Path path) { return path == Path::kUtf8 ? 3 : path == Path::kTable ? 2 : 0; }

// Results up to this size are written in one pass into a string of the
// longest possible size; longer ones are measured first so that memory is
// never more than the result.
constexpr size_t kOnePassUnits = 64 * 1024;

template <typename Result, typename Input, typename Convert, typename Measure>
Result ConvertWhole(const Input* in, size_t length, size_t widest, Convert convert, Measure measure) {
    // A null input counts as empty, so size starts at 0.
    if (in == nullptr) length = 0;
    size_t size = widest * length;
    // The division catches a wrapped product, and widest 0 (ICU) always measures. For example,
    // 20000 units into UTF-8 need at most 60000 bytes and go in one pass, while 30000 units
    // (90000) are measured first.
    if (widest == 0 || size > kOnePassUnits || size / widest != length) {
        const ConvertResult measured = measure();
        // A failed measure, as for an unknown page, answers an empty string.
        if (measured.status != ConvertStatus::kOk) return {};
        size = measured.written;
    }
    // Units past converted.written stay zero until the resize cuts them off.
    Result result(size, typename Result::value_type{});
    const ConvertResult converted = convert(result.data(), result.size());
    // Any status but kOk, a full buffer included, gives an empty result rather than a cut one.
    if (converted.status != ConvertStatus::kOk) return {};
    result.resize(converted.written);
    return result;
}

}  // namespace

bool IsCodePageSupported(uint32_t codePage) {
    const Route route = RouteOf(codePage);
    // The UTF-8 and table paths are always supported; only ICU's pages are asked.
    return route.path != Path::kIcu || icuconv::Supports(route.codePage);
}

bool KeepsAscii(uint32_t codePage) {
    const Route route = RouteOf(codePage);
    // Only pages on the ICU path are checked; the UTF-8 and table paths count as keeping ASCII.
    return route.path != Path::kIcu || icuconv::KeepsAscii(route.codePage);
}

ConvertResult NarrowToWide(uint32_t codePage, const char* in, size_t inBytes, char16_t* out,
                           size_t outUnits) {
    // A null buffer gets capacity 0 whatever outUnits says.
    BufferOutput<char16_t> output(out, out == nullptr ? 0 : outUnits);
    return Finish(Decode(RouteOf(codePage), in, inBytes, output), output);
}

ConvertResult WideToNarrow(uint32_t codePage, const char16_t* in, size_t inUnits, char* out,
                           size_t outBytes) {
    BufferOutput<char> output(out, out == nullptr ? 0 : outBytes);
    return Finish(Encode(RouteOf(codePage), in, inUnits, output), output);
}

ConvertResult MeasureNarrowToWide(uint32_t codePage, const char* in, size_t inBytes) {
    // Counting needs no buffer, and Fits is always true, so the status is kOk or kFailed.
    MeasuringOutput<char16_t> output;
    return Finish(Decode(RouteOf(codePage), in, inBytes, output), output);
}

ConvertResult MeasureWideToNarrow(uint32_t codePage, const char16_t* in, size_t inUnits) {
    MeasuringOutput<char> output;
    return Finish(Encode(RouteOf(codePage), in, inUnits, output), output);
}

std::u16string NarrowToWideString(uint32_t codePage, const char* in, size_t inBytes) {
    // Routed once and shared by both lambdas, so a change of the ANSI page between measuring and
    // converting cannot change the page used.
    const Route route = RouteOf(codePage);
    return ConvertWhole<std::u16string>(
        in, inBytes, WidestDecoding(route.path),
        [&](char16_t* out, size_t units) {
            BufferOutput<char16_t> output(out, units);
            return Finish(Decode(route, in, inBytes, output), output);
        },
        [&] {
            MeasuringOutput<char16_t> output;
            return Finish(Decode(route, in, inBytes, output), output);
        });
}

std::string WideToNarrowString(uint32_t codePage, const char16_t* in, size_t inUnits) {
    const Route route = RouteOf(codePage);
    // Same shape as NarrowToWideString, sized by the widest encoding of the route's path.
    return ConvertWhole<std::string>(
        in, inUnits, WidestEncoding(route.path),
        [&](char* out, size_t bytes) {
            BufferOutput<char> output(out, bytes);
            return Finish(Encode(route, in, inUnits, output), output);
        },
        [&] {
            MeasuringOutput<char> output;
            return Finish(Encode(route, in, inUnits, output), output);
        });
}

}  // namespace platform
