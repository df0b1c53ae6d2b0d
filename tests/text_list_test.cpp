// Text lists: SplitText and SplitString tables, long pieces, trimming,
// directory paths and per-nation values.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Utility/TextList.h"
#include "Utility/VarList.h"
#include "host/IKernel.h"
#include "refhost/lib/Kernel.h"

namespace {

using Pieces = std::vector<std::string>;

// Checks that each entry has type 4 and collects its text; EXPECT keeps going, so one bad entry
// does not hide the rest.
Pieces ToPieces(const IVarList& list) {
    Pieces pieces;
    for (uint64_t i = 0; i < list.GetCount(); ++i) {
        EXPECT_EQ(list.GetType(i), 4) << "entry " << i << " is not a string";
        pieces.emplace_back(list.StringVal(i));
    }
    return pieces;
}

// Quotes each piece so empty pieces stay visible in failure messages.
std::string Show(const Pieces& pieces) {
    std::string text = "[";
    for (const auto& piece : pieces) text += "'" + piece + "' ";
    return text + "]";
}

// Every delimiter cuts, so n delimiters give n + 1 pieces, empty ones included, and pieces keep
// their blanks; the empty text gives one empty piece.
TEST(SplitTextTest, EveryDelimiterCutsEmptyPiecesIncluded) {
    const struct { const char* text; char delimiter; Pieces expected; } cases[] = {
        {"", ',', {""}},
        {"a", ',', {"a"}},
        {"a,b", ',', {"a", "b"}},
        {"a,,b", ',', {"a", "", "b"}},
        {"a,", ',', {"a", ""}},
        {",a", ',', {"", "a"}},
        {",", ',', {"", ""}},
        {" a ; b ", ';', {" a ", " b "}},
        {"a,b;c", ';', {"a,b", "c"}},
    };
    for (const auto& c : cases) {
        CVarList out;
        SplitText(out, c.text, c.delimiter);
        EXPECT_EQ(ToPieces(out), c.expected) << "'" << c.text << "' at '" << c.delimiter << "': "
                                             << Show(ToPieces(out));
    }
}

// A null text leaves the list as it was: the earlier integer entry is the only one.
TEST(SplitTextTest, NullTextAppendsNothingAndKeepsWhatIsThere) {
    CVarList out;
    out.AddInt(1);
    SplitText(out, nullptr, ',');
    EXPECT_EQ(out.GetCount(), 1u);
}

// Pieces around the old 512-byte work buffer stay whole, not cut at 511.
TEST(SplitTextTest, LongPiecesStayWhole) {
    // Lengths sit around 512 bytes, plus one far beyond.
    for (size_t length : {510u, 511u, 512u, 513u, 4096u}) {
        const std::string piece(length, 'x');
        const std::string text = "a," + piece + ",b";
        CVarList out;
        SplitText(out, text.c_str(), ',');
        EXPECT_EQ(ToPieces(out), (Pieces{"a", piece, "b"})) << "piece of " << length << " bytes";
    }
}

// Each character of the delimiter text is a delimiter, and a run of them makes one cut with no
// empty pieces. maxSplits counts cuts, a leading run included, so ";a;b" with 1 keeps "a;b" whole;
// after the last allowed cut the rest stays one piece with its delimiters. 0 means no limit.
TEST(SplitStringTest, RunsOfDelimitersCutOnceAndMaximumLimitsCuts) {
    const struct { const char* text; const char* delimiters; int maxSplits; Pieces expected; } cases[] = {
        {"", ";", 0, {""}},
        {";a;;b;", ";", 0, {"a", "b"}},
        {"a;b;c", ";", 1, {"a", "b;c"}},
        {"a;b;c", ";", 2, {"a", "b", "c"}},
        {"a;b;c", ";", 5, {"a", "b", "c"}},
        {"a;;b;;c", ";", 1, {"a", "b;;c"}},
        {"a, b;c", ",; ", 0, {"a", "b", "c"}},
        {"abc", "", 0, {"abc"}},
        {"abc", ";", 0, {"abc"}},
        {";;;", ";", 0, {}},
        {";", ";", 0, {}},
        // A leading run counts toward the maximum.
        {";a;b", ";", 1, {"a;b"}},
        {";;a;b", ";", 2, {"a", "b"}},
        {"a;", ";", 1, {"a"}},
        {"a;b;", ";", 1, {"a", "b;"}},
        // A negative maximum never equals the counter: no limit.
        {"a;b;c", ";", -1, {"a", "b", "c"}},
    };
    for (const auto& c : cases) {
        CVarList out;
        SplitString(out, c.text, c.delimiters, c.maxSplits);
        EXPECT_EQ(ToPieces(out), c.expected) << "'" << c.text << "' at '" << c.delimiters << "' max "
                                             << c.maxSplits << ": " << Show(ToPieces(out));
    }
}

// Only ' ', '\t' and '\r' are trimmed: a '\n' stops trimming at its side, and the two flags choose
// the sides.
TEST(TrimStringTest, TrimsBlanksTabsAndCarriageReturnsOnly) {
    const struct { const char* text; bool start, end; const char* expected; } cases[] = {
        {" \ta b\r ", true, true, "a b"},
        {" \ta b\r ", true, false, "a b\r "},
        {" \ta b\r ", false, true, " \ta b"},
        {" \ta b\r ", false, false, " \ta b\r "},
        {"ab\n", true, true, "ab\n"},
        {"ab \n", true, true, "ab \n"},
        {" \t \t", false, true, ""},
        {" \t \t", true, false, ""},
        {"\r\r", true, true, ""},
        {"", true, true, ""},
        {"\nab", true, true, "\nab"},
        {"x", true, true, "x"},
    };
    for (const auto& c : cases) {
        std::string text = c.text;
        TrimString(text, c.start, c.end);
        EXPECT_EQ(text, c.expected) << "'" << c.text << "' start " << c.start << " end " << c.end;
    }
}

// '/' becomes '\\' and one backslash is appended unless the path already ends in a separator;
// doubled separators stay, and the empty path stays empty.
TEST(NormalizeDirPathTest, BackslashesAndOneTrailingSeparator) {
    const struct { const char* path; const char* expected; } cases[] = {
        {"res/data", "res\\data\\"},
        {"res\\", "res\\"},
        {"res/", "res\\"},
        {"/", "\\"},
        {"a", "a\\"},
        {"a//b", "a\\\\b\\"},
        {"", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(NormalizeDirPath(c.path), c.expected) << "'" << c.path << "'";
    }
}

}  // namespace

namespace {

// The class callback declares Nation as an int property, passing the callback's first integer
// argument as AddProperty's first argument.
int DeclareNation(IKernel* kernel, const ObjectId&, const ObjectId&, const IVarList& args) {
    kernel->AddProperty(args.IntVal(0), "Nation", VTYPE_INT, true, "");
    return 1;
}

// Configurations are "value,nation" pairs cut at ';': the value of the first pair whose nation
// matches is returned, or -1 for none. A text without ';' is one plain value for any nation, and
// "" or "x" read as 0.
TEST(GetNationValueTest, FirstPairOfTheObjectsNation) {
    refhost::Kernel kernel("");
    // The callback must be registered before CreateClass so that Nation exists when NewObject
    // makes the citizen.
    kernel.AddClassCallback("citizen", "OnCreateClass", DeclareNation, 3);
    ASSERT_GT(kernel.CreateClass("citizen"), 0);
    const ObjectId citizen = kernel.NewObject("citizen");
    const struct { const char* config; int32_t nation; int32_t expected; } cases[] = {
        {"100,1;200,2", 2, 200},
        {"100,1;200,2", 1, 100},
        {"100,1;200,2", 3, -1},
        {"100,1;200,2", 0, -1},
        {"100,1;200,1", 1, 100},       // the first match wins
        {"100,1;200,2;", 2, 200},      // a trailing ';' adds no piece
        {";;100,1", 1, 100},
        {" 100 , 2 ;", 2, 100},        // numbers read past leading blanks
        {"-5,-1;6,7", -1, -5},
        {"100;200,2", 0, 100},         // a missing nation field reads as 0
        {"abc,1;5,2", 1, 0},
        {"100,,1;5,2", 1, 100},        // runs of ',' cut once
        {";", 0, -1},
        {"7", 9, 7},                   // no ';': one plain value, any nation
        {"100,1", 2, 100},
        {"", 4, 0},
        {"x", 4, 0},
    };
    for (const auto& c : cases) {
        // One object serves every case; its Nation is rewritten before each lookup.
        ASSERT_TRUE(kernel.HostSet(citizen, "Nation", refhost::Value::Int(c.nation)));
        EXPECT_EQ(GetNationValue(&kernel, c.config, citizen), c.expected)
            << "'" << c.config << "' for nation " << c.nation;
    }
}

}  // namespace
