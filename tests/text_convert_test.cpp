// Text and number conversions: code-page round trips, the short/long work
// buffer boundary, caller buffers, number and object texts.
#include "Utility/TextConvert.h"
#include "Utility/IniFile.h"

#include <gtest/gtest.h>

#include "tests/support/HexBytes.h"

#include <cfloat>
#include <climits>
#include <cmath>
#include <iterator>
#include <string>
#include <vector>

using testsupport::HexBytes;

namespace {

// GBK (code page 936) and UTF-8 forms of the same Chinese text.
const char kNihaoGbk[] = "\xC4\xE3\xBA\xC3";
const char kNihaoUtf8[] = "\xE4\xBD\xA0\xE5\xA5\xBD";
// The two UTF-16 units that both narrow forms above decode to.
const char16_t kNihao[] = u"\u4F60\u597D";

// Copies each byte to one unit, so it gives the right text only for ASCII input, which is all the
// tests pass it.
std::u16string Widened(const std::string& ascii) { return std::u16string(ascii.begin(), ascii.end()); }

std::string Repeat(const std::string& piece, size_t times) {
    std::string text;
    for (size_t i = 0; i < times; ++i) text += piece;
    return text;
}

std::u16string Repeat(const std::u16string& piece, size_t times) {
    std::u16string text;
    for (size_t i = 0; i < times; ++i) text += piece;
    return text;
}


}  // namespace

// Each case is converted both ways, through both the pointer and the std::string overloads, and
// the size functions are checked against the same texts.
TEST(TextConvert, RoundTripsThroughCodePages) {
    const struct {
        uint32_t codePage;
        std::string narrow;
        std::u16string wide;
    } cases[] = {
        {936, kNihaoGbk, kNihao},
        {0, std::string("abc ") + kNihaoGbk, std::u16string(u"abc ") + kNihao},  // ANSI = GBK
        {936, "\x80", u"\u20AC"},                                  // euro sign of the Windows table
        {65001, kNihaoUtf8, kNihao},
        {65001, "\xF0\x9F\x98\x80!", u"\U0001F600!"},              // surrogate pair
        {65001, "a\xF4\x8F\xBF\xBFz", u"a\U0010FFFFz"},            // last code point
        {54936, "\x94\x39\xFC\x36", u"\U0001F600"},                // GB18030 four-byte form
        {1252, "caf\xE9 \x80", u"caf\u00E9 \u20AC"},
        {20127, "plain", u"plain"},
        {65000, "a+IKw-b", u"a\u20ACb"},                            // UTF-7 shifts and returns
        {936, "", u""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "code page " << c.codePage << ": " << HexBytes(c.narrow));
        EXPECT_EQ(StringToWideStr(c.narrow.c_str(), c.codePage), c.wide);
        EXPECT_EQ(StringToWideStr(c.narrow, c.codePage), c.wide);
        // Comparing HexBytes forms makes a failure show the bytes instead of unprintable text.
        EXPECT_EQ(HexBytes(WideStrToString(c.wide.c_str(), c.codePage)), HexBytes(c.narrow));
        EXPECT_EQ(HexBytes(WideStrToString(c.wide, c.codePage)), HexBytes(c.narrow));
        // The wide size counts bytes with the terminator, e.g. kNihao's 2 units give (2 + 1) * 2 =
        // 6.
        EXPECT_EQ(StringToWideStrSize(c.narrow.c_str(), c.codePage), (c.wide.size() + 1) * 2);
        // The narrow size counts the terminator, e.g. the 4 GBK bytes give 5.
        EXPECT_EQ(WideStrToStringSize(c.wide.c_str(), c.codePage), c.narrow.size() + 1);
    }
    EXPECT_EQ(Utf8ToWideStr(kNihaoUtf8), kNihao);
    EXPECT_EQ(Utf8ToWideStr(std::string(kNihaoUtf8)), kNihao);
    EXPECT_EQ(WideStrToUtf8(kNihao), kNihaoUtf8);
    EXPECT_EQ(WideStrToUtf8(std::u16string(kNihao)), kNihaoUtf8);
}

TEST(TextConvert, UnconvertibleCharactersAreReplacedNotFailed) {
    const struct {
        uint32_t codePage;
        std::u16string wide;
        std::string narrow;
    } toNarrow[] = {
        {1252, u"a\U0001F600b", "a?b"},                          // pair missing from the page
        {936, u"x\u0E01y", "x?y"},                               // Thai letter not in GBK
        {65001, std::u16string(u"a") + char16_t(0xD800) + u"b", "a\xEF\xBF\xBD" "b"},  // lone surrogate
        {65001, std::u16string(u"a") + char16_t(0xDC00), "a\xEF\xBF\xBD"},
    };
    for (const auto& c : toNarrow) {
        SCOPED_TRACE(c.codePage);
        // The size function agrees with the replaced output, e.g. "a?b" gives 4 and the UTF-8 form
        // with its 3-byte replacement gives 6.
        EXPECT_EQ(HexBytes(WideStrToString(c.wide, c.codePage)), HexBytes(c.narrow));
        EXPECT_EQ(WideStrToStringSize(c.wide.c_str(), c.codePage), c.narrow.size() + 1);
    }
    const struct {
        uint32_t codePage;
        std::string narrow;
        std::u16string wide;
    } toWide[] = {
        {65001, "a\xFF" "b", u"a\uFFFDb"},                       // byte that never starts UTF-8
        {65001, "a\xE4\xBD", u"a\uFFFD\uFFFD"},                  // cut sequence at the end
        {936, "a\xC4", u"a?"},                                   // lone lead byte at the end
    };
    for (const auto& c : toWide) {
        SCOPED_TRACE(HexBytes(c.narrow));
        EXPECT_EQ(StringToWideStr(c.narrow, c.codePage), c.wide);
    }
}

// An unsupported page yields empty results, not errors, on every path: the 300-unit texts take the
// path beyond the 256-unit work buffer, and the buffer forms write a terminator over the old
// content.
TEST(TextConvert, UnknownCodePageGivesEmptyResults) {
    for (uint32_t codePage : {12345u, 1200u, 1u, 4294967295u}) {
        SCOPED_TRACE(codePage);
        EXPECT_EQ(StringToWideStr("abc", codePage), u"");
        EXPECT_EQ(StringToWideStr(std::string(300, 'a'), codePage), u"");
        EXPECT_EQ(WideStrToString(u"abc", codePage), "");
        EXPECT_EQ(WideStrToString(std::u16string(300, u'a'), codePage), "");
        EXPECT_EQ(StringToWideStrSize("abc", codePage), 0u);
        EXPECT_EQ(WideStrToStringSize(u"abc", codePage), 0u);
        char narrow[8] = "zzzzzzz";
        char16_t wide[8] = u"zzzzzzz";
        EXPECT_STREQ(WideStrToStringBuf(u"abc", narrow, sizeof narrow, codePage), "");
        EXPECT_EQ(std::u16string(StringToWideStrBuf("abc", wide, sizeof wide, codePage)), u"");
    }
}

// Around the 256-unit work buffer: short texts use it, longer ones are sized
// exactly; both come back whole.
TEST(TextConvert, WorkBufferBoundaryKeepsWholeTexts) {
    // Lengths straddle 256: 63 GBK pieces are 252 bytes and 126 units, 64 pieces reach 256 bytes,
    // and 128 pieces reach 256 units.
    const struct {
        std::string narrowPiece;  // GBK
        std::u16string widePiece;
        size_t times;
    } cases[] = {
        {"a", u"a", 255}, {"a", u"a", 256}, {"a", u"a", 1000},
        {kNihaoGbk, kNihao, 63},   // 252 bytes, 126 units
        {kNihaoGbk, kNihao, 64},   // 256 bytes
        {kNihaoGbk, kNihao, 128},  // 256 units
        {kNihaoGbk, kNihao, 300},
    };
    for (const auto& c : cases) {
        std::string narrow = Repeat(c.narrowPiece, c.times);
        std::u16string wide = Repeat(c.widePiece, c.times);
        SCOPED_TRACE(testing::Message() << narrow.size() << " bytes, " << wide.size() << " units");
        EXPECT_EQ(StringToWideStr(narrow, 936), wide);
        EXPECT_EQ(WideStrToString(wide, 936), narrow);
    }
}

// Fault mended: a short wide text whose narrow form outgrows the 512-byte work
// buffer used to be cut to 511 bytes.
TEST(TextConvert, ShortWideTextWithLongUtf8FormIsNotCut) {
    // Each unit takes 3 UTF-8 bytes: 170 units give 510 bytes, which fit 512 with the terminator,
    // while 171 give 513. All stay under 256 units, so they take the short path.
    for (size_t units : {170u, 171u, 200u, 255u}) {
        SCOPED_TRACE(units);
        std::u16string wide(units, u'\u4E2D');  // three UTF-8 bytes each
        std::string utf8 = Repeat(std::string("\xE4\xB8\xAD"), units);
        EXPECT_EQ(WideStrToUtf8(wide), utf8);
        EXPECT_EQ(WideStrToString(wide.c_str(), 65001), utf8);
        EXPECT_EQ(Utf8ToWideStr(utf8), wide);
    }
    // Each pair is 2 units and 4 bytes, so 127 pairs give 508 bytes; one 3-byte character makes
    // 511, the most that fits 512 with the terminator, and a second makes 514.
    std::u16string pairs = Repeat(std::u16string(u"\U0001F600"), 127);  // 254 units, 508 bytes
    pairs += u"\u4E2D";                                                   // 511 bytes
    EXPECT_EQ(WideStrToUtf8(pairs).size(), 511u);
    pairs += u"\u4E2D";                                                   // 514 bytes
    EXPECT_EQ(Utf8ToWideStr(WideStrToUtf8(pairs)), pairs);
}

// Fault mended: buffer forms never write past the caller's size; a size of 0,
// or under 2 bytes for a wide buffer, writes nothing. Texts that do not fit
// are cut at the last whole character.
TEST(TextConvert, BufferFormsStayInsideTheBuffer) {
    // Guard bytes past the given size reveal any write beyond it.
    const char kGuard = '#';
    const std::u16string text = std::u16string(kNihao) + u"ab";  // GBK: 4 + 2 bytes
    // Sizes include the terminator: 2 bytes cannot hold a 2-byte GBK character plus terminator, so
    // only "" fits, while 3 bytes hold one character.
    const struct {
        size_t bytes;
        const char* expected;  // null: nothing written
    } narrowCases[] = {
        {0, nullptr}, {1, ""}, {2, ""}, {3, "\xC4\xE3"}, {5, "\xC4\xE3\xBA\xC3"},
        {6, "\xC4\xE3\xBA\xC3" "a"}, {7, "\xC4\xE3\xBA\xC3" "ab"}, {20, "\xC4\xE3\xBA\xC3" "ab"},
    };
    for (const auto& c : narrowCases) {
        SCOPED_TRACE(c.bytes);
        std::vector<char> buffer(32, kGuard);
        // The buffer forms return the caller's own buffer pointer.
        EXPECT_EQ(WideStrToStringBuf(text.c_str(), buffer.data(), c.bytes, 936), buffer.data());
        for (size_t i = c.bytes; i < buffer.size(); ++i) ASSERT_EQ(buffer[i], kGuard) << i;
        if (c.expected == nullptr) EXPECT_EQ(buffer[0], kGuard);
        else EXPECT_EQ(HexBytes(buffer.data()), HexBytes(c.expected));
    }
    const std::string utf8 = "a\xF0\x9F\x98\x80" "b";  // a, surrogate pair, b
    // Sizes are in bytes and hold size / 2 units: 6 bytes are 3 units, too few for a plus the
    // 2-unit pair plus a terminator, so only "a" fits.
    const struct {
        size_t bytes;
        const char16_t* expected;
    } wideCases[] = {
        {0, nullptr}, {1, nullptr}, {2, u""}, {3, u""}, {4, u"a"}, {6, u"a"},  // pair kept whole
        {8, u"a\U0001F600"}, {9, u"a\U0001F600"}, {10, u"a\U0001F600b"},
    };
    for (const auto& c : wideCases) {
        SCOPED_TRACE(c.bytes);
        std::vector<char16_t> buffer(16, u'#');
        EXPECT_EQ(StringToWideStrBuf(utf8.c_str(), buffer.data(), c.bytes, 65001), buffer.data());
        // The check starts at unit c.bytes / 2, so an odd size such as 9 allows only 4 units.
        for (size_t i = c.bytes / 2; i < buffer.size(); ++i) ASSERT_EQ(buffer[i], u'#') << i;
        if (c.expected == nullptr) EXPECT_EQ(buffer[0], u'#');
        else EXPECT_EQ(std::u16string(buffer.data()), c.expected);
    }
    // A null buffer comes back null; these calls also use the default code page.
    EXPECT_EQ(StringToWideStrBuf("abc", nullptr, 8), nullptr);
    EXPECT_EQ(WideStrToStringBuf(u"abc", nullptr, 8), nullptr);
}

// Fault mended: a null text is the empty text everywhere.
TEST(TextConvert, NullTextIsEmpty) {
    // Typed null pointers select the pointer overloads.
    const char* narrow = nullptr;
    const char16_t* wide = nullptr;
    EXPECT_EQ(StringToWideStr(narrow), u"");
    EXPECT_EQ(WideStrToString(wide), "");
    EXPECT_EQ(Utf8ToWideStr(narrow), u"");
    EXPECT_EQ(WideStrToUtf8(wide), "");
    // A null text sizes as the empty one: a terminator only, 2 bytes wide and 1 byte narrow.
    EXPECT_EQ(StringToWideStrSize(narrow), 2u);
    EXPECT_EQ(WideStrToStringSize(wide), 1u);
    char buffer[4] = "xyz";
    char16_t wideBuffer[4] = u"xyz";
    EXPECT_STREQ(WideStrToStringBuf(wide, buffer, sizeof buffer), "");
    EXPECT_EQ(StringToWideStrBuf(narrow, wideBuffer, sizeof wideBuffer)[0], u'\0');
    EXPECT_EQ(StringToInt(narrow), 0);
    EXPECT_EQ(StringToFloat(narrow), 0.0f);
    EXPECT_EQ(WideStrToInt(wide), 0);
    EXPECT_EQ(WideStrToFloat(wide), 0.0f);
    EXPECT_TRUE(IsNullObject(StringToObject(narrow)));
    EXPECT_TRUE(IsNullObject(WideStrToObject(wide)));
}

// Reading stops at the first non-digit ("1.9" gives 1, "0x10" gives 0) and saturates at the int32
// limits, e.g. "2147483648" gives INT32_MAX.
TEST(TextConvert, TextToInt) {
    const struct {
        const char* text;
        int32_t value;
    } cases[] = {
        {"12abc", 12}, {"abc", 0}, {"", 0}, {"  \t-42", -42}, {"+7", 7}, {"1.9", 1},
        {"0x10", 0}, {"2147483647", INT32_MAX}, {"2147483648", INT32_MAX},
        {"99999999999999999999999", INT32_MAX}, {"-2147483648", INT32_MIN},
        {"-2147483649", INT32_MIN}, {"- 5", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(StringToInt(c.text), c.value);
        EXPECT_EQ(StringToInt(std::string(c.text)), c.value);
        EXPECT_EQ(WideStrToInt(Widened(c.text).c_str()), c.value);
        EXPECT_EQ(WideStrToInt(Widened(c.text)), c.value);
    }
}

// Overflow gives signed infinity and underflow gives 0.
TEST(TextConvert, TextToFloat) {
    const struct {
        const char* text;
        float value;
    } cases[] = {
        {"1.5", 1.5f}, {"  -2.25e2x", -225.0f}, {".5", 0.5f}, {"abc", 0.0f}, {"", 0.0f},
        {"3", 3.0f}, {"1e39", INFINITY}, {"-1e39", -INFINITY}, {"1e-50", 0.0f},
        // Above FLT_MAX but below its rounding midpoint: FLT_MAX, not infinity.
        {"3.4028235e38", FLT_MAX}, {"-3.4028235e38", -FLT_MAX}, {"3.40282356e38", FLT_MAX},
        {"3.4028236e38", INFINITY},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // The INI reader reads floats the same way; it holds no value with
        // blanks at its edges or an empty one.
        CIniFile ini;
        // WriteString refuses the values the INI file cannot hold, so ReadFloat is checked only
        // for stored ones; the default 99 would expose a missing key.
        if (ini.WriteString("S", "k", c.text)) {
            EXPECT_EQ(ini.ReadFloat("S", "k", 99.0f), c.value);
        }
        EXPECT_EQ(StringToFloat(c.text), c.value);
        EXPECT_EQ(StringToFloat(std::string(c.text)), c.value);
        EXPECT_EQ(WideStrToFloat(Widened(c.text).c_str()), c.value);
        EXPECT_EQ(WideStrToFloat(Widened(c.text)), c.value);
    }
}

// Fault mended: the wide readers used to see only the first 31 bytes.
TEST(TextConvert, WideNumberReadersReadTheWholeText) {
    // 30 blanks plus 5 digits make 35 units, past the first 31.
    EXPECT_EQ(WideStrToInt(std::u16string(30, u' ') + u"12345"), 12345);
    EXPECT_EQ(WideStrToInt(std::u16string(600, u' ') + u"-77"), -77);
    EXPECT_EQ(WideStrToFloat(std::u16string(30, u' ') + u"1.25"), 1.25f);
    // 40 zeros then a 5 make 5e-41, and e41 scales it to exactly 5.
    EXPECT_EQ(WideStrToFloat(u"0." + std::u16string(40, u'0') + u"5e41"), 5.0f);
    EXPECT_EQ(WideStrToInt(u"\u4E2D12"), 0);  // not a number in any code page
}

// Outcomes pinned below: only the first two fields count; a missing or empty second field gives
// the null id; negative fields wrap to unsigned, e.g. -2 gives 4294967294; an overflowing field
// saturates at 2147483647 before becoming unsigned.
TEST(TextConvert, ObjectTexts) {
    const ObjectId kNull{};
    const struct {
        std::string text;
        ObjectId id;
    } cases[] = {
        {"-1.7", {4294967295u, 7}}, {"12.34", {12, 34}}, {"12.34.56", {12, 34}},
        {"12", kNull}, {"12.", kNull}, {".5", kNull}, {"a.b", {0, 0}}, {"..3.4", {3, 4}},
        {"", kNull}, {"...", kNull}, {"1.-2", {1, 4294967294u}}, {"7..8", {7, 0}},
        {"99999999999.1", {2147483647u, 1}},
        {"1.2" + std::string(252, ' '), {1, 2}},  // 255 bytes
        {"1.2" + std::string(253, ' '), kNull},   // 256 bytes: too long
    };
    for (const auto& c : cases) {
        // Traces the first 20 characters plus the length, since some texts are long runs of
        // blanks.
        SCOPED_TRACE(c.text.substr(0, 20) + " (" + std::to_string(c.text.size()) + " bytes)");
        EXPECT_EQ(StringToObject(c.text.c_str()), c.id);
        EXPECT_EQ(StringToObject(c.text), c.id);
        // The wide forms read only the first 255 bytes, so they are compared just for shorter
        // texts.
        if (c.text.size() < 256) {
            EXPECT_EQ(WideStrToObject(Widened(c.text).c_str()), c.id);
            EXPECT_EQ(WideStrToObject(Widened(c.text)), c.id);
        }
    }
    // The wide form reads the first 255 bytes of a longer text.
    EXPECT_EQ(WideStrToObject(u"3.4" + std::u16string(400, u' ')), (ObjectId{3, 4}));
    // The 300 dots fill the 255 bytes read, so the digits are never seen and the result is null.
    EXPECT_EQ(WideStrToObject(std::u16string(300, u'.') + u"3.4"), kNull);

    // Printing is signed: 4294967295 prints "-1" and 2147483648 prints "-2147483648", and each
    // text parses back to the same id.
    const ObjectId ids[] = {{4294967295u, 7}, {0, 0}, {2147483648u, 1}, {12, 34}, {1, 4294967295u}};
    const char* texts[] = {"-1.7", "0.0", "-2147483648.1", "12.34", "1.-1"};
    for (size_t i = 0; i < std::size(ids); ++i) {
        SCOPED_TRACE(texts[i]);
        EXPECT_EQ(ObjectToString(ids[i]), texts[i]);
        EXPECT_EQ(ObjectToWideStr(ids[i]), Widened(texts[i]));
        EXPECT_EQ(StringToObject(ObjectToString(ids[i])), ids[i]);
        // Among these ids, only {0, 0} is null.
        EXPECT_EQ(IsNullObject(ids[i]), i == 1);
    }
}

// Precision 0 and -1 both give the default six decimals; 1 to 6 give that many, and 0.125 at 2
// prints "0.12".
TEST(TextConvert, NumberTexts) {
    const struct {
        float value;
        int precision;
        const char* text;
    } floats[] = {
        {2.5f, 0, "2.500000"}, {2.5f, 1, "2.5"}, {2.5f, 2, "2.50"}, {2.5f, 5, "2.50000"},
        {2.5f, 6, "2.500000"}, {2.5f, -1, "2.500000"}, {0.125f, 2, "0.12"}, {-1.0f, 3, "-1.000"},
        {1e10f, 1, "10000000000.0"},
        {-FLT_MAX, 0, "-340282346638528859811704183484516925440.000000"},  // the longest
    };
    for (const auto& c : floats) {
        SCOPED_TRACE(testing::Message() << c.value << " precision " << c.precision);
        EXPECT_EQ(FloatToString(c.value, c.precision), c.text);
        EXPECT_EQ(FloatToWideStr(c.value, c.precision), Widened(c.text));
    }
    EXPECT_EQ(FloatToString(2.5f), "2.500000");
    for (int32_t value : {0, -1, 42, INT32_MAX, INT32_MIN}) {
        EXPECT_EQ(IntToString(value), std::to_string(value));
        EXPECT_EQ(IntToWideStr(value), Widened(std::to_string(value)));
    }
}
