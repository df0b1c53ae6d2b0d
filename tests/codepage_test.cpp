// The code-page layer: the platform's samples from each region, its decoding
// rules for malformed input, outcomes, whole-character cuts, measuring, the
// ANSI code page, converters opened once, and conversions of short texts
// that allocate nothing besides their result.
#include "tests/support/AllocationCounter.h"

#include "Utility/TextConvert.h"
#include "platform/CodePage.h"

#include <dlfcn.h>
#include <unicode/ucnv.h>

#include <gtest/gtest.h>

#include "tests/support/HexBytes.h"

#include <algorithm>
#include <atomic>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using platform::ConvertResult;
using platform::ConvertStatus;
using testsupport::AllocationScope;

// Counts the ICU converters the program opens, then opens them as usual.
// (ICU's header renames ucnv_open to its versioned symbol.)
using testsupport::HexBytes;

namespace {
std::atomic<int> g_converterOpens{0};
#define LEVELMODULE_SYMBOL_TEXT(name) #name
#define LEVELMODULE_SYMBOL_NAME(name) LEVELMODULE_SYMBOL_TEXT(name)
}  // namespace

extern "C" UConverter* ucnv_open(const char* name, UErrorCode* error) {
    using Open = UConverter* (*)(const char*, UErrorCode*);
    static const Open realOpen =
        reinterpret_cast<Open>(dlsym(RTLD_NEXT, LEVELMODULE_SYMBOL_NAME(ucnv_open)));
    ++g_converterOpens;
    return realOpen(name, error);
}

namespace {

const char kNihaoGbk[] = "\xC4\xE3\xBA\xC3";
const char16_t kNihao[] = u"\u4F60\u597D";

// Runs `work` on a thread of its own.
template <typename Work>
void OnFreshThread(Work work) {
    std::thread thread(work);
    thread.join();
}


std::u16string Decoded(uint32_t codePage, const std::string& narrow) {
    return platform::NarrowToWideString(codePage, narrow.data(), narrow.size());
}

std::string Encoded(uint32_t codePage, const std::u16string& wide) {
    return platform::WideToNarrowString(codePage, wide.data(), wide.size());
}

enum class Way { kBoth, kDecodes, kEncodes };

}  // namespace

// What the platform makes of characters from each region, both ways unless
// marked: defined characters, user-defined areas, undefined pairs, lone lead
// bytes, best-fit narrowing and each page's own single bytes.
TEST(CodePage, SamplesFromEachRegion) {
    const struct {
        uint32_t codePage;
        std::string narrow;
        std::u16string wide;
        Way way;
        const char* what;
    } samples[] = {
        {936, "plain ASCII\x01\x7F", u"plain ASCII\x01\x7F", Way::kBoth, "ASCII"},
        {936, kNihaoGbk, kNihao, Way::kBoth, "common ideographs"},
        {936, "\x80\xFF", u"\u20AC\uF8F5", Way::kBoth, "single bytes of the table"},
        {936, "\xAA\xA1\xFE\xFE", u"\uE000\uE4C5", Way::kBoth, "user-defined areas"},
        {936, "\xA1\x40", u"\uE4C6", Way::kBoth, "user-defined, not a character and a '@'"},
        {936, "\xD7\xFA", u"\uE810", Way::kBoth, "user-defined in row D7"},
        {936, "a\xC4", u"a?", Way::kDecodes, "lone lead byte at the end"},
        {936, "\x81\x20\xA1\x7F", u"? ?\x7F", Way::kDecodes, "lead byte before no trail byte"},
        {936, "\xA1\xE9\xA3\xA4|2", u"\u00A2\u00A5\u00A6\u00B2", Way::kEncodes, "best fit"},
        {936, "?\xA3\xC1", u"\u0E01\uFF21", Way::kEncodes, "missing, then fullwidth A"},
        {932, "\x93\xFA\x96\x7B", u"\u65E5\u672C", Way::kBoth, "common ideographs"},
        {932, "\xB1\xDD", u"\uFF71\uFF9D", Way::kBoth, "halfwidth katakana"},
        {932, "\x80\xA0\xFD\xFE\xFF", u"\u0080\uF8F0\uF8F1\uF8F2\uF8F3", Way::kBoth,
         "the platform's own single bytes"},
        {932, "\x1A\x1C\x7F", u"\x1A\x1C\x7F", Way::kBoth, "ASCII controls stay themselves"},
        {932, "\xF0\x40\xF9\xFC", u"\uE000\uE757", Way::kBoth, "user-defined area"},
        {932, "\xED\x40", u"\u7E8A", Way::kDecodes, "NEC-selected IBM extension"},
        {932, "\xFA\x40\xFA\x5C", u"\u2170\u7E8A", Way::kBoth, "IBM extensions win narrowing"},
        {932, "\x85\x40", u"\u30FB", Way::kDecodes, "undefined pair: one replacement"},
        {932, "a\x82", u"a\u30FB", Way::kDecodes, "lone lead byte at the end"},
        {932, "\x81\x91\x81\x92\x81\xCA\x5C", u"\u00A2\u00A3\u00AC\u00A5", Way::kEncodes,
         "best fit"},
        {949, "\xB0\xA1\x81\x41", u"\uAC00\uAC02", Way::kBoth, "Hangul, UHC extension"},
        {949, "\xC9\xA1", u"\uE000", Way::kBoth, "user-defined area"},
        {949, "\x80\xFF", u"\u0080\uF8F7", Way::kBoth, "single bytes of the table"},
        {949, "\xA2\xE8" "A", u"?A", Way::kDecodes, "undefined pair, then ASCII"},
        {949, "\xA2\xE8", u"?", Way::kDecodes, "undefined pair at the end"},
        {949, "|", u"\u00A6", Way::kEncodes, "best fit"},
        {950, "\xA4\xA4\xA4\xE5", u"\u4E2D\u6587", Way::kBoth, "common ideographs"},
        {950, "\xF9\xF9\xA3\xE1", u"\u2550\u20AC", Way::kBoth, "box drawing, euro"},
        {950, "\xC7\xF3\xFA\x40", u"\uF7A0\uE000", Way::kBoth, "user-defined areas"},
        {950, "?", u"\u0410", Way::kEncodes, "Cyrillic is not in the page"},
        {950, "\xA3\xC0z", u"?z", Way::kDecodes, "undefined pair"},
        {950, "\x80\xFF", u"\u0080\uF8F8", Way::kBoth, "single bytes of the table"},
        {950, "\xA2\x46\xA2\x44", u"\u00A2\u00A5", Way::kEncodes, "best fit"},
        {1252, "caf\xE9 \x80\x81", u"caf\u00E9 \u20AC\u0081", Way::kBoth, "Western"},
        {1251, "\xCF\xF0\xE8", u"\u041F\u0440\u0438", Way::kBoth, "Cyrillic"},
        {54936, "\x81\x30\x81\x30\x94\x39\xFC\x36", u"\u0080\U0001F600", Way::kBoth, "GB18030"},
    };
    for (const auto& c : samples) {
        SCOPED_TRACE(testing::Message() << c.codePage << ": " << c.what);
        if (c.way != Way::kEncodes) {
            EXPECT_EQ(Decoded(c.codePage, c.narrow), c.wide);
        }
        if (c.way != Way::kDecodes) {
            EXPECT_EQ(HexBytes(Encoded(c.codePage, c.wide)), HexBytes(c.narrow));
        }
    }
}

// Narrowing to 932 takes the platform's best fits: Latin-1 letters become
// their plain letters, signs the nearest ASCII or double-byte sign, the
// hiragana VU the katakana one.
TEST(CodePage, BestFitsOf932) {
    const struct {
        char16_t first;
        char16_t last;
        std::string narrow;
    } fits[] = {
        {0x00A1, 0x00A1, "\x21"},     {0x00A6, 0x00A6, "\x7C"},     {0x00A9, 0x00A9, "\x63"},
        {0x00AA, 0x00AA, "\x61"},     {0x00AB, 0x00AB, "\x81\xE1"}, {0x00AD, 0x00AD, "\x2D"},
        {0x00AE, 0x00AE, "\x52"},     {0x00AF, 0x00AF, "\x81\x50"}, {0x00B2, 0x00B2, "\x32"},
        {0x00B3, 0x00B3, "\x33"},     {0x00B5, 0x00B5, "\x83\xCA"}, {0x00B7, 0x00B7, "\x81\x45"},
        {0x00B8, 0x00B8, "\x81\x43"}, {0x00B9, 0x00B9, "\x31"},     {0x00BA, 0x00BA, "\x6F"},
        {0x00BB, 0x00BB, "\x81\xE2"}, {0x00C0, 0x00C6, "\x41"},     {0x00C7, 0x00C7, "\x43"},
        {0x00C8, 0x00CB, "\x45"},     {0x00CC, 0x00CF, "\x49"},     {0x00D0, 0x00D0, "\x44"},
        {0x00D1, 0x00D1, "\x4E"},     {0x00D2, 0x00D6, "\x4F"},     {0x00D8, 0x00D8, "\x4F"},
        {0x00D9, 0x00DC, "\x55"},     {0x00DD, 0x00DD, "\x59"},     {0x00DE, 0x00DE, "\x54"},
        {0x00DF, 0x00DF, "\x73"},     {0x00E0, 0x00E6, "\x61"},     {0x00E7, 0x00E7, "\x63"},
        {0x00E8, 0x00EB, "\x65"},     {0x00EC, 0x00EF, "\x69"},     {0x00F0, 0x00F0, "\x64"},
        {0x00F1, 0x00F1, "\x6E"},     {0x00F2, 0x00F6, "\x6F"},     {0x00F8, 0x00F8, "\x6F"},
        {0x00F9, 0x00FC, "\x75"},     {0x00FD, 0x00FD, "\x79"},     {0x00FE, 0x00FE, "\x74"},
        {0x00FF, 0x00FF, "\x79"},     {0x3094, 0x3094, "\x83\x94"},
    };
    int units = 0;
    for (const auto& fit : fits) {
        for (char32_t unit = fit.first; unit <= fit.last; ++unit, ++units) {
            SCOPED_TRACE(testing::Message() << "U+" << std::hex << std::uppercase << unsigned(unit));
            const std::u16string wide(1, static_cast<char16_t>(unit));
            EXPECT_EQ(HexBytes(Encoded(932, wide)), HexBytes(fit.narrow));
            char out[2];
            const ConvertResult result = platform::WideToNarrow(932, wide.data(), 1, out, 2);
            EXPECT_EQ(HexBytes(std::string(out, result.written)), HexBytes(fit.narrow));
        }
    }
    EXPECT_EQ(units, 79);
    // Best fits narrow only: the bytes still widen to their own characters.
    EXPECT_EQ(Decoded(932, "\x7C\x83\x94\x81\xE1"), u"|\u30F4\u226A");
}

// The double-byte tables are ready before the first call: the first
// conversion of each table page in a fresh process opens no ICU converter.
TEST(CodePageDeathTest, TablePagesOpenNoConverterInAFreshProcess) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");  // the child is a new process
    EXPECT_EXIT(
        {
            const int before = g_converterOpens;
            bool converted = true;
            for (uint32_t codePage : {932u, 936u, 949u, 950u}) {
                converted &= !Decoded(codePage, "\x81\x40z").empty();
                converted &= !Encoded(codePage, u"\u4E2Dz").empty();
            }
            std::exit(converted && g_converterOpens == before ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}

// UTF-8 that is not well formed gives one U+FFFD per byte that starts no
// character; lone surrogates give U+FFFD both ways.
TEST(CodePage, MalformedUtf8) {
    const struct {
        std::string narrow;
        std::u16string wide;
    } toWide[] = {
        {"\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},        // an encoded surrogate
        {"\xED\x9F\xBF", u"\uD7FF"},                      // the last code point before them
        {"\xC0\x80", u"\uFFFD\uFFFD"},                    // overlong NUL
        {"\xE0\x9F\xBF", u"\uFFFD\uFFFD\uFFFD"},        // overlong three-byte form
        {"\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},  // past U+10FFFF
        {"\xF0\x9F\x98", u"\uFFFD\uFFFD\uFFFD"},        // cut at the end
        {"\x80z", u"\uFFFDz"},                              // a stray continuation byte
        {"\xE4\xBDz", u"\uFFFD\uFFFDz"},                  // three-byte lead, one continuation
        {"\xE4z\xBD", u"\uFFFDz\uFFFD"},                  // three-byte lead, no continuation
        {"\xE0\xA0\x80\xEE\x80\x80\xEF\xBF\xBF", u"\u0800\uE000\uFFFF"},  // the edges
    };
    for (const auto& c : toWide) {
        SCOPED_TRACE(HexBytes(c.narrow));
        EXPECT_EQ(Decoded(65001, c.narrow), c.wide);
    }
    const std::u16string loneHigh = std::u16string(u"a") + char16_t(0xD83D) + u"b";
    const std::u16string loneLow = std::u16string(1, char16_t(0xDE00));
    EXPECT_EQ(HexBytes(Encoded(65001, loneHigh)), HexBytes("a\xEF\xBF\xBD" "b"));
    EXPECT_EQ(HexBytes(Encoded(65001, loneLow)), HexBytes("\xEF\xBF\xBD"));
    EXPECT_EQ(HexBytes(Encoded(65001, u"\u07FF\u0800\uD7FF\uE000\uFFFF")),
              HexBytes("\xDF\xBF\xE0\xA0\x80\xED\x9F\xBF\xEE\x80\x80\xEF\xBF\xBF"));
}

// A counted text that ends in a lead byte is read to its end and not a byte
// further (the text lives in a heap block of exactly its size, so the
// sanitizer build catches a read past it).
TEST(CodePage, CountedTextEndingInALeadByteIsNotReadPast) {
    const struct {
        uint32_t codePage;
        std::u16string wide;
    } cases[] = {{936, u"a?"}, {932, u"a\u30FB"}, {949, u"a?"}, {950, u"a?"}, {54936, u"a\uFFFD"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.codePage);
        // 0x81 is a lead byte of every one of these pages; in memory it would
        // pair with the byte after the text.
        std::unique_ptr<char[]> text(new char[2]{'a', '\x81'});
        EXPECT_EQ(platform::MeasureNarrowToWide(c.codePage, text.get(), 2).written, c.wide.size());
        char16_t out[4];
        ConvertResult result = platform::NarrowToWide(c.codePage, text.get(), 2, out, 4);
        EXPECT_EQ(std::u16string(out, result.written), c.wide);
    }
    std::unique_ptr<char[]> utf8(new char[2]{'a', '\xE4'});
    EXPECT_EQ(platform::NarrowToWideString(65001, utf8.get(), 2), u"a\uFFFD");
}

// Every two-byte sequence that 936 defines comes back as itself, except where
// the table maps two sequences to one code point: then it comes back as the
// other one, which does round-trip.
TEST(CodePage, EveryDefinedPairOf936RoundTrips) {
    std::map<char16_t, std::vector<std::string>> sequencesOf;
    for (int lead = 0x81; lead <= 0xFE; ++lead) {
        for (int trail = 0x40; trail <= 0xFE; ++trail) {
            if (trail == 0x7F) continue;  // no trail byte
            const std::string pair{static_cast<char>(lead), static_cast<char>(trail)};
            const std::u16string wide = Decoded(936, pair);
            ASSERT_EQ(wide.size(), 1u) << HexBytes(pair);
            if (wide[0] != u'?') sequencesOf[wide[0]].push_back(pair);
        }
    }
    size_t pairs = 0;
    for (const auto& [unit, sequences] : sequencesOf) {
        const std::string back = Encoded(936, std::u16string(1, unit));
        pairs += sequences.size();
        if (sequences.size() == 1) {
            EXPECT_EQ(HexBytes(back), HexBytes(sequences[0])) << std::hex << unsigned(unit);
        } else {
            EXPECT_NE(std::find(sequences.begin(), sequences.end(), back), sequences.end())
                << std::hex << unsigned(unit);
        }
    }
    EXPECT_GT(pairs, 23000u);  // GBK's characters and the user-defined areas
}

TEST(CodePage, KnownAndUnknownCodePages) {
    for (uint32_t codePage : {0u, 936u, 65001u, 65000u, 1252u, 1251u, 54936u, 20127u, 28591u,
                              28605u, 932u, 949u, 950u, 437u, 50220u, 52936u, 37u}) {
        EXPECT_TRUE(platform::IsCodePageSupported(codePage)) << codePage;
    }
    for (uint32_t codePage : {1u, 1200u, 12345u, 28600u, 4294967295u}) {
        EXPECT_FALSE(platform::IsCodePageSupported(codePage)) << codePage;
        char16_t out[4];
        ConvertResult result = platform::NarrowToWide(codePage, "a", 1, out, 4);
        EXPECT_EQ(result.status, ConvertStatus::kFailed) << codePage;
        EXPECT_EQ(platform::MeasureWideToNarrow(codePage, u"a", 1).status, ConvertStatus::kFailed);
    }
}

// A full output reports what fitted, in whole characters, ASCII prefix or not.
TEST(CodePage, InsufficientBufferKeepsWholeCharacters) {
    const struct {
        const char16_t* wide;
        uint32_t codePage;
        size_t outBytes;
        ConvertStatus status;
        std::string written;
    } toNarrow[] = {
        {kNihao, 936, 4, ConvertStatus::kOk, kNihaoGbk},
        {kNihao, 936, 3, ConvertStatus::kInsufficientBuffer, "\xC4\xE3"},
        {kNihao, 936, 1, ConvertStatus::kInsufficientBuffer, ""},
        {u"ab\u4F60", 936, 3, ConvertStatus::kInsufficientBuffer, "ab"},
        {u"abcd", 936, 2, ConvertStatus::kInsufficientBuffer, "ab"},
        {u"a\U0001F600", 65001, 4, ConvertStatus::kInsufficientBuffer, "a"},
        {u"a\u20AC", 65000, 6, ConvertStatus::kOk, "a+IKw-"},
        {u"\u4E2D\u6587", 950, 3, ConvertStatus::kInsufficientBuffer, "\xA4\xA4"},
        {u"a\u65E5", 932, 2, ConvertStatus::kInsufficientBuffer, "a"},
        {u"a\U0001F600", 54936, 4, ConvertStatus::kInsufficientBuffer, "a"},
    };
    for (const auto& c : toNarrow) {
        SCOPED_TRACE(testing::Message() << "code page " << c.codePage << ", " << c.outBytes << " bytes");
        char out[16];
        size_t units = std::char_traits<char16_t>::length(c.wide);
        ConvertResult result = platform::WideToNarrow(c.codePage, c.wide, units, out, c.outBytes);
        EXPECT_EQ(result.status, c.status);
        EXPECT_EQ(std::string(out, result.written), c.written);
    }
    char16_t wide[4];
    ConvertResult result = platform::NarrowToWide(65001, "\xF0\x9F\x98\x80", 4, wide, 1);
    EXPECT_EQ(result.status, ConvertStatus::kInsufficientBuffer);
    EXPECT_EQ(result.written, 0u);  // never half a surrogate pair
}

TEST(CodePage, MeasureAgreesWithConversionAtAnyLength) {
    for (size_t repeat : {0u, 1u, 100u, 1000u}) {
        std::u16string text;
        for (size_t i = 0; i < repeat; ++i) text += u"ab\u4F60\U0001F600\u20AC";
        for (uint32_t codePage : {936u, 65001u, 54936u, 65000u, 1252u}) {
            SCOPED_TRACE(testing::Message() << repeat << " x, code page " << codePage);
            std::string narrow(text.size() * 8, '\0');
            ConvertResult converted =
                platform::WideToNarrow(codePage, text.data(), text.size(), narrow.data(), narrow.size());
            ASSERT_EQ(converted.status, ConvertStatus::kOk);
            ConvertResult measured = platform::MeasureWideToNarrow(codePage, text.data(), text.size());
            EXPECT_EQ(measured.status, ConvertStatus::kOk);
            EXPECT_EQ(measured.written, converted.written);
            ConvertResult back = platform::MeasureNarrowToWide(codePage, narrow.data(), converted.written);
            // GBK and 1252 lack the emoji: one '?' instead of a surrogate pair.
            bool lossy = codePage == 936 || codePage == 1252;
            EXPECT_EQ(back.written, lossy ? text.size() - repeat : text.size());
        }
    }
}

TEST(CodePage, AnsiCodePageIsSettable) {
    EXPECT_EQ(platform::AnsiCodePage(), platform::kDefaultAnsiCodePage);
    EXPECT_EQ(StringToWideStr(kNihaoGbk), kNihao);
    EXPECT_FALSE(platform::SetAnsiCodePage(0));
    EXPECT_FALSE(platform::SetAnsiCodePage(12345));
    EXPECT_EQ(platform::AnsiCodePage(), 936u);

    ASSERT_TRUE(platform::SetAnsiCodePage(1252));
    EXPECT_EQ(StringToWideStr("caf\xE9"), u"caf\u00E9");
    EXPECT_EQ(WideStrToString(u"caf\u00E9", 0), "caf\xE9");
    EXPECT_EQ(WideStrToInt(u"  17"), 17);
    ASSERT_TRUE(platform::SetAnsiCodePage(65001));
    EXPECT_EQ(StringToWideStr("\xE4\xBD\xA0\xE5\xA5\xBD"), kNihao);
    ASSERT_TRUE(platform::SetAnsiCodePage(936));
    EXPECT_EQ(StringToWideStr(kNihaoGbk), kNihao);
}

// The table pages and the UTF-8 codec open nothing;
// ICU's converters for the other pages are reused from the pool.
TEST(CodePage, ConvertersOpenOnce) {
    const auto round = [] {
        EXPECT_EQ(WideStrToString(StringToWideStr(kNihaoGbk, 936), 936), kNihaoGbk);
        EXPECT_EQ(Utf8ToWideStr(WideStrToUtf8(kNihao)), kNihao);
        EXPECT_EQ(WideStrToString(StringToWideStr("\xE9", 1252), 1252), "\xE9");  // ICU's converter
        EXPECT_EQ(StringToWideStr("abc", 12345), u"");
        EXPECT_EQ(WideStrToInt(u"5"), 5);  // ANSI: GBK again
    };
    round();
    const int before = g_converterOpens;
    OnFreshThread([&] {
        for (int i = 0; i < 100; ++i) round();
    });
    for (int i = 0; i < 100; ++i) round();
    EXPECT_EQ(g_converterOpens - before, 0);
}

TEST(CodePage, ShortConversionsAllocateOnlyTheirResult) {
    const std::string ascii254(254, 'a');
    std::string gbk254;
    std::u16string wide127;
    for (int i = 0; i < 127; ++i) gbk254 += "\xD6\xD0", wide127 += u"\u4E2D";
    const std::u16string wide255(255, u'w');
    const std::u16string numberText = std::u16string(200, u' ') + u"42";
    const std::u16string objectText = u"12.34";

    const struct {
        const char* name;
        long allocations;
        void (*run)(const void* input);
        const void* input;
    } cases[] = {
        {"ASCII to wide, 254 bytes", 1,
         [](const void* p) { StringToWideStr(*static_cast<const std::string*>(p), 936); }, &ascii254},
        {"GBK to wide, 254 bytes", 1,
         [](const void* p) { StringToWideStr(*static_cast<const std::string*>(p), 936); }, &gbk254},
        {"wide to GBK, 127 units", 1,
         [](const void* p) { WideStrToString(*static_cast<const std::u16string*>(p), 936); }, &wide127},
        {"wide to UTF-8, 255 units", 1,
         [](const void* p) { WideStrToUtf8(*static_cast<const std::u16string*>(p)); }, &wide255},
        {"wide to GBK, short result", 0,
         [](const void*) { WideStrToString(u"\u4E2D\u6587", 936); }, nullptr},
        {"wide number", 0,
         [](const void* p) { WideStrToInt(*static_cast<const std::u16string*>(p)); }, &numberText},
        {"wide object", 0,
         [](const void* p) { WideStrToObject(*static_cast<const std::u16string*>(p)); }, &objectText},
        {"narrow object and numbers", 0,
         [](const void*) { StringToObject("12.34"), StringToInt("5"), StringToFloat("2.5"); }, nullptr},
        {"float text", 0, [](const void*) { FloatToString(2.5f, 2); }, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        AllocationScope scope;
        c.run(c.input);
        EXPECT_EQ(scope.Allocations(), c.allocations);
    }
}
