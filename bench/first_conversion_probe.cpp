// The first conversion of a process, timed from inside it: text_convert_bench
// starts this program afresh for every measurement.
//
//     first_conversion_probe <ours|icu> <to-wide|to-narrow> <932|936|949|950>
//
// "ours" times StringToWideStr or WideStrToString; "icu" times what a program
// using ICU would do instead: open the page's converter (fallbacks on) and
// convert once. Prints the nanoseconds taken; exits 1 when the result is not
// the expected text, 2 on bad arguments.
#include <unicode/ucnv.h>

#include <time.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "Utility/TextConvert.h"

namespace {

struct Sample {
    uint32_t codePage;
    const char* icuName;
    const char* narrow;  // 16 bytes
    const char16_t* wide;
};

const Sample kSamples[] = {
    {932, "ibm-943_P15A-2003", "\x8C\x6F\x8C\xB1\x92\x6C\x82\xCC\x95\xF1\x8F\x56\x82\xC5\x82\xB7",
     u"経験値の報酬です"},
    {936, "windows-936-2000", "\xBE\xAD\xD1\xE9\xD6\xB5\xBD\xB1\xC0\xF8\xD2\xD1\xB7\xA2\xB7\xC5",
     u"经验值奖励已发放"},
    {949, "windows-949-2000", "\xB0\xE6\xC7\xE8\xC4\xA1\xBA\xB8\xBB\xF3\xC1\xF6\xB1\xDE\xB5\xCA",
     u"경험치보상지급됨"},
    {950, "windows-950-2000", "\xB8\x67\xC5\xE7\xAD\xC8\xBC\xFA\xC0\x79\xA4\x77\xB5\x6F\xA9\xF1",
     u"經驗值獎勵已發放"},
};

int64_t Nanoseconds() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return int64_t{now.tv_sec} * 1000000000 + now.tv_nsec;
}

UConverter* OpenIcu(const char* name) {
    UErrorCode error = U_ZERO_ERROR;
    UConverter* converter = ucnv_open(name, &error);
    if (U_FAILURE(error)) return nullptr;
    ucnv_setFallback(converter, true);
    return converter;
}

std::u16string IcuToWide(const Sample& sample) {
    char16_t out[64];
    UErrorCode error = U_ZERO_ERROR;
    UConverter* converter = OpenIcu(sample.icuName);
    if (converter == nullptr) return {};
    const int32_t units = ucnv_toUChars(converter, out, 64, sample.narrow, -1, &error);
    ucnv_close(converter);
    return U_SUCCESS(error) ? std::u16string(out, units) : std::u16string();
}

std::string IcuToNarrow(const Sample& sample) {
    char out[64];
    UErrorCode error = U_ZERO_ERROR;
    UConverter* converter = OpenIcu(sample.icuName);
    if (converter == nullptr) return {};
    const int32_t bytes = ucnv_fromUChars(converter, out, sizeof out, sample.wide, -1, &error);
    ucnv_close(converter);
    return U_SUCCESS(error) ? std::string(out, bytes) : std::string();
}

// Runs `convert` once, prints its time; 0 when it gave `expected`.
template <typename Convert, typename Text>
int TimeOnce(Convert convert, const Text& expected) {
    const int64_t start = Nanoseconds();
    const Text result = convert();
    const int64_t took = Nanoseconds() - start;
    std::printf("%lld\n", static_cast<long long>(took));
    return result == expected ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) return 2;
    const std::string side = argv[1];
    const std::string way = argv[2];
    const uint32_t codePage = static_cast<uint32_t>(std::strtoul(argv[3], nullptr, 10));
    for (const Sample& s : kSamples) {
        if (s.codePage != codePage) continue;
        if (side == "ours" && way == "to-wide") {
            return TimeOnce([&] { return StringToWideStr(s.narrow, s.codePage); }, std::u16string(s.wide));
        }
        if (side == "ours" && way == "to-narrow") {
            return TimeOnce([&] { return WideStrToString(s.wide, s.codePage); }, std::string(s.narrow));
        }
        if (side == "icu" && way == "to-wide") return TimeOnce([&] { return IcuToWide(s); }, std::u16string(s.wide));
        if (side == "icu" && way == "to-narrow") return TimeOnce([&] { return IcuToNarrow(s); }, std::string(s.narrow));
    }
    return 2;
}
