// The reference kernel's semantics, seen through IKernel: classes and their
// callbacks, declarations, typed properties, data items, records, public
// records, watched-property delivery, the transcript, the call log,
// CreateObject, dates and guild names.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include "Utility/TextConvert.h"
#include "Utility/VarList.h"
#include "refhost/lib/Kernel.h"
#include "refhost/lib/Siblings.h"

namespace {

using refhost::DateTime;
using refhost::EventKind;
using refhost::Kernel;
using refhost::SiblingSet;
using refhost::Value;

// A kernel with the class "thing" declaring one property of each type, a
// record "Bag" (int, wide string, float; 3 rows at most) and an object.
struct ThingWorld {
    // The constructor argument is given as "res/"; the tests do not depend on it further.
    Kernel kernel{"res/"};
    // Calls made through k go through the IKernel interface under test. kernel also exposes
    // host-only calls such as CreateClass, NewObject and HostSet.
    IKernel& k = kernel;
    int classIndex = 0;
    ObjectId obj;

    ThingWorld() {
        classIndex = kernel.CreateClass("thing");
        EXPECT_TRUE(k.AddProperty(classIndex, "I", VTYPE_INT, true, ""));
        EXPECT_TRUE(k.AddProperty(classIndex, "F", VTYPE_FLOAT, false, ""));
        EXPECT_TRUE(k.AddProperty(classIndex, "S", VTYPE_STRING, false, ""));
        EXPECT_TRUE(k.AddProperty(classIndex, "W", VTYPE_WIDESTR, false, ""));
        EXPECT_TRUE(k.AddProperty(classIndex, "O", VTYPE_OBJECT, false, ""));
        EXPECT_TRUE(k.AddProperty(classIndex, "L", VTYPE_INT64, false, ""));
        // Bag has 3 columns and room for 3 rows. Its column types are set only after the record
        // exists.
        EXPECT_TRUE(k.AddRecord(classIndex, "Bag", 3, 3, true));
        EXPECT_TRUE(k.SetRecordColType(classIndex, "Bag", 0, VTYPE_INT));
        EXPECT_TRUE(k.SetRecordColType(classIndex, "Bag", 1, VTYPE_WIDESTR));
        EXPECT_TRUE(k.SetRecordColType(classIndex, "Bag", 2, VTYPE_FLOAT));
        // The object is made after all declarations, so it carries every property and the record.
        obj = kernel.NewObject("thing");
    }
};

// ---- Classes --------------------------------------------------------------------

std::vector<std::string> g_calls;

// Logs the class index passed as the callback's first argument.
int RecordClassIndexLate(IKernel*, const ObjectId&, const ObjectId&, const IVarList& args) {
    g_calls.push_back("late " + std::to_string(args.IntVal(0)));
    return 1;
}
// Also logs the argument count, which the test expects to be 1, meaning the class index alone.
int RecordClassIndexEarly(IKernel*, const ObjectId&, const ObjectId&, const IVarList& args) {
    g_calls.push_back("early " + std::to_string(args.IntVal(0)) + " of " +
                      std::to_string(args.GetCount()));
    return 1;
}
// Logs both the new object and the sender, so the test can check what each creation path passes as
// sender.
int RecordCreate(IKernel*, const ObjectId& self, const ObjectId& sender, const IVarList&) {
    g_calls.push_back("create " + ObjectToString(self) + " by " + ObjectToString(sender));
    return 1;
}
int RecordLoad(IKernel*, const ObjectId& self, const ObjectId&, const IVarList&) {
    g_calls.push_back("load " + ObjectToString(self));
    return 1;
}

// Callbacks for "player" are added before the class exists. They must take effect once
// CreateClass("player") runs.
TEST(RefhostKernel, ClassCreationFiresCallbacksByPriorityWithTheClassIndex) {
    g_calls.clear();
    Kernel kernel("res/");
    IKernel& k = kernel;
    // Registered before the class exists, as a module does in AfterInit.
    ASSERT_TRUE(k.AddClassCallback("player", "OnCreateClass", RecordClassIndexLate, 3));
    // Priority 1 is registered after priority 3 but runs first, as the expected log shows.
    ASSERT_TRUE(k.AddClassCallback("player", "OnCreateClass", RecordClassIndexEarly, 1));
    ASSERT_TRUE(k.AddClassCallback("player", "OnCreate", RecordCreate, 3));
    ASSERT_TRUE(k.AddClassCallback("player", "OnLoad", RecordLoad, 3));
    // A null callback function is refused.
    EXPECT_FALSE(k.AddClassCallback("player", "OnLoad", nullptr, 3));

    // Class indices are handed out from 1 in creation order, so "player" is index 2, and that is
    // the index its callbacks receive. A repeated name or an empty name gives -1.
    EXPECT_EQ(kernel.CreateClass("BaseScene"), 1);
    EXPECT_EQ(kernel.CreateClass("player"), 2);
    EXPECT_EQ(kernel.CreateClass("player"), -1);
    EXPECT_EQ(kernel.CreateClass(""), -1);
    // NewObject fires OnCreate with a null sender, which is logged as "0.0". LoadObject fires
    // OnLoad.
    const ObjectId player = kernel.NewObject("player");
    EXPECT_TRUE(kernel.LoadObject(player));
    // Unknown classes and objects give a null id and false. Neither fires a callback, as the exact
    // log below confirms.
    EXPECT_TRUE(kernel.NewObject("nosuchclass").IsNull());
    EXPECT_FALSE(kernel.LoadObject(ObjectId{99, 99}));

    const std::string id = ObjectToString(player);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"early 2 of 1", "late 2", "create " + id + " by 0.0",
                                                 "load " + id}));
}

TEST(RefhostKernel, DeclarationsAcceptOnlySoundCallsAndRefuseOnDemand) {
    Kernel kernel("res/");
    IKernel& k = kernel;
    const int c = kernel.CreateClass("thing");
    // Captureless lambdas convert to the plain function pointer in call, so the table needs no
    // std::function.
    struct Case {
        const char* what;
        bool expected;
        bool (*call)(IKernel&, int);
    };
    // Cases run in order and later ones rely on earlier ones: "A" already exists for the duplicate
    // cases, and "R" already exists with 2 columns for the column cases. A record needs columns
    // and rows and may not reuse a property name. Save modes 2 and 3 are accepted for properties
    // and 4 is refused; for records 2 is accepted and 3 refused. A column index must be below the
    // column count.
    const Case cases[] = {
        {"int property", true, [](IKernel& k, int c) { return k.AddProperty(c, "A", 2, true, "d"); }},
        {"duplicate", false, [](IKernel& k, int c) { return k.AddProperty(c, "A", 3, true, ""); }},
        {"unknown class", false, [](IKernel& k, int) { return k.AddProperty(77, "B", 2, 0, ""); }},
        {"type 0", false, [](IKernel& k, int c) { return k.AddProperty(c, "B", 0, false, ""); }},
        {"type bool", false, [](IKernel& k, int c) { return k.AddProperty(c, "B", 1, false, ""); }},
        {"type userdata", false, [](IKernel& k, int c) { return k.AddProperty(c, "B", 7, 0, ""); }},
        {"null name", false, [](IKernel& k, int c) { return k.AddProperty(c, nullptr, 2, 0, ""); }},
        {"visible", true,
         [](IKernel& k, int c) { return k.AddVisibleProperty(c, "V", 5, "", true, false, true, ""); }},
        {"save mode 2", true,
         [](IKernel& k, int c) { return k.AddPropertyWithSaveMode(c, "M2", 2, 2, ""); }},
        {"save mode 3", true,
         [](IKernel& k, int c) { return k.AddVisiblePropertyWithSaveMode(c, "M3", 3, "", 0, 1, 3, ""); }},
        {"save mode 4", false,
         [](IKernel& k, int c) { return k.AddPropertyWithSaveMode(c, "M4", 2, 4, ""); }},
        {"refused property", false, [](IKernel& k, int c) { return k.AddProperty(c, "No", 2, 0, ""); }},
        {"record", true, [](IKernel& k, int c) { return k.AddRecord(c, "R", 2, 10, false); }},
        {"record no cols", false, [](IKernel& k, int c) { return k.AddRecord(c, "R0", 0, 10, 0); }},
        {"record no rows", false, [](IKernel& k, int c) { return k.AddRecord(c, "R1", 2, 0, 0); }},
        {"record mode 2", true, [](IKernel& k, int c) { return k.AddRecordWithSaveMode(c, "R2", 1, 5, 2); }},
        {"record mode 3", false, [](IKernel& k, int c) { return k.AddRecordWithSaveMode(c, "R3", 1, 5, 3); }},
        {"record named as property", false, [](IKernel& k, int c) { return k.AddRecord(c, "A", 1, 1, 0); }},
        {"column 1 of 2", true, [](IKernel& k, int c) { return k.SetRecordColType(c, "R", 1, 4); }},
        {"column 2 of 2", false, [](IKernel& k, int c) { return k.SetRecordColType(c, "R", 2, 4); }},
        {"column type 0", false, [](IKernel& k, int c) { return k.SetRecordColType(c, "R", 0, 0); }},
        {"column of no record", false, [](IKernel& k, int c) { return k.SetRecordColType(c, "X", 0, 2); }},
        {"visible record", true, [](IKernel& k, int c) { return k.SetRecordVisible(c, "R", "R"); }},
        {"visible no record", false, [](IKernel& k, int c) { return k.SetRecordVisible(c, "X", "X"); }},
        {"refused column only", false, [](IKernel& k, int c) { return k.SetRecordColType(c, "Half", 0, 2); }},
        {"refused visibility only", false, [](IKernel& k, int c) { return k.SetRecordVisible(c, "Half", ""); }},
    };
    // Refusing by name makes the later AddProperty of "No" fail even though the call itself is
    // valid.
    kernel.RefuseDeclaration("No");
    // Half is added before its refusal, and the refusal covers only column types and visibility.
    // The record exists, but those two calls on it fail.
    ASSERT_TRUE(k.AddRecord(c, "Half", 1, 1, false));
    kernel.RefuseDeclaration("Half", refhost::kRefuseColumnType | refhost::kRefuseVisible);
    for (const Case& test : cases) EXPECT_EQ(test.call(k, c), test.expected) << test.what;

    // Reads the class back from the kernel to see what the accepted declarations recorded.
    const refhost::ClassInfo* info = kernel.GetClass(c);
    ASSERT_NE(info, nullptr);
    ASSERT_NE(info->FindProperty("M3"), nullptr);
    EXPECT_EQ(info->FindProperty("M3")->saveMode, 3);
    EXPECT_TRUE(info->FindProperty("M3")->isPrivate);
    // Column 0 was never given a type, so it stays VTYPE_NONE. Column 1 received the type passed
    // as 4, which reads back as VTYPE_STRING.
    EXPECT_EQ(info->FindRecord("R")->colTypes, (std::vector<int>{VTYPE_NONE, VTYPE_STRING}));
    EXPECT_TRUE(info->FindRecord("R")->visible);
}

// ---- Properties -----------------------------------------------------------------

TEST(RefhostKernel, TypedPropertiesReadAndWriteOnlyInTheirOwnType) {
    ThingWorld w;
    IKernel& k = w.k;
    // An id with no object behind it. SetObject stores it without checking that it exists.
    const ObjectId other{5, 6};
    EXPECT_TRUE(k.SetInt(w.obj, "I", -7));
    EXPECT_TRUE(k.SetFloat(w.obj, "F", 1.5f));
    EXPECT_TRUE(k.SetString(w.obj, "S", "text"));
    EXPECT_TRUE(k.SetWideStr(w.obj, "W", u"wide"));
    EXPECT_TRUE(k.SetObject(w.obj, "O", other));
    // L is written only through HostSet. None of the setters below handles its type, so each of
    // them must be refused on L.
    EXPECT_TRUE(w.kernel.HostSet(w.obj, "L", Value::Int64(1LL << 40)));

    // Each setter on each property: taken on its own type (writing the value
    // the property holds), refused on every other, changing nothing.
    const struct {
        // Each setter writes the value its property already holds, and IncInt adds 0. Successful
        // calls therefore leave values unchanged, and the query checks afterwards still hold.
        const char* setter;
        const char* ownType;  // the property of the setter's type
        std::function<bool(const char*)> set;
    } setters[] = {
        {"SetInt", "I", [&](const char* name) { return k.SetInt(w.obj, name, -7); }},
        {"IncInt", "I", [&](const char* name) { return k.IncInt(w.obj, name, 0); }},
        {"SetFloat", "F", [&](const char* name) { return k.SetFloat(w.obj, name, 1.5f); }},
        {"SetString", "S", [&](const char* name) { return k.SetString(w.obj, name, "text"); }},
        {"SetWideStr", "W", [&](const char* name) { return k.SetWideStr(w.obj, name, u"wide"); }},
        {"SetObject", "O", [&](const char* name) { return k.SetObject(w.obj, name, other); }},
    };
    // Six setters on six properties: only the pair whose name matches ownType may return true. A
    // refused write must also leave the value unchanged.
    for (const auto& setter : setters)
        for (const char* name : {"I", "F", "S", "W", "O", "L"})
            EXPECT_EQ(setter.set(name), std::string(name) == setter.ownType) << setter.setter << " on " << name;

    EXPECT_EQ(k.QueryInt(w.obj, "I"), -7);
    EXPECT_EQ(k.QueryFloat(w.obj, "F"), 1.5f);
    EXPECT_STREQ(k.QueryString(w.obj, "S"), "text");
    EXPECT_EQ(std::u16string(k.QueryWideStr(w.obj, "W")), u"wide");
    EXPECT_EQ(k.QueryObject(w.obj, "O"), other);
    EXPECT_EQ(w.kernel.HostGet(w.obj, "L"), Value::Int64(1LL << 40));

    // Reads of another type, of a missing property or object: the default.
    EXPECT_EQ(k.QueryInt(w.obj, "F"), 0);
    // An int64 property is not readable as an int.
    EXPECT_EQ(k.QueryInt(w.obj, "L"), 0);
    EXPECT_EQ(k.QueryFloat(w.obj, "I"), 0.0f);
    EXPECT_STREQ(k.QueryString(w.obj, "W"), "");
    // A wrong-type wide read must still return a valid pointer, because the next lines index it.
    ASSERT_NE(k.QueryWideStr(w.obj, "S"), nullptr);
    // A missing property and a missing object both give an empty wide string, not null.
    EXPECT_EQ(k.QueryWideStr(w.obj, "Nope")[0], u'\0');
    EXPECT_EQ(k.QueryWideStr(ObjectId{42, 1}, "W")[0], u'\0');
    EXPECT_TRUE(k.QueryObject(w.obj, "I").IsNull());
    EXPECT_FALSE(k.SetInt(ObjectId{42, 1}, "I", 1));
    // A null property name is refused.
    EXPECT_FALSE(k.SetInt(w.obj, nullptr, 1));

    EXPECT_EQ(k.GetPropertyType(w.obj, "W"), VTYPE_WIDESTR);
    EXPECT_EQ(k.GetPropertyType(w.obj, "Nope"), VTYPE_NONE);
    EXPECT_TRUE(k.QueryPropertyFlag(w.obj, "I"));
    EXPECT_FALSE(k.QueryPropertyFlag(w.obj, "F"));
    CVarList names;
    EXPECT_TRUE(k.GetPropertyList(w.obj, names));
    ASSERT_EQ(names.GetCount(), 6u);
    EXPECT_STREQ(names.StringVal(0), "I");
    EXPECT_STREQ(names.StringVal(5), "L");
}

// 2147483647 + 1 wraps to INT32_MIN, and adding -1 to that wraps back. IncInt returns true in both
// cases.
TEST(RefhostKernel, IncIntWrapsInThirtyTwoBits) {
    ThingWorld w;
    ASSERT_TRUE(w.k.SetInt(w.obj, "I", 2147483647));
    EXPECT_TRUE(w.k.IncInt(w.obj, "I", 1));
    EXPECT_EQ(w.k.QueryInt(w.obj, "I"), INT32_MIN);
    EXPECT_TRUE(w.k.IncInt(w.obj, "I", -1));
    EXPECT_EQ(w.k.QueryInt(w.obj, "I"), 2147483647);
}

// The object already exists when "Late" is declared, but it gets the property with its type and
// can be written.
TEST(RefhostKernel, PropertiesDeclaredAfterAnObjectWasMadeAppearOnIt) {
    ThingWorld w;
    ASSERT_TRUE(w.k.AddProperty(w.classIndex, "Late", VTYPE_FLOAT, false, ""));
    EXPECT_EQ(w.k.GetPropertyType(w.obj, "Late"), VTYPE_FLOAT);
    EXPECT_TRUE(w.k.SetFloat(w.obj, "Late", 2.5f));
    EXPECT_EQ(w.k.QueryFloat(w.obj, "Late"), 2.5f);
}

// ---- Data items -----------------------------------------------------------------

TEST(RefhostKernel, DataItemsAreTypedAndRecordedInTheTranscript) {
    ThingWorld w;
    IKernel& k = w.k;
    // Data items exist only after AddData, so finding or setting one before that fails.
    EXPECT_FALSE(k.FindData(w.obj, "Reason"));
    EXPECT_FALSE(k.SetDataInt(w.obj, "Reason", 1));
    EXPECT_TRUE(k.AddData(w.obj, "Reason", VTYPE_INT));
    // A second AddData with the same name fails, and type 0 is refused.
    EXPECT_FALSE(k.AddData(w.obj, "Reason", VTYPE_INT));
    EXPECT_FALSE(k.AddData(w.obj, "Bad", 0));
    EXPECT_TRUE(k.AddData(w.obj, "Text", VTYPE_WIDESTR));
    EXPECT_TRUE(k.SetDataInt(w.obj, "Reason", 6));
    // A data item keeps its declared type: writing a float to an int item fails, and reading it as
    // a float gives 0.
    EXPECT_FALSE(k.SetDataFloat(w.obj, "Reason", 1.0f));
    EXPECT_TRUE(k.SetDataWideStr(w.obj, "Text", u"abc"));
    EXPECT_EQ(k.QueryDataInt(w.obj, "Reason"), 6);
    EXPECT_EQ(k.QueryDataFloat(w.obj, "Reason"), 0.0f);
    EXPECT_EQ(std::u16string(k.QueryDataWideStr(w.obj, "Text")), u"abc");
    EXPECT_EQ(k.GetDataType(w.obj, "Text"), VTYPE_WIDESTR);
    CVarList names;
    // Names are listed in the order they were added.
    EXPECT_TRUE(k.GetDataList(w.obj, names));
    ASSERT_EQ(names.GetCount(), 2u);
    EXPECT_STREQ(names.StringVal(0), "Reason");
    // Removing twice fails the second time, and reading a removed item gives 0.
    EXPECT_TRUE(k.RemoveData(w.obj, "Reason"));
    EXPECT_FALSE(k.RemoveData(w.obj, "Reason"));
    EXPECT_EQ(k.QueryDataInt(w.obj, "Reason"), 0);

    const std::string id = ObjectToString(w.obj);
    // Only successful data calls reach the transcript. The refused add, the bad type and the
    // wrong-type set leave no line. Each add records the type's default (0 or ""), and each remove
    // records null.
    EXPECT_EQ(w.kernel.GetTranscript().JsonLines(),
              (std::vector<std::string>{
                  R"({"event":"data","object":")" + id + R"(","name":"Reason","op":"add","value":0})",
                  R"({"event":"data","object":")" + id + R"(","name":"Text","op":"add","value":""})",
                  R"({"event":"data","object":")" + id + R"(","name":"Reason","op":"set","value":6})",
                  R"({"event":"data","object":")" + id + R"(","name":"Text","op":"set","value":"abc"})",
                  R"({"event":"data","object":")" + id +
                      R"(","name":"Reason","op":"remove","value":null})",
              }));
}

// ---- Records --------------------------------------------------------------------

TEST(RefhostKernel, RecordsHaveTypedColumnsARowLimitAndInsertPositions) {
    ThingWorld w;
    IKernel& k = w.k;
    EXPECT_TRUE(k.FindRecord(w.obj, "Bag"));
    EXPECT_EQ(k.GetRecordCols(w.obj, "Bag"), 3);
    EXPECT_EQ(k.GetRecordColType(w.obj, "Bag", 1), VTYPE_WIDESTR);
    EXPECT_EQ(k.GetRecordColType(w.obj, "Bag", 3), VTYPE_NONE);
    EXPECT_TRUE(k.QueryRecordFlag(w.obj, "Bag"));

    // -1 appends, so the first row is row 0. An insert position past the end gives -1.
    EXPECT_EQ(k.AddRecordRow(w.obj, "Bag", -1), 0);
    EXPECT_EQ(k.AddRecordRow(w.obj, "Bag", 5), -1);  // past the end
    // Inserting at 0 shifts the first row down to row 1. The 11 written to row 1 therefore lands
    // in the older row, and row 0 is the new one.
    EXPECT_EQ(k.AddRecordRow(w.obj, "Bag", 0), 0);   // inserted before row 0
    EXPECT_TRUE(k.SetRecordInt(w.obj, "Bag", 1, 0, 11));
    EXPECT_TRUE(k.SetRecordInt(w.obj, "Bag", 0, 0, 10));
    // The append goes after the two rows as row 2. A fourth row is refused because the record was
    // declared with 3 rows at most.
    EXPECT_EQ(k.AddRecordRow(w.obj, "Bag", -1), 2);
    EXPECT_EQ(k.AddRecordRow(w.obj, "Bag", -1), -1);  // full at 3 rows
    EXPECT_EQ(k.GetRecordRows(w.obj, "Bag"), 3);

    EXPECT_TRUE(k.SetRecordWideStr(w.obj, "Bag", 2, 1, u"sword"));
    EXPECT_TRUE(k.SetRecordFloat(w.obj, "Bag", 2, 2, 0.25f));
    // Writes are checked against the column's type and the row and column ranges. Each failure
    // leaves the record as it was.
    EXPECT_FALSE(k.SetRecordInt(w.obj, "Bag", 2, 1, 5));     // wide column
    EXPECT_FALSE(k.SetRecordString(w.obj, "Bag", 2, 1, ""));  // wide column
    EXPECT_FALSE(k.SetRecordInt(w.obj, "Bag", 3, 0, 5));     // no row 3
    EXPECT_FALSE(k.SetRecordInt(w.obj, "Bag", 0, 3, 5));     // no column 3
    EXPECT_EQ(k.QueryRecordInt(w.obj, "Bag", 0, 0), 10);
    EXPECT_EQ(k.QueryRecordInt(w.obj, "Bag", 1, 0), 11);
    EXPECT_EQ(std::u16string(k.QueryRecordWideStr(w.obj, "Bag", 2, 1)), u"sword");
    // Reading a wide string from an int column gives an empty string, and a negative row gives 0.
    EXPECT_EQ(k.QueryRecordWideStr(w.obj, "Bag", 2, 0)[0], u'\0');
    EXPECT_EQ(k.QueryRecordFloat(w.obj, "Bag", 2, 2), 0.25f);
    EXPECT_EQ(k.QueryRecordInt(w.obj, "Bag", -1, 0), 0);

    // Clearing removes every row but keeps the record, which GetRecordList still lists.
    EXPECT_TRUE(k.ClearRecord(w.obj, "Bag"));
    EXPECT_EQ(k.GetRecordRows(w.obj, "Bag"), 0);
    EXPECT_EQ(k.AddRecordRow(w.obj, "Nope", -1), -1);
    CVarList names;
    EXPECT_TRUE(k.GetRecordList(w.obj, names));
    EXPECT_EQ(names.GetCount(), 1u);
}

TEST(RefhostKernel, PublicRecordsAnswerNoRowForEveryMiss) {
    Kernel kernel("res/");
    IKernel& k = kernel;
    // The lookups answer kNoRow or false before the space exists, with no error.
    EXPECT_EQ(k.GetPubSpaceIndex(u"Pub_AreaSpace"), kNoRow);
    EXPECT_FALSE(k.FindPubSpace(u"Pub_AreaSpace"));
    // "Other" is added first, so Pub_AreaSpace gets index 1 among the spaces.
    EXPECT_TRUE(k.AddPubSpace(u"Other", false));
    EXPECT_TRUE(k.AddPubSpace(u"Pub_AreaSpace", true));
    // Adding a space with an existing name fails.
    EXPECT_FALSE(k.AddPubSpace(u"Pub_AreaSpace", true));
    const uint32_t space = k.GetPubSpaceIndex(u"Pub_AreaSpace");
    EXPECT_EQ(space, 1u);
    EXPECT_EQ(k.FindPubRecordRowWideStr(space, "AreaPublicRec", 3, u"Wolves"), kNoRow);

    // Six typed columns, limited to 2 rows.
    ASSERT_TRUE(kernel.AddPubRecord(u"Pub_AreaSpace", "AreaPublicRec",
                                    {VTYPE_INT, VTYPE_WIDESTR, VTYPE_INT, VTYPE_WIDESTR, VTYPE_INT,
                                     VTYPE_INT},
                                    2));
    // Fills a row with the guild name in column 3 and the rate in column 5. The other columns get
    // fixed values.
    const auto row = [&](const char16_t* guild, int rate) {
        return kernel.AddPubRecordRow(u"Pub_AreaSpace", "AreaPublicRec",
                                      {Value::Int(1), Value::Wide(u""), Value::Int(0),
                                       Value::Wide(guild), Value::Int(0), Value::Int(rate)});
    };
    EXPECT_EQ(row(u"Wolves", 50), 0);
    EXPECT_EQ(row(u"Wolves", 70), 1);
    // A third row is refused, so "Bears" never appears.
    EXPECT_EQ(row(u"Bears", 10), -1);  // the record holds 2 rows

    struct Case {
        uint32_t space;
        const char* record;
        int col;
        const char16_t* key;
        uint32_t row;
    };
    // The search returns the first matching row, so "Wolves" gives 0 though row 1 matches too. The
    // match is case-sensitive. A key absent from the column, an int column, a column beyond the
    // six, an unknown record, an unknown space and a null key all give kNoRow.
    const Case cases[] = {
        {space, "AreaPublicRec", 3, u"Wolves", 0},  // the first of two rows
        {space, "AreaPublicRec", 3, u"wolves", kNoRow},
        {space, "AreaPublicRec", 3, u"", kNoRow},
        {space, "AreaPublicRec", 1, u"Wolves", kNoRow},
        {space, "AreaPublicRec", 5, u"Wolves", kNoRow},  // an int column
        {space, "AreaPublicRec", 9, u"Wolves", kNoRow},
        {space, "NoRecord", 3, u"Wolves", kNoRow},
        {7, "AreaPublicRec", 3, u"Wolves", kNoRow},
        {space, "AreaPublicRec", 3, nullptr, kNoRow},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(k.FindPubRecordRowWideStr(c.space, c.record, c.col, c.key), c.row)
            << c.record << " col " << c.col;
    }
    // Row 1's rate is 70. A missing row, kNoRow, or a wide column read as an int all give 0.
    EXPECT_EQ(k.QueryPubRecordInt(space, "AreaPublicRec", 1, 5), 70);
    EXPECT_EQ(k.QueryPubRecordInt(space, "AreaPublicRec", 2, 5), 0);
    EXPECT_EQ(k.QueryPubRecordInt(space, "AreaPublicRec", kNoRow, 5), 0);
    EXPECT_EQ(k.QueryPubRecordInt(space, "AreaPublicRec", 0, 3), 0);
}

// ---- Watched properties -----------------------------------------------------

struct Delivery {
    // The fields are filled by OnChange from the arguments of one delivery.
    std::string object;
    std::string property;
    int type;
    // A double holds the old value whether it was an int or a float.
    double old;
    // The property's value read as an int during the delivery. It is only meaningful for int
    // properties.
    int32_t now;
};
std::vector<Delivery> g_deliveries;
int g_rewrites = 0;  // how many more writes the handler makes

// Records each delivery. While g_rewrites is positive and the property is an int, it writes the
// current value minus 1. That write happens inside the delivery and is used to test nested
// delivery.
int OnChange(IKernel* kernel, const ObjectId& self, const char* property, const VarValue& old) {
    const double oldValue = old.Type() == VTYPE_FLOAT ? old.value.floatValue : old.value.intValue;
    g_deliveries.push_back({ObjectToString(self), property, old.Type(), oldValue,
                            kernel->QueryInt(self, property)});
    if (g_rewrites > 0 && old.Type() == VTYPE_INT) {
        --g_rewrites;
        kernel->SetInt(self, property, kernel->QueryInt(self, property) - 1);
    }
    return 1;
}

int g_endless = 0;
// Every delivery writes the same property again, so each write causes another delivery until the
// kernel's depth limit stops it.
int RewriteForever(IKernel* kernel, const ObjectId& self, const char* property, const VarValue&) {
    ++g_endless;
    kernel->IncInt(self, property, 1);
    return 1;
}

// The siblings supply the logic modules, including CriticalManagerSystem, found by name. The
// globals are reset because they outlive each test.
struct WatchWorld : ThingWorld {
    SiblingSet siblings{kernel};
    WatchWorld() {
        siblings.RegisterAll();
        g_deliveries.clear();
        g_rewrites = 0;
        auto* critical = static_cast<ICriticalManagerSystem*>(k.FindLogicModule("CriticalManagerSystem"));
        EXPECT_TRUE(critical->RegisterCriticalFunc(&k, OnChange, "Test::C_OnChange"));
        EXPECT_TRUE(critical->AddCritical(&k, obj, "I", "Test::C_OnChange"));
        EXPECT_TRUE(critical->AddCritical(&k, obj, "I", "Test::C_OnChange"));  // bound once
        EXPECT_TRUE(critical->AddCritical(&k, obj, "F", "Test::C_OnChange"));
        // Binding fails for a handler name that was never registered and for a property the object
        // lacks.
        EXPECT_FALSE(critical->AddCritical(&k, obj, "I", "Test::Unknown"));
        EXPECT_FALSE(critical->AddCritical(&k, obj, "Nope", "Test::C_OnChange"));
    }
};

// Binds OnChange to the property being delivered, on the object being delivered.
int BindOnChange(IKernel* kernel, const ObjectId& self, const char* property, const VarValue&) {
    auto* critical = static_cast<ICriticalManagerSystem*>(kernel->FindLogicModule("CriticalManagerSystem"));
    critical->AddCritical(kernel, self, property, "Test::C_OnChange");
    return 1;
}

// Objects whose property has the same handlers share one watch (a host
// that makes millions of players keeps a few lists); a handler bound while
// a change is delivered is called for that change.
TEST(RefhostKernel, WatchesAreSharedAndAHandlerBoundWhileDeliveringIsCalled) {
    WatchWorld w;
    auto* critical = static_cast<ICriticalManagerSystem*>(w.k.FindLogicModule("CriticalManagerSystem"));
    ASSERT_TRUE(critical->RegisterCriticalFunc(&w.k, BindOnChange, "Test::BindOnChange"));
    const ObjectId same = w.kernel.NewObject("thing"), binder = w.kernel.NewObject("thing");
    ASSERT_TRUE(critical->AddCritical(&w.k, same, "I", "Test::C_OnChange"));
    EXPECT_EQ(w.kernel.GetWatch(same, "I"), w.kernel.GetWatch(w.obj, "I"));
    ASSERT_TRUE(critical->AddCritical(&w.k, binder, "I", "Test::BindOnChange"));
    // The first write delivers to BindOnChange, which binds OnChange. OnChange is then called for
    // this same write, giving one delivery. The second write reaches both handlers (binding again
    // has no effect), giving the second delivery.
    w.k.SetInt(binder, "I", 1);
    EXPECT_EQ(g_deliveries.size(), 1u);
    w.k.SetInt(binder, "I", 2);
    EXPECT_EQ(g_deliveries.size(), 2u);
    w.k.SetInt(same, "I", 3);
    EXPECT_EQ(g_deliveries.size(), 3u);
}

TEST(RefhostKernel, EveryWriteOfAWatchedPropertyIsDeliveredWithTheOldValue) {
    WatchWorld w;
    // Has the class's properties but no watch, so writing it delivers nothing.
    const ObjectId second = w.kernel.NewObject("thing");  // not watched
    w.k.SetInt(w.obj, "I", 5);
    w.k.IncInt(w.obj, "I", 3);
    w.k.SetInt(w.obj, "I", 8);  // the same value is still a write
    w.k.SetFloat(w.obj, "F", 2.5f);
    // Host writes through HostSet are delivered too, as the fifth expected entry (old 8, now 1)
    // shows.
    w.kernel.HostSet(w.obj, "I", Value::Int(1));
    w.k.SetInt(second, "I", 9);
    w.k.SetString(w.obj, "S", "not watched");
    EXPECT_FALSE(w.k.SetInt(w.obj, "F", 1));  // refused writes deliver nothing

    const std::string id = ObjectToString(w.obj);
    // Each entry holds the property, the old value's type, the old value and the current int. The
    // float delivery's current value is not checked, because QueryInt on F is not an int read.
    const std::vector<std::tuple<std::string, int, double, int32_t>> expected = {
        {"I", VTYPE_INT, 0, 5}, {"I", VTYPE_INT, 5, 8}, {"I", VTYPE_INT, 8, 8},
        {"F", VTYPE_FLOAT, 0, 0}, {"I", VTYPE_INT, 8, 1},
    };
    ASSERT_EQ(g_deliveries.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE("delivery " + std::to_string(i));
        EXPECT_EQ(g_deliveries[i].object, id);
        EXPECT_EQ(g_deliveries[i].property, std::get<0>(expected[i]));
        EXPECT_EQ(g_deliveries[i].type, std::get<1>(expected[i]));
        EXPECT_EQ(g_deliveries[i].old, std::get<2>(expected[i]));
        if (g_deliveries[i].type == VTYPE_INT) {
            EXPECT_EQ(g_deliveries[i].now, std::get<3>(expected[i]));
        }
    }
}

TEST(RefhostKernel, WritesInsideAHandlerAreDeliveredUnlessSwitchedOff) {
    for (bool nested : {true, false}) {
        SCOPED_TRACE(nested ? "nested on" : "nested off");
        WatchWorld w;
        // Nested delivery is switched per world, so each loop pass builds a fresh world.
        w.siblings.critical.SetDeliverNested(nested);
        g_rewrites = 2;
        w.k.SetInt(w.obj, "I", 10);
        // With nesting on, SetInt(10) is delivered, the handler writes 9, that write is delivered,
        // the handler writes 8, and then g_rewrites runs out. With nesting off the handler still
        // writes 9, but that write is not delivered, so it never writes 8.
        EXPECT_EQ(w.k.QueryInt(w.obj, "I"), nested ? 8 : 9);
        std::vector<std::pair<double, int32_t>> seen;
        for (const Delivery& d : g_deliveries) seen.emplace_back(d.old, d.now);
        // Each nested delivery sees the value before its own write.
        const std::vector<std::pair<double, int32_t>> expected =
            nested ? std::vector<std::pair<double, int32_t>>{{0, 10}, {10, 9}, {9, 8}}
                   : std::vector<std::pair<double, int32_t>>{{0, 10}};
        EXPECT_EQ(seen, expected);
    }
}

// RewriteForever is bound only on a second object, so OnChange on w.obj never runs.
TEST(RefhostKernel, EndlessSelfWritingHandlerStopsAtTheDepthLimit) {
    WatchWorld w;
    auto& critical = w.siblings.critical;
    ASSERT_TRUE(critical.RegisterCriticalFunc(&w.k, RewriteForever, "Test::Forever"));
    const ObjectId other = w.kernel.NewObject("thing");
    ASSERT_TRUE(critical.AddCritical(&w.k, other, "I", "Test::Forever"));
    g_endless = 0;
    w.k.SetInt(other, "I", 0);
    // The handler runs exactly kMaxDepth times, and stopping adds one echo event to the
    // transcript.
    EXPECT_EQ(g_endless, refhost::CriticalManagerSystem::kMaxDepth);
    EXPECT_EQ(w.kernel.GetTranscript().Texts(EventKind::Echo).size(), 1u);
}

// ---- Transcript and call log --------------------------------------------------

TEST(RefhostKernel, TranscriptRecordsKernelEffectsButNotHostWrites) {
    ThingWorld w;
    Kernel& kernel = w.kernel;
    // HostSet leaves no transcript event, so the expected lines start with the echo.
    kernel.HostSet(w.obj, "I", Value::Int(3));  // the host's own write
    w.k.Echo("hello \"you\"\n");
    // The expected trace line holds different bytes from the input, so the narrow text is
    // re-encoded before it is written as JSON.
    w.k.Trace("\xC4\xE3\xBA\xC3");  // GBK for the two characters "ni hao"
    w.k.SetFloat(w.obj, "F", 2.0f);
    w.k.SetFloat(w.obj, "F", 0.1f);
    w.k.SetWideStr(w.obj, "W", u"\u00e9t\u00e9");
    CVarList args;
    args.AddInt(175);
    args.AddFloat(1.5f);
    // The id's first field is 0xFFFFFFFF. The expected arguments show it printed as "-1.2", a
    // signed 32-bit reading.
    args.AddObject(ObjectId{0xFFFFFFFFu, 2});
    args.AddString("x");
    EXPECT_TRUE(w.k.Command(w.obj, w.obj, args));
    // A command to an unknown object returns false but is still recorded. It is the second command
    // line.
    EXPECT_FALSE(w.k.Command(ObjectId{77, 1}, w.obj, args));
    // While the transcript is disabled the echo is dropped, and re-enabling resumes recording.
    kernel.GetTranscript().SetEnabled(false);
    w.k.Echo("not recorded");
    kernel.GetTranscript().SetEnabled(true);

    const std::string id = ObjectToString(w.obj);
    // Floats are printed as 2.0, 0.1 and 1.5. Both command lines share this sender-and-arguments
    // suffix.
    const std::string command = R"(,"sender":")" + id + R"(","args":[175,1.5,"-1.2","x"]})";
    EXPECT_EQ(kernel.GetTranscript().JsonLines(),
              (std::vector<std::string>{
                  R"({"event":"echo","text":"hello \"you\"\n"})",
                  "{\"event\":\"trace\",\"text\":\"\xE4\xBD\xA0\xE5\xA5\xBD\"}",
                  R"({"event":"set","object":")" + id + R"(","property":"F","value":2.0})",
                  R"({"event":"set","object":")" + id + R"(","property":"F","value":0.1})",
                  R"({"event":"set","object":")" + id + "\",\"property\":\"W\",\"value\":\"\xC3\xA9t\xC3\xA9\"}",
                  R"({"event":"command","target":")" + id + "\"" + command,
                  R"({"event":"command","target":"77.1")" + command,
              }));
    // The plain-text form puts the event kind in a fixed-width column before the object, the
    // property and the value.
    EXPECT_EQ(kernel.GetTranscript().Events()[2].ToText(), "  set          " + id + " F = 2.0");
    kernel.GetTranscript().Clear();
    EXPECT_EQ(kernel.GetTranscript().Size(), 0u);
}

TEST(RefhostKernel, CallLogKeepsTheOrderAndTheKeyArguments) {
    ThingWorld w;
    // The call log records IKernel calls in call order, queries included, but not host calls such
    // as HostSet.
    w.kernel.EnableCallLog(true);
    w.k.SetInt(w.obj, "I", 5);
    w.k.IncInt(w.obj, "I", -2);
    w.k.QueryInt(w.obj, "I");
    w.k.AddProperty(w.classIndex, "Extra", VTYPE_FLOAT, true, "desc");
    w.kernel.HostSet(w.obj, "I", Value::Int(1));  // not an IKernel call
    const std::string id = ObjectToString(w.obj);
    EXPECT_EQ(w.kernel.CallLogTexts(),
              (std::vector<std::string>{"SetInt " + id + " I 5", "IncInt " + id + " I -2",
                                        "QueryInt " + id + " I",
                                        "AddProperty " + std::to_string(w.classIndex) +
                                            " Extra 3 1 desc"}));
    // Each kind of argument in its text form; a list adds one text per entry.
    w.kernel.ClearCallLog();
    // A null text is logged as "(null)", bools as 0 or 1, and an empty text as nothing after its
    // space. A wide name is converted, a uint32 is printed unsigned, the null id is printed as
    // "0.0", and list strings are quoted.
    CVarList args;
    args.AddInt(50);
    args.AddString("x");
    w.k.SetFloat(w.obj, "Extra", 2.5f);
    w.k.AddVisibleProperty(w.classIndex, "Seen", VTYPE_INT, nullptr, false, true, false, "");
    w.k.FindPubSpace(u"\u533A");
    w.k.QueryPubRecordInt(4294967295u, "R", 7, 0);
    w.k.Command(w.obj, ObjectId(), args);
    EXPECT_EQ(w.kernel.CallLogTexts(),
              (std::vector<std::string>{"SetFloat " + id + " Extra 2.5",
                                        "AddVisibleProperty " + std::to_string(w.classIndex) +
                                            " Seen 2 (null) 0 1 0 ",
                                        "FindPubSpace \xE5\x8C\xBA",
                                        "QueryPubRecordInt 4294967295 R 7 0",
                                        "Command " + id + " 0.0 50 \"x\""}));
    w.kernel.ClearCallLog();
    // With the log disabled, later calls add nothing.
    w.kernel.EnableCallLog(false);
    w.k.SetInt(w.obj, "I", 5);
    EXPECT_TRUE(w.kernel.CallLog().empty());
}

// ---- Objects, modules, dates, guild names -------------------------------------

TEST(RefhostKernel, CreateObjectMakesAChildOfTheConfiguredClass) {
    g_calls.clear();
    ThingWorld w;
    // The callback is added after w.obj exists, so only objects created from here on are logged.
    w.k.AddClassCallback("thing", "OnCreate", RecordCreate, 3);
    w.kernel.DefineConfig("npc_wolf", "thing");
    // The config name "npc_wolf" resolves to class "thing". The parent becomes the child's parent
    // and the OnCreate sender.
    const ObjectId byConfig = w.k.CreateObject(w.obj, "npc_wolf");
    // A null parent is accepted, and a class name can be used in place of a config name.
    const ObjectId byClass = w.k.CreateObject(ObjectId(), "thing");
    ASSERT_FALSE(byConfig.IsNull());
    ASSERT_FALSE(byClass.IsNull());
    EXPECT_NE(byConfig, byClass);
    EXPECT_EQ(w.kernel.Parent(byConfig), w.obj);
    EXPECT_EQ(w.k.GetPropertyType(byConfig, "W"), VTYPE_WIDESTR);
    // An unknown, empty or null config and an unknown parent all give a null id and fire no
    // callback, so g_calls holds only the two creations.
    EXPECT_TRUE(w.k.CreateObject(w.obj, "unknown").IsNull());
    EXPECT_TRUE(w.k.CreateObject(w.obj, "").IsNull());
    EXPECT_TRUE(w.k.CreateObject(w.obj, nullptr).IsNull());
    EXPECT_TRUE(w.k.CreateObject(ObjectId{88, 1}, "thing").IsNull());
    EXPECT_EQ(g_calls.size(), 2u);
    EXPECT_EQ(g_calls[0], "create " + ObjectToString(byConfig) + " by " + ObjectToString(w.obj));

    EXPECT_TRUE(w.k.Exists(byConfig));
    EXPECT_TRUE(w.kernel.DestroyObject(byConfig));
    EXPECT_FALSE(w.k.Exists(byConfig));
    // Left after destroying byConfig: w.obj and byClass.
    EXPECT_EQ(w.kernel.ObjectCount(), 2u);
}

TEST(RefhostKernel, SiblingsAreFoundByNameAndOneCanBeLeftOut) {
    Kernel kernel("res/");
    SiblingSet siblings(kernel);
    // Each pass registers every sibling but one. The next check requires only that one to be
    // missing, so a later RegisterAll replaces the earlier registration rather than adding to it.
    for (const char* leftOut : SiblingSet::kNames) {
        siblings.RegisterAll(leftOut);
        for (const char* name : SiblingSet::kNames) {
            EXPECT_EQ(kernel.FindLogicModule(name) == nullptr, name == leftOut)
                << name << " with " << leftOut << " left out";
        }
    }
    siblings.RegisterAll();
    // A world config key that was never set reads as "". Set values come back as given.
    EXPECT_STREQ(siblings.gameWorld.GetWorldConfig(&kernel, "ExpMulNpc"), "");
    siblings.gameWorld.SetWorldConfig("ExpMulNpc", "0.5");
    EXPECT_STREQ(siblings.gameWorld.GetWorldConfig(&kernel, "ExpMulNpc"), "0.5");
    // An unset prize multiplier reads as 0. The value set on the sibling is also seen through the
    // module found by name.
    EXPECT_EQ(siblings.multiPrize.GetPrizeMul(&kernel, 5001), 0.0f);
    siblings.multiPrize.SetPrizeMul(5001, 1.0f);
    EXPECT_EQ(static_cast<IMultiPrizeSystem*>(kernel.FindLogicModule("MultiPrizeSystem"))
                  ->GetPrizeMul(&kernel, 5001),
              1.0f);
    const ObjectId player{3, 4};
    // The state defaults to 0 until SetState gives one for the player.
    EXPECT_EQ(siblings.unenthrall.GetUnenthrallState(&kernel, player, 0), 0);
    siblings.unenthrall.SetState(player, 3);
    EXPECT_EQ(siblings.unenthrall.GetUnenthrallState(&kernel, player, 0), 3);
    CVarList args;
    args.AddInt(12);
    // Sending records the message id and adds a sysinfo event with the player, kind, id and
    // arguments.
    siblings.sysInfo.SendSysInfo(&kernel, player, 1, "2005", args);
    EXPECT_EQ(siblings.sysInfo.MessageIds(), std::vector<std::string>{"2005"});
    EXPECT_EQ(kernel.GetTranscript().JsonLines(),
              std::vector<std::string>{
                  R"({"event":"sysinfo","player":"3.4","kind":1,"id":"2005","args":[12]})"});
}

TEST(RefhostKernel, DateNumbersDecodeToTheClockReading) {
    Kernel kernel("res/");
    IKernel& k = kernel;
    // The times include a leap day, the epoch start, 1900 and 2100. Each must decode back to the
    // same fields from the date and time numbers.
    const DateTime cases[] = {
        {1970, 1, 1, 0, 0, 0},     {2012, 2, 29, 23, 59, 59}, {2012, 3, 4, 9, 5, 7},
        {1999, 12, 31, 12, 0, 0},  {2038, 1, 19, 3, 14, 8},   {1900, 3, 1, 6, 30, 1},
        {2100, 12, 31, 23, 0, 59},
    };
    for (const DateTime& when : cases) {
        kernel.SetFixedDateTime(when);
        float date = -1, time = -1;
        k.GetNowDateTime(date, time);
        int y, mo, d, h, mi, s;
        k.DecodeDate(date, y, mo, d);
        k.DecodeTime(time, h, mi, s);
        EXPECT_EQ(std::vector<int>({y, mo, d, h, mi, s}),
                  std::vector<int>({when.year, when.month, when.day, when.hour, when.minute,
                                    when.second}))
            << when.year << "-" << when.month << "-" << when.day;
    }
    int y = 1, mo = 1, d = 1, h = 1, mi = 1, s = 1;
    // A NaN date and an infinite time decode to all zeros, overwriting the 1s the variables
    // started with.
    k.DecodeDate(NAN, y, mo, d);
    k.DecodeTime(INFINITY, h, mi, s);
    EXPECT_EQ(std::vector<int>({y, mo, d, h, mi, s}), std::vector<int>(6, 0));
    kernel.UseSystemClock();
    float date = 0, time = -1;
    k.GetNowDateTime(date, time);
    EXPECT_GT(date, 19000.0f);  // after 2022
    // The time number is a day fraction in [0, 1).
    EXPECT_GE(time, 0.0f);
    EXPECT_LT(time, 1.0f);
}

TEST(RefhostKernel, GuildNamesMustBeShortPrintableAndNonEmpty) {
    Kernel kernel("res/");
    const std::u16string longest(32, u'x');
    const std::u16string tooLong(33, u'x');
    // A name may have up to 32 UTF-16 units: 32 passes and 33 fails. Empty, null and control
    // characters are refused, including tab, BEL and the C1 code U+0085. Printable non-ASCII text
    // is accepted.
    const struct {
        const char16_t* name;
        bool accepted;
    } cases[] = {
        {u"Azure Wolves", true}, {u"\u84dd\u72fc", true}, {longest.c_str(), true},
        {tooLong.c_str(), false}, {u"", false}, {nullptr, false},
        {u"tab\there", false}, {u"bell\u0007", false}, {u"c1\u0085", false},
    };
    for (const auto& c : cases) {
        // The null case is printed as "(null)", because Utf16ToUtf8 is called only on non-null
        // names.
        EXPECT_EQ(kernel.CheckGuildName(c.name), c.accepted)
            << (c.name == nullptr ? "(null)" : refhost::Utf16ToUtf8(c.name));
    }
}

}  // namespace
