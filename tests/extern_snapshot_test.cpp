// Object snapshots in variant lists against the reference kernel: the exact
// layout (flags, object values, record positions, 0-row records), round
// trips, the Echo reports, and damaged or hostile lists.
#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Utility/Extern.h"
#include "Utility/VarList.h"
#include "host/IKernel.h"
#include "refhost/lib/Kernel.h"

namespace {

using refhost::EventKind;
using refhost::Value;

// Used as an entry count in damaged lists. Loading must stop at the list's end rather than loop
// anywhere near 2^31 - 1 times.
constexpr int32_t kMaxCount = std::numeric_limits<int32_t>::max();

void DeclareRecord(IKernel* kernel, int cls, const char* name, bool save,
                   std::initializer_list<int> types) {
    // The column count comes from the number of types given. Each column is typed in that order,
    // starting at 0.
    kernel->AddRecord(cls, name, static_cast<int>(types.size()), 100, save);
    int col = 0;
    for (int type : types) kernel->SetRecordColType(cls, name, col++, type);
}

// Saved properties and records, one of each that is not saved, and a type
// (int64) that snapshots keep only as a place holder.
int DeclareHero(IKernel* kernel, const ObjectId&, const ObjectId&, const IVarList& args) {
    // The class id arrives as the first argument of the OnCreateClass callback. Properties and
    // records are declared on it in this order, which is also the order snapshots list them in.
    const int cls = args.IntVal(0);
    kernel->AddProperty(cls, "Level", VTYPE_INT, true, "");
    kernel->AddProperty(cls, "Exp", VTYPE_FLOAT, true, "");
    kernel->AddProperty(cls, "Pet", VTYPE_OBJECT, true, "");
    kernel->AddProperty(cls, "Name", VTYPE_STRING, true, "");
    kernel->AddProperty(cls, "Temp", VTYPE_INT, false, "");
    kernel->AddProperty(cls, "Title", VTYPE_WIDESTR, true, "");
    kernel->AddProperty(cls, "Big", VTYPE_INT64, true, "");
    DeclareRecord(kernel, cls, "Bag", true, {VTYPE_INT, VTYPE_OBJECT});
    DeclareRecord(kernel, cls, "Marks", true, {VTYPE_FLOAT, VTYPE_WIDESTR});
    DeclareRecord(kernel, cls, "Scratch", false, {VTYPE_INT});
    DeclareRecord(kernel, cls, "Log", true, {VTYPE_STRING});
    return 1;
}

// Has only some of the hero's names.
int DeclareNpc(IKernel* kernel, const ObjectId&, const ObjectId&, const IVarList& args) {
    const int cls = args.IntVal(0);
    kernel->AddProperty(cls, "Level", VTYPE_INT, true, "");
    kernel->AddProperty(cls, "Name", VTYPE_STRING, true, "");
    DeclareRecord(kernel, cls, "Log", true, {VTYPE_STRING});
    return 1;
}

std::string Show(const IVarList& list) {
    std::string text;
    for (uint64_t i = 0; i < list.GetCount(); ++i) {
        const Value value = Value::FromList(list, i);
        // String entries are quoted so that an empty-string placeholder stays visible in failure
        // messages. A space follows every entry.
        text += (value.type == VTYPE_STRING ? "\"" + value.s + "\"" : value.ToText()) + " ";
    }
    return text;
}

void ExpectSameList(const IVarList& actual, const IVarList& expected, const std::string& what) {
    // The ASSERT on the count returns at once, so entries are compared only when both lists have
    // the same length. Both lists are printed in full on each mismatch.
    ASSERT_EQ(actual.GetCount(), expected.GetCount())
        << what << "\n actual:   " << Show(actual) << "\n expected: " << Show(expected);
    for (uint64_t i = 0; i < expected.GetCount(); ++i) {
        EXPECT_EQ(Value::FromList(actual, i), Value::FromList(expected, i))
            << what << " entry " << i << "\n actual:   " << Show(actual)
            << "\n expected: " << Show(expected);
    }
}

class ExternSnapshotTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The callbacks are registered before CreateClass, so creating hero and npc runs them.
        // "empty" gets no callback and so has no properties or records.
        kernel_.AddClassCallback("hero", "OnCreateClass", DeclareHero, 3);
        kernel_.AddClassCallback("npc", "OnCreateClass", DeclareNpc, 3);
        ASSERT_GT(kernel_.CreateClass("hero"), 0);
        ASSERT_GT(kernel_.CreateClass("npc"), 0);
        ASSERT_GT(kernel_.CreateClass("empty"), 0);
        // pet_ is created before the hero, because NewHero stores it in Pet, Owner and the Bag
        // cells.
        pet_ = kernel_.NewObject("empty");
        hero_ = NewHero();
    }

    // A hero with every kind of value set (see the expected layout below).
    ObjectId NewHero() {
        const ObjectId hero = kernel_.NewObject("hero");
        kernel_.HostSet(hero, "Level", Value::Int(12));
        kernel_.HostSet(hero, "Exp", Value::Float(0.5f));
        kernel_.HostSet(hero, "Pet", Value::Object(pet_));
        kernel_.HostSet(hero, "Name", Value::String("Ann"));
        kernel_.HostSet(hero, "Temp", Value::Int(3));
        kernel_.HostSet(hero, "Title", Value::Wide(u"\u4e2d"));
        kernel_.HostSet(hero, "Big", Value::Int64(int64_t{1} << 40));
        kernel_.AddData(hero, "Reason", VTYPE_INT);
        kernel_.SetDataInt(hero, "Reason", 4);
        kernel_.AddData(hero, "Owner", VTYPE_OBJECT);  // between the others
        kernel_.SetDataObject(hero, "Owner", pet_);
        kernel_.AddData(hero, "Ratio", VTYPE_FLOAT);
        kernel_.SetDataFloat(hero, "Ratio", 1.5f);
        kernel_.AddData(hero, "Tag", VTYPE_STRING);
        kernel_.SetDataString(hero, "Tag", "t");
        kernel_.AddData(hero, "WTag", VTYPE_WIDESTR);
        kernel_.SetDataWideStr(hero, "WTag", u"w");
        // Bag rows hold 1, 2 and 3 in column 0. Column 1 holds pet_ except in row 1, which holds
        // the null ObjectId.
        const int bagIds[] = {1, 2, 3};
        for (int row = 0; row < 3; ++row) {
            kernel_.AddRecordRow(hero, "Bag", -1);
            kernel_.SetRecordInt(hero, "Bag", row, 0, bagIds[row]);
            kernel_.SetRecordObject(hero, "Bag", row, 1, row == 1 ? ObjectId{} : pet_);
        }
        // Scratch is not saved and holds a row of 99, so snapshots made without the include-all
        // flag must leave it out.
        kernel_.AddRecordRow(hero, "Scratch", -1);
        kernel_.SetRecordInt(hero, "Scratch", 0, 0, 99);
        for (const char* line : {"x", "y"}) {
            const int row = kernel_.AddRecordRow(hero, "Log", -1);
            kernel_.SetRecordString(hero, "Log", row, 0, line);
        }
        // Clearing the transcript keeps the echoes from building the hero out of later checks.
        kernel_.GetTranscript().Clear();
        return hero;
    }

    // Everything the object holds, as a snapshot with objects and all flags.
    CVarList Everything(const ObjectId& obj) {
        CVarList list;
        // With both flags set, objects and unsaved values are included. EXPECT is used instead of
        // ASSERT because the helper returns a value.
        EXPECT_TRUE(SaveObjectToVarList(&kernel_, obj, list, true, true));
        return list;
    }

    std::vector<std::string> Echoes() { return kernel_.GetTranscript().Texts(EventKind::Echo); }

    refhost::Kernel kernel_{""};
    ObjectId pet_, hero_;
};

TEST_F(ExternSnapshotTest, LayoutOfSavedFlagsAndNoObjectValues) {
    CVarList snapshot;
    // Both flags false: only saved values are kept. Object values become "" placeholders in record
    // cells and are left out elsewhere.
    ASSERT_TRUE(SaveObjectToVarList(&kernel_, hero_, snapshot, false, false));

    CVarList expected;
    // Properties: Pet (object) and Temp (not saved) left out; Big kept as "".
    expected.AddInt(5);
    // Pairs of name and value follow in declaration order.
    expected.AddString("Level"), expected.AddInt(12);
    expected.AddString("Exp"), expected.AddFloat(0.5f);
    expected.AddString("Name"), expected.AddString("Ann");
    expected.AddString("Title"), expected.AddWideStr(u"\u4e2d");
    expected.AddString("Big"), expected.AddString("");
    // Data items: Owner (object) left out without shifting the triples.
    expected.AddInt(4);
    // Each data item is a triple of type, name and value. Owner, the second item, is absent, and
    // Ratio follows directly after Reason.
    expected.AddInt(VTYPE_INT), expected.AddString("Reason"), expected.AddInt(4);
    expected.AddInt(VTYPE_FLOAT), expected.AddString("Ratio"), expected.AddFloat(1.5f);
    expected.AddInt(VTYPE_STRING), expected.AddString("Tag"), expected.AddString("t");
    expected.AddInt(VTYPE_WIDESTR), expected.AddString("WTag"), expected.AddWideStr(u"w");
    // Records: Scratch (not saved) left out. Bag, 3 rows of 2 columns,
    // takes 2 + 6 entries with "" in its object cells; Marks, 0 rows, takes
    // its name and the 0; Log follows at once.
    expected.AddInt(3);
    // Cells follow row by row: 1, "", 2, "", 3, "" for the three rows of two columns.
    expected.AddString("Bag"), expected.AddInt(3);
    expected.AddInt(1), expected.AddString(""), expected.AddInt(2), expected.AddString("");
    expected.AddInt(3), expected.AddString("");
    expected.AddString("Marks"), expected.AddInt(0);
    expected.AddString("Log"), expected.AddInt(2), expected.AddString("x"), expected.AddString("y");
    ExpectSameList(snapshot, expected, "saved only, no objects");
}

TEST_F(ExternSnapshotTest, IncludeAllAndObjectsAddTheLeftOutValues) {
    CVarList snapshot;
    // The list is not cleared; the snapshot is appended after "kept", so every index is shifted by
    // one.
    snapshot.AddString("kept");  // appended after what is there
    ASSERT_TRUE(SaveObjectToVarList(&kernel_, hero_, snapshot, true, true));
    // Index trace: count 7 at 1, then seven pairs at 2..15 with Pet at 6. Data count 5 is at 16,
    // and five triples fill 17..31 with Owner at 20. Record count 4 is at 32. Bag is at 33 with 3
    // rows and six cells at 35..40. Marks is at 41, Scratch with its 99 at 43..45, and Log at 46
    // with its count and two lines at 47..49, for 50 entries.
    const struct { uint64_t index; Value value; } probes[] = {
        {0, Value::String("kept")},
        {1, Value::Int(7)},  // every property
        {6, Value::String("Pet")},   {7, Value::Object(pet_)},
        {10, Value::String("Temp")}, {11, Value::Int(3)},
        {16, Value::Int(5)},         // every data item
        {20, Value::Int(VTYPE_OBJECT)}, {21, Value::String("Owner")}, {22, Value::Object(pet_)},
        {32, Value::Int(4)},         // every record
        {33, Value::String("Bag")}, {34, Value::Int(3)},
        {35, Value::Int(1)}, {36, Value::Object(pet_)}, {38, Value::Object(ObjectId{})},
        {41, Value::String("Marks")}, {42, Value::Int(0)},
        {43, Value::String("Scratch")}, {44, Value::Int(1)}, {45, Value::Int(99)},
        {46, Value::String("Log")},
    };
    for (const auto& p : probes) {
        EXPECT_EQ(Value::FromList(snapshot, p.index), p.value) << "entry " << p.index << ": " << Show(snapshot);
    }
    EXPECT_EQ(snapshot.GetCount(), 50u) << Show(snapshot);
}

TEST_F(ExternSnapshotTest, RoundTripRestoresEverythingIntoAFreshObject) {
    CVarList snapshot;
    // Saved with both flags, so Pet, Temp, Owner and Scratch travel too. Loading into a fresh hero
    // must then report nothing.
    ASSERT_TRUE(SaveObjectToVarList(&kernel_, hero_, snapshot, true, true));
    const ObjectId copy = kernel_.NewObject("hero");
    ASSERT_TRUE(LoadObjectFromVarList(&kernel_, copy, snapshot));
    EXPECT_TRUE(Echoes().empty());

    // Big is carried only as a place holder: the copy keeps its own value.
    kernel_.HostSet(hero_, "Big", Value::Int64(0));
    // Both objects are snapshotted with all flags, so any value lost in the round trip shows up as
    // a differing entry.
    ExpectSameList(Everything(copy), Everything(hero_), "copy of everything");
}

TEST_F(ExternSnapshotTest, RoundTripWithoutObjectsKeepsObjectsAndZeroesObjectCells) {
    CVarList snapshot;
    // Objects off and include-all on: Pet and Owner are left out, Bag's object cells become "",
    // and Temp and Scratch are carried.
    ASSERT_TRUE(SaveObjectToVarList(&kernel_, hero_, snapshot, false, true));
    const ObjectId copy = kernel_.NewObject("hero");
    const ObjectId ownPet = kernel_.NewObject("empty");
    kernel_.HostSet(copy, "Pet", Value::Object(ownPet));
    kernel_.AddRecordRow(copy, "Bag", -1);  // cleared by the load
    ASSERT_TRUE(LoadObjectFromVarList(&kernel_, copy, snapshot));

    // Pet was not in the snapshot, so the copy keeps its own pet, and Owner is never created on
    // the copy.
    EXPECT_EQ(kernel_.QueryObject(copy, "Pet"), ownPet);
    EXPECT_FALSE(kernel_.FindData(copy, "Owner"));
    EXPECT_EQ(kernel_.QueryDataInt(copy, "Reason"), 4);
    // Bag has three rows, not four, because loading clears the record before adding the snapshot's
    // rows. Each "" cell comes back as the null ObjectId.
    ASSERT_EQ(kernel_.GetRecordRows(copy, "Bag"), 3);
    for (int row = 0; row < 3; ++row) {
        EXPECT_EQ(kernel_.QueryRecordInt(copy, "Bag", row, 0), row + 1) << "row " << row;
        EXPECT_EQ(kernel_.QueryRecordObject(copy, "Bag", row, 1), ObjectId{}) << "row " << row;
    }
    EXPECT_EQ(kernel_.GetRecordRows(copy, "Marks"), 0);
    ASSERT_EQ(kernel_.GetRecordRows(copy, "Log"), 2);
    EXPECT_EQ(std::string(kernel_.QueryRecordString(copy, "Log", 1, 0)), "y");
}

TEST_F(ExternSnapshotTest, EmptyObjectGivesThreeZeroCounts) {
    const ObjectId empty = kernel_.NewObject("empty");
    CVarList snapshot;
    ASSERT_TRUE(SaveObjectToVarList(&kernel_, empty, snapshot, true, true));
    CVarList expected;
    // The three zero counts stand for no properties, no data items and no records.
    expected.AddInt(0), expected.AddInt(0), expected.AddInt(0);
    ExpectSameList(snapshot, expected, "empty object");

    const CVarList before = Everything(hero_);
    // Logging starts after the before-snapshot, so only the load's own calls are checked. It makes
    // no Set call of any kind and no ClearRecord, so a record count of 0 touches no record.
    kernel_.EnableCallLog(true);
    ASSERT_TRUE(LoadObjectFromVarList(&kernel_, hero_, snapshot));
    ExpectSameList(Everything(hero_), before, "hero after loading an empty snapshot");
    for (const auto& call : kernel_.CallLog()) {
        EXPECT_EQ(call.op.rfind("Set", 0), std::string::npos) << call.Text();
        EXPECT_NE(call.op, "ClearRecord");
    }
}

TEST_F(ExternSnapshotTest, MissingObjectIsReportedAndNothingIsAppended) {
    // An ObjectId that no object was created with.
    const ObjectId nobody{4242, 7};
    CVarList list;
    list.AddInt(1);
    // Saving a missing object fails without appending anything and without an echo, so the list
    // keeps its single entry.
    EXPECT_FALSE(SaveObjectToVarList(&kernel_, nobody, list, true, true));
    EXPECT_EQ(list.GetCount(), 1u);
    EXPECT_TRUE(Echoes().empty());

    EXPECT_FALSE(LoadObjectFromVarList(&kernel_, nobody, Everything(hero_)));
    // Loading into it gives two echoes, the message and a fixed location text, both compared
    // literally.
    EXPECT_EQ(Echoes(), (std::vector<std::string>{"Object is not exists!", "..\\Utility\\Extern (673)"}));
}

// The npc lacks most of the hero's properties and the record Bag, which
// comes before Log: each missing property is reported and skipped; Bag is
// reported once and no later record is written.
TEST_F(ExternSnapshotTest, MissingNamesAreReportedAndAMissingRecordStopsTheRecords) {
    // The npc's own Log row must survive. Bag comes before Log in the hero's snapshot, and a
    // record that cannot be found ends the reading of records.
    const ObjectId npc = kernel_.NewObject("npc");
    kernel_.AddRecordRow(npc, "Log", -1);
    kernel_.SetRecordString(npc, "Log", 0, 0, "npc line");
    kernel_.GetTranscript().Clear();

    // The load still returns true. Level and Name exist on the npc and take the hero's values;
    // each of the other five properties is reported once by name.
    ASSERT_TRUE(LoadObjectFromVarList(&kernel_, npc, Everything(hero_)));
    const std::vector<std::string> expected = {
        "Property Exp can't be found!",   "..\\Utility\\Extern (691)",
        "Property Pet can't be found!",   "..\\Utility\\Extern (691)",
        "Property Temp can't be found!",  "..\\Utility\\Extern (691)",
        "Property Title can't be found!", "..\\Utility\\Extern (691)",
        "Property Big can't be found!",   "..\\Utility\\Extern (691)",
        "Record Bag can't be found!",     "..\\Utility\\Extern (809)",
    };
    EXPECT_EQ(Echoes(), expected);
    EXPECT_EQ(kernel_.QueryInt(npc, "Level"), 12);
    EXPECT_EQ(std::string(kernel_.QueryString(npc, "Name")), "Ann");
    EXPECT_EQ(kernel_.QueryDataInt(npc, "Reason"), 4);  // data items are created
    // WTag is created with the type given in its triple.
    EXPECT_EQ(kernel_.GetDataType(npc, "WTag"), VTYPE_WIDESTR);
    ASSERT_EQ(kernel_.GetRecordRows(npc, "Log"), 1);
    EXPECT_EQ(std::string(kernel_.QueryRecordString(npc, "Log", 0, 0)), "npc line");
}

// Lists whose counts run past their end, or that end inside an entry group,
// are read up to their end: nothing comes from past the end, and counts of
// 2^31 - 1 do not make long loops.
TEST_F(ExternSnapshotTest, DamagedListsAreReadOnlyUpToTheirEnd) {
    struct Case {
        const char* what;
        // build fills the list under test. expectedChanges applies to a second fresh hero, by
        // hand, what loading that list should change. echoes holds the reports expected, in order.
        std::function<void(CVarList&)> build;
        std::function<void(IKernel*, const ObjectId&)> expectedChanges;
        std::vector<std::string> echoes;
    };
    // A copy of pet_ that the lambdas capture by value, so they do not need this.
    const ObjectId pet = pet_;
    // Some traces: with a property count of kMaxCount, only Level=77 is present, so Level changes
    // and reading stops. With record rows past the end, Bag's cells run out and it is left as it
    // was, not even cleared. With the data count past the end, the "New" triple lacks its value,
    // so no item is made.
    const Case cases[] = {
        {"empty list", [](CVarList&) {}, [](IKernel*, const ObjectId&) {}, {}},
        {"property count past the end",
         [](CVarList& l) { l.AddInt(kMaxCount), l.AddString("Level"), l.AddInt(77); },
         [](IKernel* k, const ObjectId& o) { k->SetInt(o, "Level", 77); }, {}},
        {"property value missing",
         [](CVarList& l) { l.AddInt(1), l.AddString("Level"); },
         [](IKernel*, const ObjectId&) {}, {}},
        {"missing property, then the end",
         [](CVarList& l) { l.AddInt(3), l.AddString("Nope"), l.AddInt(1), l.AddString("Level"); },
         [](IKernel*, const ObjectId&) {},
         {"Property Nope can't be found!", "..\\Utility\\Extern (691)"}},
        {"negative property count counts as 0",
         [](CVarList& l) { l.AddInt(-5), l.AddInt(1), l.AddInt(VTYPE_INT), l.AddString("Reason"), l.AddInt(9), l.AddInt(0); },
         [](IKernel* k, const ObjectId& o) { k->SetDataInt(o, "Reason", 9); }, {}},
        {"data count past the end",
         [](CVarList& l) { l.AddInt(0), l.AddInt(kMaxCount), l.AddInt(VTYPE_INT), l.AddString("Reason"), l.AddInt(8), l.AddInt(VTYPE_INT), l.AddString("New"); },
         [](IKernel* k, const ObjectId& o) { k->SetDataInt(o, "Reason", 8); }, {}},
        {"record rows past the end leave the record as it was",
         [pet](CVarList& l) { l.AddInt(0), l.AddInt(0), l.AddInt(1), l.AddString("Bag"), l.AddInt(kMaxCount), l.AddInt(1), l.AddObject(pet); },
         [](IKernel*, const ObjectId&) {}, {}},
        {"record cells short by one",
         [](CVarList& l) { l.AddInt(0), l.AddInt(0), l.AddInt(1), l.AddString("Log"), l.AddInt(3), l.AddString("a"), l.AddString("b"); },
         [](IKernel*, const ObjectId&) {}, {}},
        {"record name without its row count",
         [](CVarList& l) { l.AddInt(0), l.AddInt(0), l.AddInt(1), l.AddString("Log"); },
         [](IKernel*, const ObjectId&) {}, {}},
        {"record count past the end",
         [](CVarList& l) { l.AddInt(0), l.AddInt(0), l.AddInt(kMaxCount), l.AddString("Log"), l.AddInt(1), l.AddString("z"); },
         [](IKernel* k, const ObjectId& o) {
             // One Log entry, "z", is read before the list ends, so Log is cleared and gets that
             // single row.
             k->ClearRecord(o, "Log");
             k->AddRecordRow(o, "Log", -1);
             k->SetRecordString(o, "Log", 0, 0, "z");
         }, {}},
        {"negative row count counts as 0",
         [pet](CVarList& l) {
             // A row count of -3 counts as 0, so Log is only cleared. Bag then reads one row of 5
             // and pet.
             l.AddInt(0), l.AddInt(0), l.AddInt(2), l.AddString("Log"), l.AddInt(-3);
             l.AddString("Bag"), l.AddInt(1), l.AddInt(5), l.AddObject(pet);
         },
         [pet](IKernel* k, const ObjectId& o) {
             k->ClearRecord(o, "Log");
             k->ClearRecord(o, "Bag");
             k->AddRecordRow(o, "Bag", -1);
             k->SetRecordInt(o, "Bag", 0, 0, 5);
             k->SetRecordObject(o, "Bag", 0, 1, pet);
         }, {}},
        {"a missing record is reported once and ends the records",
         [](CVarList& l) { l.AddInt(0), l.AddInt(0), l.AddInt(3), l.AddString("Nope"), l.AddInt(0), l.AddString("Log"), l.AddInt(1), l.AddString("q"); },
         [](IKernel*, const ObjectId&) {},
         {"Record Nope can't be found!", "..\\Utility\\Extern (809)"}},
    };
    for (const auto& c : cases) {
        // Two identical heroes are made each time: one is loaded from the list and the other is
        // changed by hand. The transcript is cleared after the hand changes so that their echoes
        // do not count.
        const ObjectId hero = NewHero();
        const ObjectId expected = NewHero();
        c.expectedChanges(&kernel_, expected);
        kernel_.GetTranscript().Clear();
        CVarList list;
        c.build(list);
        // Every damaged list still loads with a true result.
        EXPECT_TRUE(LoadObjectFromVarList(&kernel_, hero, list)) << c.what;
        EXPECT_EQ(Echoes(), c.echoes) << c.what;
        // Comparing complete snapshots catches any change the hand-made expectation lacks, such as
        // a record cleared when it should have been left alone.
        ExpectSameList(Everything(hero), Everything(expected), c.what);
    }
}

}  // namespace
