// The class schema loader, driven through the reference kernel: the order of
// its kernel calls, the choice of operation by flags, skipped records, and
// the byte-exact reports of what the kernel refuses.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Utility/KernelWrapper.h"
#include "refhost/lib/Kernel.h"
#include "tests/support/TempDir.h"

namespace {

using refhost::EventKind;

constexpr const char* kSchema = "Struct/Test.xml";

// A kernel over a fresh resource directory with one class, "thing".
struct SchemaWorld {
    // Declared before kernel and classIndex so it is built first. The kernel's constructor reads
    // dir.Path(), and CreateClass needs the built kernel, so reordering these members would use an
    // unbuilt object.
    testsupport::TempDir dir;
    refhost::Kernel kernel{dir.Path()};
    int classIndex = kernel.CreateClass("thing");

    // Writes the schema at the path the loader is handed and turns the call log on. Then it runs
    // the loader and returns what the loader answered.
    bool Load(const std::string& xml) {
        dir.Write(kSchema, xml);
        kernel.EnableCallLog(true);
        return OnCreateClassFromXml(&kernel, classIndex, kSchema);
    }
    const refhost::ClassInfo& Class() { return *kernel.GetClass(classIndex); }
    // The kernel calls made, without the report lines.
    std::vector<std::string> Ops() {
        std::vector<std::string> ops;
        for (const auto& call : kernel.CallLog())
            if (call.op != "Trace" && call.op != "Echo") ops.push_back(call.op);
        return ops;
    }
    // Every Trace and Echo line, prefixed with its kind.
    std::vector<std::string> Reports() {
        std::vector<std::string> lines;
        for (const auto& event : kernel.GetTranscript().Events()) {
            if (event.kind == EventKind::Trace) lines.push_back("T " + event.text);
            if (event.kind == EventKind::Echo) lines.push_back("E " + event.text);
        }
        return lines;
    }
};

// Wraps the two fragments in an Object with BaseProperties first and RecordProperties second. Test
// 224 builds its own text to check the reverse order.
std::string Schema(const std::string& properties, const std::string& records = "") {
    return "<?xml version=\"1.0\"?>\n<Object>\n<BaseProperties>" + properties +
           "</BaseProperties>\n<RecordProperties>" + records + "</RecordProperties>\n</Object>\n";
}

// The Chinese words, as GBK bytes: "failed", "adding the table failed",
// "setting the table's column type failed", "setting the table's
// visibility failed".
const std::string kFailed = "OnCreateClassFromXml\xca\xa7\xb0\xdc: ";
const std::string kAddTable = "\xcc\xed\xbc\xd3\xb1\xed\xca\xa7\xb0\xdc";
const std::string kColType = "\xc9\xe8\xd6\xc3\xb1\xed\xb5\xc4\xc1\xd0\xc0\xe0\xd0\xcd\xca\xa7\xb0\xdc";
const std::string kVisible = "\xc9\xe8\xd6\xc3\xb1\xed\xb5\xc4\xbf\xc9\xbc\xfb\xca\xa7\xb0\xdc";

// The four lines of one refused declaration.
std::vector<std::string> FourLines(const std::string& message, int line) {
    // Every expected location names the same file and differs only in the number, which is fixed
    // for each kind of refusal. Properties carry 185, adding a table 201, a column type 212, and
    // visibility 220.
    const std::string location = "..\\Utility\\KernelWrapper (" + std::to_string(line) + ")";
    // The message and its location are traced first and then echoed, in that same order.
    return {"T " + message, "T " + location, "E " + message, "E " + location};
}

std::vector<std::string> Join(std::vector<std::vector<std::string>> parts) {
    std::vector<std::string> out;
    for (auto& part : parts) out.insert(out.end(), part.begin(), part.end());
    return out;
}

TEST(KernelWrapper, DeclaresPropertiesBeforeRecordsInDocumentOrder) {
    SchemaWorld world;
    ASSERT_GE(world.classIndex, 1);
    // Records first in the file: properties are still declared first.
    const std::string xml =
        "<Object><RecordProperties><Record Id=\"R\" Cols=\"2\" MaxRows=\"10\" Visible=\"1\">"
        "<Column Type=\"int\"/><Column Type=\"wstring\"/></Record></RecordProperties>"
        "<BaseProperties><Property Id=\"P1\" Type=\"int\"/><Property Id=\"P2\" Type=\"float\"/>"
        "</BaseProperties></Object>";
    EXPECT_TRUE(world.Load(xml));
    // GetResourcePath always comes first. Every property is declared before any record, and each
    // record's column types and visibility follow its own AddRecord.
    EXPECT_EQ(world.Ops(), (std::vector<std::string>{"GetResourcePath", "AddProperty", "AddProperty",
                                                     "AddRecord", "SetRecordColType",
                                                     "SetRecordColType", "SetRecordVisible"}));
    const refhost::ClassInfo& info = world.Class();
    ASSERT_EQ(info.properties.size(), 2u);
    EXPECT_EQ(info.properties[0].name, "P1");
    EXPECT_EQ(info.properties[1].type, VTYPE_FLOAT);
    const refhost::RecordDecl* record = info.FindRecord("R");
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->colTypes, (std::vector<int>{VTYPE_INT, VTYPE_WIDESTR}));
    EXPECT_TRUE(record->visible);
    // A visible record is shown under its own Id. Visible properties in the next test get an empty
    // visible name instead.
    EXPECT_EQ(record->visibleName, "R");
    EXPECT_TRUE(world.Reports().empty());
}

struct PropertyCase {
    const char* attributes;
    const char* op;
    bool save;
    int saveMode;
    bool isPublic;
    bool isPrivate;
};

TEST(KernelWrapper, PropertyFlagsChooseTheKernelOperation) {
    // With Save, Col gives mode 2 even when Xml is also set, and Xml alone gives mode 3. Without
    // Save, Col and Xml change nothing. Public or Private switches to the Visible variants. A flag
    // is set only by "true" in any case or by "1", so "yes" leaves Public off.
    const PropertyCase cases[] = {
        {"", "AddProperty", false, 0, false, false},
        {"Save=\"TRUE\"", "AddProperty", true, 0, false, false},
        {"Save=\"true\" Col=\"true\" Xml=\"true\"", "AddPropertyWithSaveMode", true, 2, false, false},
        {"Save=\"1\" Xml=\"1\"", "AddPropertyWithSaveMode", true, 3, false, false},
        {"Col=\"true\" Xml=\"true\"", "AddProperty", false, 0, false, false},
        {"Public=\"TRUE\"", "AddVisibleProperty", false, 0, true, false},
        {"Public=\"yes\"", "AddProperty", false, 0, false, false},
        {"Private=\"1\" Save=\"true\"", "AddVisibleProperty", true, 0, false, true},
        {"Private=\"1\" Save=\"1\" Col=\"1\"", "AddVisiblePropertyWithSaveMode", true, 2, false, true},
        {"Public=\"true\" Save=\"true\" Xml=\"true\"", "AddVisiblePropertyWithSaveMode", true, 3,
         true, false},
        {"Public=\"true\" Col=\"true\"", "AddVisibleProperty", false, 0, true, false},
    };
    for (const PropertyCase& c : cases) {
        SCOPED_TRACE(c.attributes);
        // A fresh world for each case, so the log holds one load only.
        SchemaWorld world;
        ASSERT_TRUE(world.Load(Schema(std::string("<Property Id=\"P\" Type=\"int\" ") + c.attributes +
                                      " Description=\"the p\"/>")));
        EXPECT_EQ(world.Ops(), (std::vector<std::string>{"GetResourcePath", c.op}));
        const refhost::PropertyDecl* decl = world.Class().FindProperty("P");
        ASSERT_NE(decl, nullptr);
        EXPECT_EQ(decl->save, c.save);
        EXPECT_EQ(decl->saveMode, c.saveMode);
        EXPECT_EQ(decl->isPublic, c.isPublic);
        EXPECT_EQ(decl->isPrivate, c.isPrivate);
        EXPECT_EQ(decl->description, "the p");
        // The visible name is checked only for declarations the kernel marks visible.
        if (decl->visible) {
            EXPECT_EQ(decl->visibleName, "");
        }
    }
}

// A record needs numeric Cols and a MaxRows. Letters and NoRows make no kernel call at all.
TEST(KernelWrapper, RecordsWithoutNumbersAreSkippedAndColumnsCountFromZero) {
    SchemaWorld world;
    const std::string records =
        "<Record Id=\"Letters\" Cols=\"abc\" MaxRows=\"5\"><Column Type=\"int\"/></Record>"
        "<Record Id=\"NoRows\" Cols=\"2\"><Column Type=\"int\"/></Record>"
        "<Record Id=\"Saved\" Cols=\"1\" MaxRows=\"5\" Save=\"true\" Col=\"true\" Xml=\"true\">"
        "<Column Type=\"int\"/><Column Type=\"float\"/><Column Type=\"string\"/></Record>"
        "<Record Id=\"Plain\" Cols=\"2\" MaxRows=\"7\" Save=\"1\" Xml=\"1\">"
        "<Column Type=\"object\"/><Column/></Record>";
    // Only "Saved", with Save and Col both set, takes the save-mode call. "Plain", with Save and
    // Xml, takes the plain AddRecord.
    ASSERT_TRUE(world.Load(Schema("", records)));
    EXPECT_EQ(world.Ops(),
              (std::vector<std::string>{"GetResourcePath", "AddRecordWithSaveMode",
                                        "SetRecordColType", "SetRecordColType", "SetRecordColType",
                                        "AddRecord", "SetRecordColType", "SetRecordColType"}));
    // name:column:type; a column without "Type" passes type 0 on unchanged.
    std::vector<std::string> columns;
    // Arguments 1 to 3 of each column call are the record name, the column index counted from 0,
    // and the type number. Here int is 2, float 3, string 4 and object 6.
    for (const auto& call : world.kernel.CallLog()) {
        if (call.op == "SetRecordColType")
            columns.push_back(call.args.at(1) + ":" + call.args.at(2) + ":" + call.args.at(3));
    }
    // Every Column element is sent, even past the record's Cols. Saved declares one column but
    // sends three.
    EXPECT_EQ(columns, (std::vector<std::string>{"Saved:0:2", "Saved:1:3", "Saved:2:4", "Plain:0:6",
                                                 "Plain:1:0"}));
    const refhost::RecordDecl* saved = world.Class().FindRecord("Saved");
    ASSERT_NE(saved, nullptr);
    EXPECT_EQ(saved->saveMode, 2);
    const refhost::RecordDecl* plain = world.Class().FindRecord("Plain");
    ASSERT_NE(plain, nullptr);
    EXPECT_TRUE(plain->save);
    EXPECT_EQ(plain->saveMode, 0) << "records have no Xml save mode";
    EXPECT_EQ(plain->maxRows, 7);
    EXPECT_EQ(world.Class().FindRecord("Letters"), nullptr);
    // The kernel judges each index against "Cols" (Saved has one column), and
    // the reference kernel holds no values of type 0.
    EXPECT_EQ(world.Reports(),
              Join({FourLines(kFailed + kColType + ":[Saved] [1] Struct/Test.xml", 212),
                    FourLines(kFailed + kColType + ":[Saved] [2] Struct/Test.xml", 212),
                    FourLines(kFailed + kColType + ":[Plain] [1] Struct/Test.xml", 212)}));
}

// The P2 refusal hits only its AddProperty. R's refusal of everything produces one report for the
// table, one per column and one for visibility. The loader goes on past each one, and Load still
// answers true.
TEST(KernelWrapper, EachRefusalIsReportedInFourLinesAndTheWalkGoesOn) {
    SchemaWorld world;
    world.kernel.RefuseDeclaration("P2", refhost::kRefuseProperty);
    world.kernel.RefuseDeclaration("R", refhost::kRefuseAll);
    const std::string properties =
        "<Property Id=\"P1\" Type=\"int\"/><Property Id=\"P2\" Type=\"int\"/>"
        "<Property Id=\"P3\" Type=\"int\"/>";
    const std::string records =
        "<Record Id=\"R\" Cols=\"2\" MaxRows=\"4\" Visible=\"true\">"
        "<Column Type=\"int\"/><Column Type=\"int\"/></Record>"
        "<Record Id=\"S\" Cols=\"1\" MaxRows=\"4\"><Column Type=\"int\"/></Record>";
    EXPECT_TRUE(world.Load(Schema(properties, records)));

    EXPECT_EQ(world.Reports(),
              Join({FourLines(kFailed + "xml=Struct/Test.xml, id=P2", 185),
                    FourLines(kFailed + kAddTable + ":[R] Struct/Test.xml", 201),
                    FourLines(kFailed + kColType + ":[R] [0] Struct/Test.xml", 212),
                    FourLines(kFailed + kColType + ":[R] [1] Struct/Test.xml", 212),
                    FourLines(kFailed + kVisible + ":[R] Struct/Test.xml", 220)}));
    EXPECT_NE(world.Class().FindProperty("P1"), nullptr);
    EXPECT_NE(world.Class().FindProperty("P3"), nullptr);
    EXPECT_NE(world.Class().FindRecord("S"), nullptr);
}

// Nothing can name a declaration without "Id": it is not declared, and is
// reported with an empty name.
TEST(KernelWrapper, DeclarationsWithoutIdAreReportedNotDeclared) {
    // The Id-less property is still reported even though it is marked for saving. The Id-less
    // record gets only the table report: no column or visibility call follows, despite its Column
    // and Visible="1".
    SchemaWorld world;
    const std::string records =
        "<Record Cols=\"2\" MaxRows=\"4\" Visible=\"1\"><Column Type=\"int\"/></Record>"
        "<Record Id=\"S\" Cols=\"1\" MaxRows=\"4\"/>";
    EXPECT_TRUE(world.Load(Schema("<Property Type=\"int\" Save=\"1\"/><Property Id=\"P\" Type=\"int\"/>", records)));
    // S has no Column children, so no SetRecordColType follows its AddRecord.
    EXPECT_EQ(world.Ops(), (std::vector<std::string>{"GetResourcePath", "AddProperty", "AddRecord"}));
    EXPECT_EQ(world.Reports(), Join({FourLines(kFailed + "xml=Struct/Test.xml, id=", 185),
                                     FourLines(kFailed + kAddTable + ":[] Struct/Test.xml", 201)}));
    EXPECT_EQ(world.Class().properties.size(), 1u);
    EXPECT_EQ(world.Class().records.size(), 1u);
}

// Only a missing or malformed file makes the loader answer false. A well-formed file with no
// Object node, or with an Object that has no sections, answers true but declares nothing.
TEST(KernelWrapper, UnreadableOrEmptySchemasDeclareNothing) {
    const struct {
        const char* name;
        const char* xml;  // null: no file
        bool loaded;
    } cases[] = {
        {"no file", nullptr, false},
        {"malformed", "<Object><BaseProperties>", false},
        {"no Object node", "<Thing><BaseProperties><Property Id=\"P\"/></BaseProperties></Thing>",
         true},
        {"Object without sections", "<Object><Other/></Object>", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SchemaWorld world;
        // Turned on here because the "no file" case calls the loader directly and never passes
        // through Load.
        world.kernel.EnableCallLog(true);
        const bool loaded = c.xml != nullptr ? world.Load(c.xml)
                                             : OnCreateClassFromXml(&world.kernel, world.classIndex,
                                                                    kSchema);
        EXPECT_EQ(loaded, c.loaded);
        EXPECT_EQ(world.Ops(), std::vector<std::string>{"GetResourcePath"});
        // No case writes any report, since nothing was declared and so nothing was refused.
        EXPECT_EQ(world.kernel.GetTranscript().Size(), 0u);
    }
}

// Type names match whole and ignore case, so a trailing space or a cut-off name gives 0, as does
// null. Booleans accept only "1" and "true" in any case.
TEST(KernelWrapper, TypeAndBooleanTexts) {
    const struct {
        const char* text;
        int type;
    } types[] = {{"int", 2},     {"BYTE", 2},    {"Word", 2},    {"DWORD", 2},     {"float", 3},
                 {"string", 4},  {"WString", 5}, {"object", 6},  {"bool", 1},      {"double", 0},
                 {"", 0},        {nullptr, 0},   {"int ", 0},    {"wstrin", 0}};
    for (const auto& c : types)
        EXPECT_EQ(StrToType(c.text), c.type) << (c.text ? c.text : "(null)");

    const struct {
        const char* text;
        bool value;
    } bools[] = {{"true", true}, {"TRUE", true}, {"True", true}, {"1", true},    {"false", false},
                 {"0", false},   {"yes", false}, {"", false},    {nullptr, false}, {"10", false}};
    for (const auto& c : bools)
        EXPECT_EQ(StrToBool(c.text), c.value) << (c.text ? c.text : "(null)");

    const struct {
        int type;
        const char* text;
    } names[] = {{2, "DWORD"}, {3, "FLOAT"}, {4, "LONGSTR"}, {5, "WIDESTR"},
                 {6, "OBJECT"}, {0, ""},     {1, ""},        {8, ""}};
    for (const auto& c : names) EXPECT_EQ(TypeToStr(c.type), c.text) << c.type;
}

// AddClassRecord takes the save mode only when both save and col are true. Every other mix,
// including col without save, falls back to AddRecord.
TEST(KernelWrapper, AddClassRecordUsesTheSaveModeOnlyForSavedColumnRecords) {
    const struct {
        bool save, col;
        const char* op;
    } cases[] = {{true, true, "AddRecordWithSaveMode"},
                 {true, false, "AddRecord"},
                 {false, true, "AddRecord"},
                 {false, false, "AddRecord"}};
    for (const auto& c : cases) {
        SchemaWorld world;
        world.kernel.EnableCallLog(true);
        EXPECT_TRUE(AddClassRecord(&world.kernel, world.classIndex, "R", 3, 9, c.save, c.col));
        EXPECT_EQ(world.Ops(), std::vector<std::string>{c.op}) << c.save << c.col;
    }
}

}  // namespace
