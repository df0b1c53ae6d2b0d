// The code-page layer: outcomes, whole-character cuts, measuring, the ANSI
// code page, converters opened once per thread, and conversions of short
// texts that allocate nothing besides their result.
#include "tests/support/AllocationCounter.h"

#include "Utility/TextConvert.h"
#include "platform/CodePage.h"

#include <dlfcn.h>
#include <iconv.h>

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>

using platform::ConvertResult;
using platform::ConvertStatus;
using testsupport::AllocationScope;

// Counts the converters opened by the program, then opens them as usual.
namespace {
std::atomic<int> g_iconvOpens{0};
}

extern "C" iconv_t iconv_open(const char* to, const char* from) noexcept {
    using Open = iconv_t (*)(const char*, const char*);
    static const Open realOpen = reinterpret_cast<Open>(dlsym(RTLD_NEXT, "iconv_open"));
    ++g_iconvOpens;
    return realOpen(to, from);
}

namespace {

const char kNihaoGbk[] = "\xC4\xE3\xBA\xC3";
const char16_t kNihao[] = u"\u4F60\u597D";

// Runs `work` on a thread of its own, whose converter cache starts empty.
template <typename Work>
void OnFreshThread(Work work) {
    std::thread thread(work);
    thread.join();
}

}  // namespace

TEST(CodePage, KnownAndUnknownCodePages) {
    for (uint32_t codePage : {0u, 936u, 65001u, 65000u, 1252u, 1251u, 54936u, 20127u, 28591u,
                              28605u, 932u, 949u, 950u, 437u}) {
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

TEST(CodePage, ConvertersOpenOncePerThread) {
    const auto round = [] {
        EXPECT_EQ(WideStrToString(StringToWideStr(kNihaoGbk, 936), 936), kNihaoGbk);
        EXPECT_EQ(Utf8ToWideStr(WideStrToUtf8(kNihao)), kNihao);
        EXPECT_EQ(WideStrToString(StringToWideStr("\xE9", 1252), 1252), "\xE9");  // iconv-backed
        EXPECT_EQ(StringToWideStr("abc", 12345), u"");
        EXPECT_EQ(WideStrToInt(u"5"), 5);  // ANSI: GBK again
    };
    OnFreshThread([&] {
        round();  // opens what this thread needs, once
        const int before = g_iconvOpens;
        for (int i = 0; i < 100; ++i) round();
        EXPECT_EQ(g_iconvOpens - before, 0);
    });
}

// A malformed pair at the very end of the text must not move the reader past
// it, and must not swallow the character after it.
TEST(CodePage, MalformedPairIsReplacedWithoutReadingPastTheText) {
    EXPECT_EQ(StringToWideStr(std::string("\xA2\xE8"), 949), u"\uFFFD");
    EXPECT_EQ(StringToWideStr(std::string("\xA2\xE8" "A"), 949), u"\uFFFDA");
}

TEST(CodePage, ShortConversionsAllocateOnlyTheirResult) {
    const std::string ascii254(254, 'a');
    std::string gbk254;
    std::u16string wide127;
    for (int i = 0; i < 127; ++i) gbk254 += "\xD6\xD0", wide127 += u"\u4E2D";
    const std::u16string wide255(255, u'w');
    const std::u16string numberText = std::u16string(200, u' ') + u"42";
    const std::u16string objectText = u"12.34";
    // Warm this thread's converters; opening them is not what is measured.
    StringToWideStr("a", 936), WideStrToString(u"a", 936), WideStrToUtf8(u"a");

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
