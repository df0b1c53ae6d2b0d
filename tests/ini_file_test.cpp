// CIniFile: what a file's lines become, the typed reads, the edits and the
// saved bytes.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "Utility/IniFile.h"
#include "Utility/IniLines.h"
#include "tests/support/AllocationCounter.h"
#include "tests/support/FileFaults.h"
#include "tests/support/TempDir.h"

namespace {

namespace fs = std::filesystem;
using testsupport::TempDir;

// "[name]|key=value|key=value|[name]|..." in index order. ForEachItem must
// walk the same items in the same order.
std::string Dump(const CIniFile& ini) {
    std::string out;
    // Sections are walked by index, and "|" is written only before sections after the first. A
    // reader with no sections therefore dumps to "", and "[A]\nk=v" dumps to "[A]|k=v".
    for (size_t s = 0; s < ini.GetSectionCount(); ++s) {
        out += std::string(s ? "|[" : "[") + ini.GetSectionByIndex(s) + "]";
        std::string byIndex;
        for (size_t i = 0; i < ini.GetItemCount(s); ++i) {
            const char* key = nullptr;
            const char* value = nullptr;
            // Every index below GetItemCount must be answered with a key and a value.
            EXPECT_TRUE(ini.GetItemByIndex(s, i, key, value));
            byIndex += std::string("|") + key + "=" + value;
        }
        std::string walked;
        // The same section is walked a second time through the callback. The text built from it
        // must equal the by-index text, so both paths agree on content and order.
        ini.ForEachItem(s, [&](const char* key, const char* value) {
            walked += std::string("|") + key + "=" + value;
        });
        EXPECT_EQ(walked, byIndex);
        out += byIndex;
    }
    int beyondTheLast = 0;
    // A section index one past the last must make ForEachItem call nothing.
    ini.ForEachItem(ini.GetSectionCount(), [&](const char*, const char*) { ++beyondTheLast; });
    EXPECT_EQ(beyondTheLast, 0);
    return out;
}

// Each test gets its own TempDir, so files written by one test never meet another's.
class IniFileTest : public ::testing::Test {
protected:
    // Writes the text under the given name in the temporary folder, opens the reader on the
    // returned path and requires the load to succeed.
    CIniFile Load(const std::string& text, const char* name = "test.ini") {
        CIniFile ini(dir_.Write(name, text).c_str());
        EXPECT_TRUE(ini.LoadFromFile());
        return ini;
    }

    TempDir dir_;
};

TEST_F(IniFileTest, LinesBecomeSectionsAndItems) {
    struct Case {
        const char* text;
        const char* expected;
    };
    // Worked cases for the line rules. A lone CR, a CRLF, or an LF followed by a CR each end a
    // line, and blank lines vanish. Blanks and tabs around a header, key or value are trimmed, but
    // not those inside the brackets. "#", a ";" after a value, a "//" inside it and a single "/"
    // are plain text. "[]=1" is an item whose key is "[]". A repeated header in another case
    // reopens the first section, and duplicate keys are all kept.
    const Case cases[] = {
        {"", ""},
        {"[A]\nk=v\n", "[A]|k=v"},
        {"[A]\nk=v", "[A]|k=v"},  // last line without a line end
        {"[A]\rk=v\rm=w", "[A]|k=v|m=w"},
        {"[A]\r\nk=v\r\n\r\n\r\nm=w\r\n", "[A]|k=v|m=w"},
        {"[A]\n\rk=v\r\r\n\nm=w", "[A]|k=v|m=w"},
        {" \t[A]\t \n \tk \t=\t v \t\n", "[A]|k=v"},
        {"[ A ]\nk=1", "[ A ]|k=1"},  // blanks inside the brackets stay
        {"[A]\n#x=1", "[A]|#x=1"},
        {"[A]\n Key = a = b ", "[A]|Key=a = b"},
        {"[A]\nk=v ;not a comment // either", "[A]|k=v ;not a comment // either"},
        // Ignored: empty value, comments, short lines, leading "=", no "=".
        {"[A]\nk=\nm=   \n;c=1\n//c=1\nx\n=\n=v\njunk\n[]\n[x\n", "[A]"},
        {"[A]\n/c=1\n[]=1", "[A]|/c=1|[]=1"},
        {"k=1\n;[B]\n[A]\nm=2", "[A]|m=2"},  // items before the first header
        {"[Level]\na=1\n[Other]\nb=2\n[level]\nc=3", "[Level]|a=1|c=3|[Other]|b=2"},
        {"[A]\nMax=5\nMax=7\nmax=9", "[A]|Max=5|Max=7|max=9"},
        {"\xEF\xBB\xBF[A]\nk=1\n[B]\nm=2", "[B]|m=2"},  // a BOM hides the first header
    };
    // PrintToString shows the input with its control bytes escaped, so a failing case names the
    // exact text.
    for (const Case& c : cases) {
        EXPECT_EQ(Dump(Load(c.text)), c.expected) << "input: " << ::testing::PrintToString(c.text);
    }
}

TEST_F(IniFileTest, LookupsIgnoreCaseAndTakeTheFirstMatch) {
    // "10" and "05" have the same name hash: names must still be compared.
    const CIniFile ini = Load("[Level]\nMax=5\nMAX=7\n10=a\n05=b\n[10]\nx=1\n[05]\nx=2\n");
    // Both the section and the key are matched ignoring case. "Max=5" comes before "MAX=7", so the
    // first match gives 5.
    EXPECT_EQ(ini.ReadInteger("LEVEL", "max", 0), 5);
    EXPECT_STREQ(ini.ReadString("Level", "05"), "b");
    EXPECT_STREQ(ini.ReadString("Level", "10"), "a");
    // Keys 10 and 05 share one section while sections 10 and 05 are separate, so the same rule is
    // checked for item and section lookups.
    EXPECT_STREQ(ini.ReadString("05", "x"), "2");
    EXPECT_TRUE(ini.IsSectionExist("level"));
    // A prefix of a name is no match: "Leve" and "Mi" are absent.
    EXPECT_FALSE(ini.IsSectionExist("Leve"));
    EXPECT_TRUE(ini.IsItemExist("Level", "mAx"));
    EXPECT_FALSE(ini.IsItemExist("Level", "Mi"));
    EXPECT_FALSE(ini.IsItemExist("Nowhere", "Max"));
    // A missing key or a missing section gives a null pointer, not an empty string.
    EXPECT_EQ(ini.ReadString("Level", "Min"), nullptr);
    EXPECT_EQ(ini.ReadString("Nowhere", "Max"), nullptr);
}

TEST_F(IniFileTest, ManySectionsReopenedInAnyCase) {
    std::string text;
    // The 3000 headers first appear in ascending order, then are reopened in descending order
    // spelled "sEC". Each reopening must join the section made first. So the count stays 3000, and
    // the section at index i holds k=i whichever order its item arrived in.
    for (int i = 0; i < 3000; ++i) text += "[Sec" + std::to_string(i) + "]\n";
    for (int i = 2999; i >= 0; --i)
        text += "[sEC" + std::to_string(i) + "]\nk=" + std::to_string(i) + "\n";
    const CIniFile ini = Load(text);
    ASSERT_EQ(ini.GetSectionCount(), 3000u);
    for (size_t i = 0; i < 3000; ++i) {
        ASSERT_EQ(ini.GetItemCount(i), 1u) << "section " << i;
        // The lookup uses the name stored by the reader and the key in upper case, so it crosses
        // the case fold too.
        ASSERT_EQ(ini.ReadInteger(ini.GetSectionByIndex(i), "K", -1), static_cast<int>(i));
    }
}

// Names of eight bytes and more are compared a word at a time: only ASCII
// letters fold, in every position, the overlapping last word included. The
// first lookup scans the section (more than a few items), the others go
// through the index.
TEST_F(IniFileTest, LongNamesMatchIgnoringAsciiCaseOnly) {
    const std::vector<std::string> keys = {"EightByt", "NineBytes", "SixteenBytesLong",
                                           "SeventeenBytesLng", "Name@with[signs]\xC1"};
    std::string text = "[Twenty-one-byte Name]\n";
    for (size_t i = 0; i < keys.size(); ++i) text += keys[i] + "=" + std::to_string(i) + "\n";
    for (int i = 0; i < 20; ++i) text += "filler" + std::to_string(i) + "=f\n";
    const CIniFile ini = Load(text);
    // Each miss changes one byte: the last byte of the eight-byte name, the first of the
    // sixteen-byte one, the last of the seventeen-byte one. The pairs "@" and "`", "[" and "{",
    // and "\xC1" and "\xE1" differ only in bit 0x20, the bit that separates ASCII upper- and
    // lower-case letters. Since none of these bytes is an ASCII letter, each must stay a miss.
    const struct {
        const char* key;
        int value;  // -1: no such key
    } lookups[] = {
        {"eightbyt", 0},           {"NINEBYTES", 1},          {"sixteenbyteslonG", 2},
        {"sEVENTEENBYTESLNG", 3},  {"NAME@WITH[SIGNS]\xC1", 4}, {"EightByx", -1},
        {"NineBytez", -1},         {"XixteenBytesLong", -1},  {"SeventeenBytesLnh", -1},
        {"Name`with[signs]\xC1", -1}, {"Name@with{signs]\xC1", -1}, {"Name@with[signs]\xE1", -1},
    };
    for (const auto& lookup : lookups) {
        // SCOPED_TRACE attaches the key to any failure inside this turn of the loop.
        SCOPED_TRACE(lookup.key);
        EXPECT_EQ(ini.ReadInteger("TWENTY-ONE-BYTE NAME", lookup.key, -1), lookup.value);
    }
    // A section name that differs only in its last byte is no match either.
    EXPECT_FALSE(ini.IsSectionExist("Twenty-one-byte Namf"));
}

TEST_F(IniFileTest, LoadingMakesNoAllocationPerLineBeyondLongStrings) {
    std::string text = "[A]\n";
    for (int i = 0; i < 20000; ++i)
        text += "k" + std::to_string(i) + "=" + std::to_string(i) + "\n";
    CIniFile ini(dir_.Write("many.ini", text).c_str());
    // The scope opens after the reader is made and the file written, so only the load is counted.
    // 20000 short items under 64 allocations means the storage cannot take one allocation per
    // line.
    testsupport::AllocationScope scope;
    ASSERT_TRUE(ini.LoadFromFile());
    EXPECT_EQ(ini.GetItemCount(0), 20000u);
    EXPECT_LT(scope.Allocations(), 64) << "short keys and values must not allocate";
}

TEST_F(IniFileTest, LoadFailuresLeaveTheReaderEmpty) {
    CIniFile missing((dir_.Path() + "missing.ini").c_str());
    // The write made before the failed load must not survive it: a load that fails leaves no
    // sections at all.
    missing.WriteString("A", "k", "v");
    EXPECT_FALSE(missing.LoadFromFile());
    EXPECT_EQ(missing.GetSectionCount(), 0u);

    // A folder path cannot be loaded as a file either.
    CIniFile directory(dir_.Path().c_str());
    EXPECT_FALSE(directory.LoadFromFile());
    EXPECT_EQ(directory.GetSectionCount(), 0u);
}

TEST_F(IniFileTest, BackslashesInTheNameAreSeparators) {
    dir_.Write("Rule/Level.ini", "[A]\nk=1\n");
    // The file sits at Rule/Level.ini, and the name given uses a backslash, which the reader must
    // treat as a folder separator to find it.
    CIniFile ini((dir_.Path() + "Rule\\Level.ini").c_str());
    ASSERT_TRUE(ini.LoadFromFile());
    EXPECT_EQ(ini.ReadInteger("A", "k", 0), 1);
}

TEST(IniFileReads, ScalarValues) {
    struct Case {
        const char* value;
        int32_t integer;
        bool boolean;
        float real;
    };
    // Each value is stored once and read through all three typed reads. Integers skip leading
    // blanks, \v and \f included, stop at the first non-digit and clamp to the int32 range, so
    // "2147483648" gives INT32_MAX. Floats read fractions and exponents, so "1.5e2" is 1 as an
    // integer but 150 as a float.
    const Case cases[] = {
        {"42", 42, false, 42.0f},
        {"\v -17xyz", -17, false, -17.0f},
        {"+8", 8, false, 8.0f},
        {"abc", 0, false, 0.0f},
        {"-", 0, false, 0.0f},
        {"2147483647", 2147483647, false, 2147483647.0f},
        {"99999999999999999999", INT32_MAX, false, 1e20f},
        {"-2147483649", INT32_MIN, false, -2147483649.0f},
        {"2147483648", INT32_MAX, false, 2147483648.0f},
        {"-2147483648", INT32_MIN, false, -2147483648.0f},
        {"999999999", 999999999, false, 999999999.0f},  // nine digits, the longest without a range check
        {"-1000000000x", -1000000000, false, -1000000000.0f},
        {"000000000000042", 42, false, 42.0f},  // zeros past the ninth digit
        {"\v\f\t 7", 7, false, 7.0f},
        {"1.5e2", 1, false, 150.0f},
        {"3.25abc", 3, false, 3.25f},
        {"TRUE", 0, true, 0.0f},
        {"tRuE", 0, true, 0.0f},
        {"1", 1, false, 1.0f},
        {"true\v", 0, false, 0.0f},
    };
    for (const Case& c : cases) {
        CIniFile ini;
        // This reader has no file: values go straight into memory, and every value in the table
        // must be accepted.
        ASSERT_TRUE(ini.WriteString("S", "k", c.value)) << "value: " << c.value;
        // The default 99 never shows here because the key exists. A present value with no leading
        // number reads as 0, not as the default.
        EXPECT_EQ(ini.ReadInteger("S", "k", 99), c.integer) << "value: " << c.value;
        // The default passed is the opposite of the expected answer, so a read that fell back to
        // it would fail. Only "true" in any letter case reads true, so "1" and "true\v" are false.
        EXPECT_EQ(ini.ReadBool("S", "k", !c.boolean), c.boolean) << "value: " << c.value;
        EXPECT_FLOAT_EQ(ini.ReadFloat("S", "k", 99.0f), c.real) << "value: " << c.value;
    }
}

TEST(IniFileReads, MissingSectionOrKeyGivesTheDefault) {
    CIniFile ini;
    ini.WriteString("S", "k", "1");
    // Both a missing key in an existing section and a whole missing section must fall back to
    // every default.
    for (const auto& [section, key] : {std::pair{"S", "other"}, std::pair{"Other", "k"}}) {
        EXPECT_EQ(ini.ReadInteger(section, key, -3), -3);
        EXPECT_TRUE(ini.ReadBool(section, key, true));
        EXPECT_FLOAT_EQ(ini.ReadFloat(section, key, 2.5f), 2.5f);
        EXPECT_EQ(ini.ReadColor(section, key, 0xAABBCCDDu), 0xAABBCCDDu);
        const CIniFile::Float4 f4 = ini.ReadFloat4(section, key, {1, 2, 3, 4});
        EXPECT_EQ(f4.w, 4.0f);
        char buffer[4] = "xyz";
        // On a miss ReadStringBuf returns the buffer pointer and writes nothing into it, so "xyz"
        // stays.
        EXPECT_EQ(ini.ReadStringBuf(section, key, buffer, sizeof buffer), buffer);
        EXPECT_STREQ(buffer, "xyz") << section << "/" << key;
    }
}

TEST(IniFileReads, StringIntoABuffer) {
    CIniFile ini;
    ini.WriteString("S", "k", "abcdef");
    struct Case {
        size_t size;
        const char* expected;
    };
    // Each size is the buffer length given to ReadStringBuf. 0 writes nothing, 1 writes only the
    // terminator, 4 keeps "abc" plus the terminator, and 7 is the least that holds "abcdef" whole.
    for (const Case& c : {Case{0, "#######"}, Case{1, ""}, Case{4, "abc"}, Case{7, "abcdef"},
                          Case{8, "abcdef"}}) {
        char buffer[8] = "#######";
        EXPECT_EQ(ini.ReadStringBuf("S", "k", buffer, c.size), buffer);
        EXPECT_STREQ(buffer, c.expected) << "size " << c.size;
    }
    // A null buffer is answered with null.
    EXPECT_EQ(ini.ReadStringBuf("S", "k", nullptr, 8), nullptr);
}

TEST(IniFileReads, ValueLists) {
    const CIniFile::Float2 d2{-1, -1};
    const CIniFile::Float3 d3{-1, -1, -1};
    const CIniFile::Float4 d4{-1, -1, -1, -1};
    const uint32_t dc = 0xDEADBEEF;
    struct Case {
        std::string value;
        CIniFile::Float2 f2;
        CIniFile::Float3 f3;
        CIniFile::Float4 f4;
        uint32_t color;
    };
    const std::string nearLimit = "1,2,3,4," + std::string(247, '0');  // 255 bytes
    // Values are comma lists. Empty fields are skipped, extra fields are ignored, too few fields
    // give the whole default, and a field without a number reads as 0. For the color, each of four
    // fields keeps its low byte, first field highest: "256,255,-1,511" gives 0x00, 0xFF, 0xFF,
    // 0xFF, so 0x00FFFFFF. The 255-byte value still splits, while the 256-byte one gives every
    // default.
    const Case cases[] = {
        {"1.5", d2, d3, d4, dc},
        {"1.5,,2", {1.5f, 2}, d3, d4, dc},
        {",,1,2,,3,4,5,", {1, 2}, {1, 2, 3}, {1, 2, 3, 4}, 0x01020304},
        {"1,2,3", {1, 2}, {1, 2, 3}, d4, dc},
        {"0.5, x ,2", {0.5f, 0}, {0.5f, 0, 2}, d4, dc},
        {"256,255,-1,511", {256, 255}, {256, 255, -1}, {256, 255, -1, 511}, 0x00FFFFFF},
        {"a,b,c,d", {0, 0}, {0, 0, 0}, {0, 0, 0, 0}, 0},
        {",,,", d2, d3, d4, dc},
        {nearLimit, {1, 2}, {1, 2, 3}, {1, 2, 3, 4}, 0x01020304},
        {nearLimit + "0", d2, d3, d4, dc},  // 256 bytes: not split
    };
    for (const Case& c : cases) {
        CIniFile ini;
        ini.WriteString("S", "k", c.value.c_str());
        const CIniFile::Float2 f2 = ini.ReadFloat2("S", "k", d2);
        const CIniFile::Float3 f3 = ini.ReadFloat3("S", "k", d3);
        const CIniFile::Float4 f4 = ini.ReadFloat4("S", "k", d4);
        // Only the first 20 bytes of the value go into failure messages, so the long values stay
        // readable.
        const std::string where = "value: " + c.value.substr(0, 20);
        EXPECT_EQ(f2.x, c.f2.x) << where;
        EXPECT_EQ(f2.y, c.f2.y) << where;
        EXPECT_EQ(f3.x, c.f3.x) << where;
        EXPECT_EQ(f3.z, c.f3.z) << where;
        EXPECT_EQ(f4.x, c.f4.x) << where;
        EXPECT_EQ(f4.w, c.f4.w) << where;
        EXPECT_EQ(ini.ReadColor("S", "k", dc), c.color) << where;
    }
}

TEST(IniFileWrites, ValueTexts) {
    CIniFile ini;
    ini.WriteInteger("S", "int", -12);
    ini.WriteFloat("S", "f1", 1.5f);
    ini.WriteFloat2("S", "f2", 1.0f, -2.25f);
    ini.WriteFloat3("S", "f3", 0.1f, 2, 3);
    ini.WriteFloat4("S", "f4", 1, 2, 3, 4);
    ini.WriteColor("S", "color", 0x11223344u);
    // Integers are written in decimal and floats with six decimals, with the fields of a list
    // joined by commas without blanks.
    EXPECT_STREQ(ini.ReadString("S", "int"), "-12");
    EXPECT_STREQ(ini.ReadString("S", "f1"), "1.500000");
    EXPECT_STREQ(ini.ReadString("S", "f2"), "1.000000,-2.250000");
    EXPECT_STREQ(ini.ReadString("S", "f3"), "0.100000,2.000000,3.000000");
    EXPECT_STREQ(ini.ReadString("S", "f4"), "1.000000,2.000000,3.000000,4.000000");
    EXPECT_STREQ(ini.ReadString("S", "color"), "68,51,34,17");  // lowest byte first
    EXPECT_EQ(ini.ReadColor("S", "color", 0), 0x44332211u);     // read back reversed
}

TEST(IniFileWrites, EditsKeepOrderAndTouchTheFirstMatch) {
    CIniFile ini;
    ini.WriteString("A", "k", "1");
    ini.WriteString("A", "m", "2");
    ini.WriteString("a", "K", "3");  // same section, same item
    ini.WriteString("B", "k", "4");
    // The write in another case replaced the value of the first item in place. The stored
    // spellings "A" and "k" stay, and m keeps its position after it.
    EXPECT_EQ(Dump(ini), "[A]|k=3|m=2|[B]|k=4");

    EXPECT_TRUE(ini.AddSection("a"));  // appended even though "A" exists
    EXPECT_EQ(Dump(ini), "[A]|k=3|m=2|[B]|k=4|[a]");
    ini.WriteString("A", "n", "5");  // lands in the first of them
    EXPECT_EQ(Dump(ini), "[A]|k=3|m=2|n=5|[B]|k=4|[a]");

    // DeleteItem matches ignoring case, so "M" removes m. A second delete then finds nothing, and
    // a missing section answers false as well.
    EXPECT_TRUE(ini.DeleteItem("A", "M"));
    EXPECT_FALSE(ini.DeleteItem("A", "m"));
    EXPECT_FALSE(ini.DeleteItem("C", "k"));
    EXPECT_EQ(Dump(ini), "[A]|k=3|n=5|[B]|k=4|[a]");

    // Names taken from the reader itself stay usable while it grows.
    const char* key = nullptr;
    const char* value = nullptr;
    // After the delete, item 1 of the first section is n=5, so the new section must come out
    // holding n=5.
    ASSERT_TRUE(ini.GetItemByIndex(0, 1, key, value));
    ini.WriteString("Grown", key, value);
    EXPECT_STREQ(ini.ReadString("Grown", "n"), "5");

    // Clear drops every section, not only the items.
    ini.Clear();
    EXPECT_EQ(ini.GetSectionCount(), 0u);
}

TEST(IniFileWalk, ByIndexAndByTotalIndex) {
    CIniFile ini;
    ini.WriteString("A", "a1", "x");
    ini.AddSection("Empty");
    ini.WriteString("B", "b1", "y");
    ini.WriteString("B", "b2", "z");
    // The section "Empty" adds nothing to the total of 3.
    EXPECT_EQ(ini.GetTotalItemCount(), 3u);
    const char* expected[][3] = {{"A", "a1", "x"}, {"B", "b1", "y"}, {"B", "b2", "z"}};
    // Total indexes run across the sections in order and pass over the empty one, so index 1 lands
    // on the first item of B.
    for (size_t n = 0; n < 3; ++n) {
        const char *section = nullptr, *key = nullptr, *value = nullptr;
        ASSERT_TRUE(ini.GetItemByTotalIndex(n, section, key, value)) << n;
        EXPECT_STREQ(section, expected[n][0]);
        EXPECT_STREQ(key, expected[n][1]);
        EXPECT_STREQ(value, expected[n][2]);
    }
    const char *section = nullptr, *key = nullptr, *value = nullptr;
    // Index 3 equals the total, one past the last item.
    EXPECT_FALSE(ini.GetItemByTotalIndex(3, section, key, value));
    // Out-of-range indexes answer empty instead of reading past the end.
    EXPECT_STREQ(ini.GetSectionByIndex(9), "");
    EXPECT_EQ(ini.GetItemCount(9), 0u);
    // Section 0 holds only a1, so item index 1 is out of range.
    EXPECT_FALSE(ini.GetItemByIndex(0, 1, key, value));
}

TEST_F(IniFileTest, SaveWritesLoadedContentByteForByte) {
    const std::string path = dir_.Write("save.ini",
                                        "; header comment\n[Level]\r\na = 1\r\nbad\n[Other]\nb=2\n"
                                        "[level]\nc=3 ;x\n[Empty]\n");
    CIniFile ini(path.c_str());
    ASSERT_TRUE(ini.LoadFromFile());
    ASSERT_TRUE(ini.SaveToFile());
    // The comment line and "bad" are dropped, and "a = 1" is written "a=1". The items of "[level]"
    // come out under "[Level]", and "c=3 ;x" keeps its text. Every line ends in CRLF, and each
    // section, the empty one included, is followed by a blank line.
    EXPECT_EQ(TempDir::Read(path),
              "[Level]\r\na=1\r\nc=3 ;x\r\n\r\n[Other]\r\nb=2\r\n\r\n[Empty]\r\n\r\n");

    CIniFile empty(path.c_str());
    // A reader that never loaded saves what it holds, which is nothing, and so empties the
    // existing file.
    ASSERT_TRUE(empty.SaveToFile());
    EXPECT_EQ(TempDir::Read(path), "");
}

TEST_F(IniFileTest, SaveReportsFilesThatCannotBeWritten) {
    ASSERT_EQ(::mkfifo((dir_.Path() + "pipe.ini").c_str(), 0600), 0);
    // A full device, a path whose folder is missing, a named pipe and the temporary folder itself
    // must each answer false.
    for (const std::string& path : {std::string("/dev/full"), dir_.Path() + "no/such/dir.ini",
                                    dir_.Path() + "pipe.ini", dir_.Path()}) {
        CIniFile ini(path.c_str());
        ini.WriteString("A", "k", "v");
        EXPECT_FALSE(ini.SaveToFile()) << path;
    }
}

// Fault mended: a save cut short (a full disk, a file-size limit) left the
// file cut to a fragment. Now the file is replaced whole or not at all.
TEST_F(IniFileTest, FailedSaveLeavesTheFileAsItWasAndNoTemporary) {
    const std::string original = "[Old]\r\nkey=value\r\n\r\n";
    const std::string path = dir_.Write("kept.ini", original);
    ::chmod(path.c_str(), 0640);
    CIniFile ini(path.c_str());
    // A hundred items make a text far longer than the 64-byte limit set below.
    for (int i = 0; i < 100; ++i) ini.WriteString("Big", ("key" + std::to_string(i)).c_str(), "v");
    // In a child whose files may grow to 64 bytes only.
    const auto saveWithinALimit = [&ini] {
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit{};
        limit.rlim_cur = limit.rlim_max = 64;
        ::setrlimit(RLIMIT_FSIZE, &limit);
        ::_exit(ini.SaveToFile() ? 1 : 0);
    };
    EXPECT_EXIT(saveWithinALimit(), ::testing::ExitedWithCode(0), "");
    // After the child's save fails, the file must hold its old text and the folder only that one
    // file.
    EXPECT_EQ(TempDir::Read(path), original);
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_.Path()), fs::directory_iterator()), 1);

    // A save that succeeds replaces it and keeps its permissions.
    ASSERT_TRUE(ini.SaveToFile());
    // The reader never loaded the file, so the new content starts with "[Big]" and "[Old]" is
    // gone.
    EXPECT_EQ(TempDir::Read(path).substr(0, 7), "[Big]\r\n");
    // The file was set to 0640 before the saves, and the replacement must carry the same owner
    // read/write and group read bits.
    EXPECT_EQ(fs::status(path).permissions(),
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_.Path()), fs::directory_iterator()), 1);
}

// Fault mended: saving through a symbolic link put a plain file where the
// link was and left the file it names as it was.
TEST_F(IniFileTest, SaveThroughALinkWritesTheFileItNames) {
    const std::string target = dir_.Write("shared.ini", "[Old]\r\nkey=value\r\n\r\n");
    const std::string link = dir_.Path() + "link.ini";
    // The link's target is relative, so it names shared.ini in the same folder.
    ASSERT_EQ(::symlink("shared.ini", link.c_str()), 0);
    CIniFile ini(link.c_str());
    ASSERT_TRUE(ini.LoadFromFile());
    ASSERT_TRUE(ini.WriteString("Old", "key", "new"));
    ASSERT_TRUE(ini.SaveToFile());
    // The link must still be a link after the save, with the new text in the file it points at.
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(TempDir::Read(target), "[Old]\r\nkey=new\r\n\r\n");
    // Two entries, the link and its target, mean the save made nothing else.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_.Path()), fs::directory_iterator()), 2);
}

// Fault mended: the temporary file of a save was named after the target
// with a suffix, so a file whose name had 245 to 255 bytes could never be
// saved.
TEST_F(IniFileTest, FilesWithTheLongestNamesCanBeSaved) {
    for (const size_t length : {244u, 245u, 250u, 255u}) {
        // length - 4 bytes of "n" plus ".ini" gives a name of exactly length bytes.
        const std::string path = dir_.Write(std::string(length - 4, 'n') + ".ini", "[Old]\r\nkey=value\r\n\r\n");
        CIniFile ini(path.c_str());
        ASSERT_TRUE(ini.LoadFromFile()) << length;
        ASSERT_TRUE(ini.WriteString("Old", "key", "new"));
        EXPECT_TRUE(ini.SaveToFile()) << length << " bytes: " << std::strerror(errno);
        EXPECT_EQ(TempDir::Read(path), "[Old]\r\nkey=new\r\n\r\n") << length;
        // Removing the saved file must leave the folder empty, so the save left no other file
        // under any name.
        fs::remove(path);
        EXPECT_TRUE(fs::is_empty(dir_.Path())) << length;
    }
}

// Every file call of a save failing in turn: the save answers false and the
// file holds its old content, or (a close or rename failing after the data
// is safe) the new one; never a part, never a temporary file left behind.
TEST_F(IniFileTest, SaveUnderFileFaultsKeepsTheOldContentOrTheNew) {
    const std::string before = "[Old]\r\nkey=value\r\n\r\n";
    const std::string path = dir_.Write("faults.ini", before);
    CIniFile ini(path.c_str());
    ASSERT_TRUE(ini.LoadFromFile());
    // The expected saved text is the edited [Old] section, then [Big] with fifty items, with each
    // section closed by a blank line.
    std::string after = "[Old]\r\nkey=new\r\n\r\n[Big]\r\n";
    ASSERT_TRUE(ini.WriteString("Old", "key", "new"));
    for (int i = 0; i < 50; ++i) {
        ASSERT_TRUE(ini.WriteInteger("Big", ("key" + std::to_string(i)).c_str(), i));
        after += "key" + std::to_string(i) + "=" + std::to_string(i) + "\r\n";
    }
    after += "\r\n";
    // The first callback writes the old text back. The second gets the index of the file call made
    // to fail and checks what that save left.
    const size_t calls = testsupport::SweepFileFaults(
        [&] { dir_.Write("faults.ini", before); },
        [&](size_t failAt, testsupport::FileFaults& faults) {
            const bool saved = ini.SaveToFile();
            // The save answers true exactly when no call was made to fail.
            EXPECT_EQ(saved, !faults.Failed()) << "call " << failAt;
            const std::string content = TempDir::Read(path);
            EXPECT_TRUE(content == before || (content == after && !faults.Failed()))
                << "call " << failAt << ": " << content.size() << " bytes";
            EXPECT_EQ(std::distance(fs::directory_iterator(dir_.Path()), fs::directory_iterator()), 1)
                << "call " << failAt;
        });
    EXPECT_EQ(calls, 5u);  // open, write, fsync, close, rename
}

// Escapes CR, LF and tab and adds quotes, so failure messages show the exact text.
std::string Shown(const std::string& text) {
    std::string shown;
    for (const char c : text) shown += c == '\r' ? "\\r" : c == '\n' ? "\\n" : c == '\t' ? "\\t" : std::string(1, c);
    return "\"" + shown + "\"";
}

// True when a file holding only "[section]" and "key=value" reads back as
// that one section with that one item: the reader itself is the judge.
bool ReadsBackAsGiven(const std::string& section, const std::string& key, const std::string& value) {
    // Only this two-line CRLF text is parsed. Any line that is neither a header nor an item is
    // recorded as "ignored".
    const std::string text = "[" + section + "]\r\n" + key + "=" + value + "\r\n";
    std::vector<std::string> seen;
    ParseIniText(text.data(), text.size(), [&](const IniLine& line) {
        if (line.kind == IniLineKind::Header) seen.push_back("[" + std::string(line.name, line.nameLength));
        if (line.kind == IniLineKind::Item) {
            seen.push_back("key " + std::string(line.key, line.keyLength));
            seen.push_back("value " + std::string(line.value, line.valueLength));
        }
        if (line.kind != IniLineKind::Header && line.kind != IniLineKind::Item) seen.push_back("ignored");
    });
    // True only for exactly one header and one item with the texts given. A value "bob\n" ends its
    // line early and comes back without the line end, so it fails.
    return seen == std::vector<std::string>{"[" + section, "key " + key, "value " + value};
}

// Fault mended: WriteString("Player", "name", "bob\r\n[Admin]\r\nlevel=99")
// answered true, and after a save and a load the file held a section
// [Admin] with level=99, where the later items of [Player] landed too. A text
// that a save cannot give back as it was given is now refused: false, and
// the reader unchanged.
TEST_F(IniFileTest, WritesThatASaveCouldNotGiveBackAreRefused) {
    struct Case {
        const char* section;
        const char* key;
        const char* value;
        bool taken;
    };
    // Refused: a line end anywhere, an empty section, key or value, or an "=" in the key. So are a
    // key starting with ";" or "//", and blanks or tabs at either end of a key or value. A key
    // "[name" with a value "bob]" is refused too, because its line reads as the header
    // "[name=bob]".
    const Case cases[] = {
        {"Player", "name", "bob\r\n[Admin]\r\nlevel=99", false},
        {"Player", "name", "bob\n", false},
        {"Player", "name", "b\rob", false},
        {"Player", "na\nme", "bob", false},
        {"Pla\r\nyer", "name", "bob", false},
        {"", "name", "bob", false},
        {"Player", "", "bob", false},
        {"Player", "name", "", false},  // "name=" is not loaded; DeleteItem removes an item
        {"Player", "a=b", "c", false},
        {"Player", ";name", "bob", false},
        {"Player", "//name", "bob", false},
        {"Player", "[name", "bob]", false},
        {"Player", " name", "bob", false},
        {"Player", "name\t", "bob", false},
        {"Player", "name", " bob", false},
        {"Player", "name", "bob\t", false},
        // Texts that look odd but come back as they are.
        {"Player", "name", "a = b ; not a comment", true},
        {"Player", "name", "[Admin]", true},
        {"Player", "[name", "bob", true},
        {"Player", "#name", "bob", true},
        {"Player", "/", "/x", true},
        {"Player", "n a", "b\tc", true},
        {"Player", "name", "\v", true},
        {" Player ", "name", "bob", true},
        {"[Player]", "name", "bob", true},
        {"Play=er;", "name", "bob", true},
    };
    for (const Case& c : cases) {
        const std::string where = Shown(c.section) + " " + Shown(c.key) + " " + Shown(c.value);
        // The table is first checked against the parser, so a wrong row is reported as such and
        // not as a reader failure.
        ASSERT_EQ(ReadsBackAsGiven(c.section, c.key, c.value), c.taken) << "the table is wrong: " << where;
        // Each case starts from a fresh file holding name=old and next=kept, so no case sees
        // another's writes.
        const std::string path = dir_.Write("round.ini", "[Player]\r\nname=old\r\nnext=kept\r\n\r\n");
        CIniFile ini(path.c_str());
        ASSERT_TRUE(ini.LoadFromFile());
        const std::string was = Dump(ini);
        EXPECT_EQ(ini.WriteString(c.section, c.key, c.value), c.taken) << where;
        if (!c.taken) {
            // A refused write leaves every section and item as it was.
            EXPECT_EQ(Dump(ini), was) << where;
            continue;
        }
        ASSERT_TRUE(ini.SaveToFile());
        CIniFile reloaded(path.c_str());
        ASSERT_TRUE(reloaded.LoadFromFile());
        // A taken write must survive a save and a load, giving the same dump and the exact value
        // back.
        EXPECT_EQ(Dump(reloaded), Dump(ini)) << where;
        EXPECT_STREQ(reloaded.ReadString(c.section, c.key), c.value) << where;
    }
    CIniFile ini;
    // AddSection refuses an empty name and names with a line end, and adds nothing.
    for (const char* name : {"", "A\nB", "A\r"}) EXPECT_FALSE(ini.AddSection(name)) << Shown(name);
    EXPECT_EQ(ini.GetSectionCount(), 0u);
}

// Random texts of the characters that matter to the reader: each write is
// taken exactly when the reader would give it back, and a save and a load
// give back everything that was taken.
TEST_F(IniFileTest, RandomWritesRoundTripOrAreRefused) {
    // Each text is 0 to 4 characters drawn from this set, the characters the line rules act on.
    // The fixed seed makes every run draw the same texts.
    const std::string alphabet = "ab =;[]/\t\r\n#";
    std::mt19937 random(2718);
    const auto text = [&] {
        std::string out(random() % 5, ' ');
        for (char& c : out) c = alphabet[random() % alphabet.size()];
        return out;
    };
    const std::string path = dir_.Path() + "random.ini";
    // Each round opens a reader on the same path without loading it, so its save replaces the
    // previous round's file.
    for (int round = 0; round < 20; ++round) {
        CIniFile ini(path.c_str());
        for (int write = 0; write < 200; ++write) {
            const std::string section = text(), key = text(), value = text();
            const std::string where = Shown(section) + " " + Shown(key) + " " + Shown(value);
            const std::string was = Dump(ini);
            const bool taken = ini.WriteString(section.c_str(), key.c_str(), value.c_str());
            // WriteString's answer must equal the parser's verdict on the same three texts.
            ASSERT_EQ(taken, ReadsBackAsGiven(section, key, value)) << where;
            if (!taken) {
                ASSERT_EQ(Dump(ini), was) << where;
            }
        }
        ASSERT_TRUE(ini.SaveToFile());
        CIniFile reloaded(path.c_str());
        ASSERT_TRUE(reloaded.LoadFromFile());
        // The reloaded reader must hold exactly what was taken, order included.
        ASSERT_EQ(Dump(reloaded), Dump(ini)) << "round " << round;
    }
}

}  // namespace

// The reader against a plain model of the rules (sections and items in
// vectors, every lookup a scan for the first match ignoring case), over
// random files that reopen sections in any case and random edits: the items
// regrouped by section, the index after edits that move or shadow items,
// and values rewritten with other lengths.
class IniModel {
public:
    // Sections stay in the order first seen, and items in the order written.
    struct Section {
        std::string name;
        std::vector<std::pair<std::string, std::string>> items;
    };

    // Compares length first, then byte by byte through tolower, which in the default C locale
    // folds only ASCII letters.
    static bool Same(const std::string& a, const std::string& b) {
        if (a.size() != b.size()) return false;
        for (size_t i = 0; i < a.size(); ++i)
            if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
                return false;
        return true;
    }
    // Returns the first section whose name matches, as the reader's lookups do.
    Section* Find(const std::string& name) {
        for (Section& s : sections) if (Same(s.name, name)) return &s;
        return nullptr;
    }
    std::pair<std::string, std::string>* FindItem(const std::string& section, const std::string& key) {
        Section* s = Find(section);
        if (s == nullptr) return nullptr;
        for (auto& item : s->items) if (Same(item.first, key)) return &item;
        return nullptr;
    }
    // A new section goes at the end. An existing key keeps its spelling and position and only its
    // value changes; otherwise the item is appended.
    void Write(const std::string& section, const std::string& key, const std::string& value) {
        Section* s = Find(section);
        if (s == nullptr) {
            sections.push_back({section, {}});
            s = &sections.back();
        }
        for (auto& item : s->items) {
            if (Same(item.first, key)) {
                item.second = value;
                return;
            }
        }
        s->items.emplace_back(key, value);
    }
    // Removes only the first match, and answers false when the section or key is absent.
    bool Delete(const std::string& section, const std::string& key) {
        Section* s = Find(section);
        if (s == nullptr) return false;
        for (auto it = s->items.begin(); it != s->items.end(); ++it) {
            if (Same(it->first, key)) {
                s->items.erase(it);
                return true;
            }
        }
        return false;
    }
    // Uses the same "[name]|key=value" form as the free Dump, so the two compare directly.
    std::string Dump() const {
        std::string out;
        for (size_t i = 0; i < sections.size(); ++i) {
            out += (i ? "|[" : "[") + sections[i].name + "]";
            for (const auto& item : sections[i].items) out += "|" + item.first + "=" + item.second;
        }
        return out;
    }

    std::vector<Section> sections;
};

TEST_F(IniFileTest, AgreesWithAScanningModelThroughLoadsAndEdits) {
    const std::vector<std::string> names = {"A", "a", "B", "b", "Sec", "SEC", "x"};
    const std::vector<std::string> keys = {"k", "K", "m", "M", "n", "10", "05"};
    std::mt19937 random(1729);
    auto pick = [&](const std::vector<std::string>& from) { return from[random() % from.size()]; };
    auto value = [&] { return std::string(1 + random() % 12, static_cast<char>('a' + random() % 26)); };
    for (int round = 0; round < 200; ++round) {
        IniModel model;
        std::string text;
        const int lines = static_cast<int>(random() % 30);
        std::string current;
        for (int i = 0; i < lines; ++i) {
            // A header starts the text and then comes on one line in four. The model keeps one
            // section for a name met again in any case, as loading does.
            if (current.empty() || random() % 4 == 0) {
                current = pick(names);
                text += "[" + current + "]\n";
                if (model.Find(current) == nullptr) model.sections.push_back({current, {}});
                continue;
            }
            const std::string key = pick(keys), v = value();
            text += key + "=" + v + "\n";
            // current always names a section in the model, added or found above, so Find cannot
            // return null here.
            model.Find(current)->items.emplace_back(key, v);
        }
        CIniFile ini = Load(text);
        ASSERT_EQ(Dump(ini), model.Dump()) << text;
        for (int edit = 0; edit < 40; ++edit) {
            const std::string section = pick(names), key = pick(keys);
            // Each edit picks one of four operations: write, delete with both answers compared,
            // add a section, or read.
            switch (random() % 4) {
            case 0: {
                const std::string v = value();
                ini.WriteString(section.c_str(), key.c_str(), v.c_str());
                model.Write(section, key, v);
                break;
            }
            case 1:
                ASSERT_EQ(ini.DeleteItem(section.c_str(), key.c_str()), model.Delete(section, key));
                break;
            case 2:
                ini.AddSection(section.c_str());
                // AddSection appends even when the name exists, so the model appends too. The
                // names here are never empty, so the section is taken.
                model.sections.push_back({section, {}});
                break;
            default: {
                const auto* expected = model.FindItem(section, key);
                const char* got = ini.ReadString(section.c_str(), key.c_str());
                // Presence must agree first, and then the value is compared as text.
                ASSERT_EQ(got != nullptr, expected != nullptr) << section << " " << key;
                if (got) {
                    ASSERT_EQ(got, expected->second);
                }
            }
            }
            ASSERT_EQ(Dump(ini), model.Dump()) << "round " << round << " edit " << edit << "\n" << text;
        }
        // The total item count must equal the sum over the model's sections, duplicates and empty
        // sections included.
        size_t total = 0;
        for (const auto& s : model.sections) total += s.items.size();
        ASSERT_EQ(ini.GetTotalItemCount(), total);
    }
}

TEST_F(IniFileTest, ValuesRewrittenManyTimesKeepTheirNeighbours) {
    CIniFile ini = Load("[S]\na=first\nb=second\n[T]\nc=third\n");
    for (int i = 0; i < 20000; ++i) {
        // Lengths cycle from 0 to 299. A zero-length value is refused, so every 300th write leaves
        // "a" as it was. "d" is made on the first pass and rewritten after.
        ini.WriteString("S", "a", std::string(static_cast<size_t>(i % 300), 'x').c_str());
        ini.WriteString("T", "d", std::to_string(i).c_str());
    }
    // The last write is i = 19999, and 19999 % 300 gives 199 "x" bytes.
    EXPECT_EQ(ini.ReadString("S", "a"), std::string(19999 % 300, 'x'));
    EXPECT_STREQ(ini.ReadString("S", "b"), "second");
    EXPECT_STREQ(ini.ReadString("T", "c"), "third");
    EXPECT_STREQ(ini.ReadString("T", "d"), "19999");
    // Rewriting values of other lengths must leave b, c and the item order untouched.
    EXPECT_EQ(Dump(ini), "[S]|a=" + std::string(19999 % 300, 'x') + "|b=second|[T]|c=third|d=19999");
}
