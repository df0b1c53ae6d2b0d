// Object data from XML against the reference kernel: a chest filled from
// tests/data/objects/chest.xml, with a nested guard object in a property and
// gem objects in record cells.
#include <string>

#include <gtest/gtest.h>
#include <tinyxml.h>

#include "Utility/ObjectXml.h"
#include "Utility/VarList.h"
#include "host/IKernel.h"
#include "refhost/lib/Kernel.h"
#include "support/TestPaths.h"

namespace {

using refhost::Value;

void DeclareRecord(IKernel* kernel, int cls, const char* name, std::initializer_list<int> types) {
    kernel->AddRecord(cls, name, static_cast<int>(types.size()), 10, true);
    int col = 0;
    for (int type : types) kernel->SetRecordColType(cls, name, col++, type);
}

int DeclareChest(IKernel* kernel, const ObjectId&, const ObjectId&, const IVarList& args) {
    const int cls = args.IntVal(0);
    kernel->AddProperty(cls, "Name", VTYPE_STRING, true, "");
    kernel->AddProperty(cls, "Level", VTYPE_INT, true, "");
    kernel->AddProperty(cls, "Weight", VTYPE_FLOAT, true, "");
    kernel->AddProperty(cls, "Title", VTYPE_WIDESTR, true, "");
    kernel->AddProperty(cls, "Note", VTYPE_STRING, true, "");
    kernel->AddProperty(cls, "Guard", VTYPE_OBJECT, true, "");
    DeclareRecord(kernel, cls, "Items", {VTYPE_INT, VTYPE_STRING, VTYPE_OBJECT, VTYPE_FLOAT});
    return 1;
}

int DeclareGuard(IKernel* kernel, const ObjectId&, const ObjectId&, const IVarList& args) {
    const int cls = args.IntVal(0);
    kernel->AddProperty(cls, "Hp", VTYPE_INT, true, "");
    kernel->AddProperty(cls, "Nick", VTYPE_STRING, true, "");
    DeclareRecord(kernel, cls, "Skills", {VTYPE_INT, VTYPE_INT});
    return 1;
}

int DeclareGem(IKernel* kernel, const ObjectId&, const ObjectId&, const IVarList& args) {
    kernel->AddProperty(args.IntVal(0), "Color", VTYPE_STRING, true, "");
    return 1;
}

class ObjectXmlTest : public ::testing::Test {
protected:
    void SetUp() override {
        kernel_.AddClassCallback("chest", "OnCreateClass", DeclareChest, 3);
        kernel_.AddClassCallback("guard", "OnCreateClass", DeclareGuard, 3);
        kernel_.AddClassCallback("gem", "OnCreateClass", DeclareGem, 3);
        ASSERT_GT(kernel_.CreateClass("chest"), 0);
        ASSERT_GT(kernel_.CreateClass("guard"), 0);
        ASSERT_GT(kernel_.CreateClass("gem"), 0);
        kernel_.DefineConfig("GuardConfig", "guard");
        kernel_.DefineConfig("GemConfig", "gem");
        chest_ = kernel_.NewObject("chest");
        ASSERT_TRUE(kernel_.HostSet(chest_, "Note", Value::String("preset")));
        // One row that was there before the load.
        ASSERT_EQ(kernel_.AddRecordRow(chest_, "Items", -1), 0);
        kernel_.SetRecordInt(chest_, "Items", 0, 0, 1);
        kernel_.SetRecordString(chest_, "Items", 0, 1, "old");
    }

    Value Cell(const ObjectId& obj, const char* record, int row, int col) {
        switch (kernel_.GetRecordColType(obj, record, col)) {
            case VTYPE_INT: return Value::Int(kernel_.QueryRecordInt(obj, record, row, col));
            case VTYPE_FLOAT: return Value::Float(kernel_.QueryRecordFloat(obj, record, row, col));
            case VTYPE_STRING: return Value::String(kernel_.QueryRecordString(obj, record, row, col));
            case VTYPE_OBJECT: return Value::Object(kernel_.QueryRecordObject(obj, record, row, col));
            default: return Value();
        }
    }

    refhost::Kernel kernel_{std::string(testpaths::kTestData) + "/"};
    ObjectId chest_;
};

TEST_F(ObjectXmlTest, FillsPropertiesNestedObjectsAndAppendsRows) {
    ASSERT_TRUE(LoadObjectFromXml(&kernel_, chest_, "objects\\chest.xml"));

    // Properties; the unknown name and the Property without Id are skipped
    // and the ones after them still written; no "Value" counts as "".
    const struct { const char* name; Value expected; } properties[] = {
        {"Name", Value::String("Oak chest")}, {"Level", Value::Int(12)},
        {"Weight", Value::Float(3.5f)},       {"Title", Value::Wide(u"Old chest")},
        {"Note", Value::String("")},
    };
    for (const auto& p : properties) {
        EXPECT_EQ(kernel_.HostGet(chest_, p.name), p.expected) << p.name;
    }

    // The guard was created under the chest and filled from its element.
    const ObjectId guard = kernel_.QueryObject(chest_, "Guard");
    ASSERT_FALSE(guard.IsNull());
    EXPECT_EQ(kernel_.Parent(guard), chest_);
    EXPECT_EQ(kernel_.QueryInt(guard, "Hp"), 80);
    EXPECT_EQ(std::string(kernel_.QueryString(guard, "Nick")), "Bolt");
    ASSERT_EQ(kernel_.GetRecordRows(guard, "Skills"), 1);
    EXPECT_EQ(kernel_.QueryRecordInt(guard, "Skills", 0, 0), 1);
    EXPECT_EQ(kernel_.QueryRecordInt(guard, "Skills", 0, 1), 2);

    // Three rows appended after the existing one, which stays.
    ASSERT_EQ(kernel_.GetRecordRows(chest_, "Items"), 4);
    const ObjectId gem = kernel_.QueryRecordObject(chest_, "Items", 1, 2);
    ASSERT_FALSE(gem.IsNull());
    EXPECT_EQ(kernel_.Parent(gem), chest_);
    EXPECT_EQ(std::string(kernel_.QueryString(gem, "Color")), "red");
    const struct { int row; Value cells[4]; } rows[] = {
        {0, {Value::Int(1), Value::String("old"), Value::Object(ObjectId{}), Value::Float(0.0f)}},
        {1, {Value::Int(7), Value::String("ruby"), Value::Object(gem), Value::Float(0.5f)}},
        // Fewer columns: the rest stay as the kernel made them.
        {2, {Value::Int(8), Value::String(""), Value::Object(ObjectId{}), Value::Float(0.0f)}},
        // No "Value": ""; an unknown configuration: the zero id.
        {3, {Value::Int(9), Value::String(""), Value::Object(ObjectId{}), Value::Float(0.0f)}},
    };
    for (const auto& r : rows) {
        for (int col = 0; col < 4; ++col) {
            EXPECT_EQ(Cell(chest_, "Items", r.row, col), r.cells[col]) << "row " << r.row << " col " << col;
        }
    }
    // chest, guard, gem: the unknown configuration made nothing.
    EXPECT_EQ(kernel_.ObjectCount(), 3u);
}

TEST_F(ObjectXmlTest, NestedObjectIsFilledBeforeItIsStored) {
    kernel_.EnableCallLog(true);
    ASSERT_TRUE(LoadObjectFromXml(&kernel_, chest_, "objects/chest.xml"));
    int hpWritten = -1, guardStored = -1, index = 0;
    for (const auto& call : kernel_.CallLog()) {
        if (call.op == "SetInt" && call.args.size() > 1 && call.args[1] == "Hp") hpWritten = index;
        if (call.op == "SetObject" && call.args.size() > 1 && call.args[1] == "Guard") guardStored = index;
        ++index;
    }
    ASSERT_GE(hpWritten, 0);
    ASSERT_GE(guardStored, 0);
    EXPECT_LT(hpWritten, guardStored);
}

TEST_F(ObjectXmlTest, UnreadableFilesWriteNothing) {
    const struct { const char* path; bool result; } cases[] = {
        {"objects\\missing.xml", false},
        {"objects\\broken.xml", false},
        {"objects\\no_object.xml", true},  // parsed, but no Object element
        {"objects\\deep.xml", false},      // nested past the depth limit: refused unread
    };
    for (const auto& c : cases) {
        kernel_.GetTranscript().Clear();
        EXPECT_EQ(LoadObjectFromXml(&kernel_, chest_, c.path), c.result) << (c.path ? c.path : "(null)");
        EXPECT_EQ(kernel_.GetTranscript().Size(), 0u) << (c.path ? c.path : "(null)");
        EXPECT_EQ(std::string(kernel_.QueryString(chest_, "Note")), "preset");
        EXPECT_EQ(kernel_.GetRecordRows(chest_, "Items"), 1);
    }
    EXPECT_TRUE(LoadObjectFromXmlElement(&kernel_, chest_, nullptr));
}

// A data block built in memory can nest without the file's depth limit: the
// loader fills nested objects only down to its own limit, so its recursion
// stays bounded, and still creates and stores the deeper object.
TEST_F(ObjectXmlTest, NestedObjectsAreFilledDownToTheNestingLimit) {
    kernel_.DefineConfig("ChestConfig", "chest");
    TiXmlElement root("Object");
    TiXmlElement* block = &root;
    for (int level = 0; level < kMaxObjectXmlNesting + 20; ++level) {
        TiXmlElement* properties = block->LinkEndChild(new TiXmlElement("BaseProperties"))->ToElement();
        TiXmlElement* guard = properties->LinkEndChild(new TiXmlElement("Property"))->ToElement();
        guard->SetAttribute("Id", "Guard");
        guard->SetAttribute("Value", "ChestConfig");
        block = guard;
    }
    EXPECT_TRUE(LoadObjectFromXmlElement(&kernel_, chest_, &root));
    int linked = 0;
    for (ObjectId obj = kernel_.QueryObject(chest_, "Guard"); !obj.IsNull();
         obj = kernel_.QueryObject(obj, "Guard"))
        ++linked;
    EXPECT_EQ(linked, kMaxObjectXmlNesting + 1);  // the last one created, but left empty
}

}  // namespace
