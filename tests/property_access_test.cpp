// Property access by text against the reference kernel: for each property
// type, setting (typed and by text), reading as text, checking against a
// text, comparing two objects and changing by an operator. Every case also
// checks that no other property moved.
#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Utility/PropertyAccess.h"
#include "Utility/TextConvert.h"
#include "host/IKernel.h"
#include "refhost/lib/Kernel.h"

namespace {

using refhost::Value;

// "\xd6\xd0" is U+4E2D in the system's narrow code page (GBK).
const char* const kNarrowZhong = "\xd6\xd0";
// The same character as kNarrowZhong, as UTF-16. The tests use the pair to check that narrow text
// written to a wide property converts to this value, and that wide text written to a narrow
// property converts back.
const char16_t* const kWideZhong = u"\u4e2d";

// The order must match the declaration order in DeclareItem. Values, initial_ and ExpectValues all
// index by this position, so if the order changes, each property is compared against another
// property's value.
const char* const kNames[] = {"I", "F", "S", "W", "O", "L"};

// Registered in SetUp as the "item" class's OnCreateClass callback. The first argument is the new
// class index, and each property is declared on that index. Property L uses a type that the
// accessors do not handle, so every call on it tests the refusal path.
int DeclareItem(IKernel* kernel, const ObjectId&, const ObjectId&, const IVarList& args) {
    const int cls = args.IntVal(0);
    kernel->AddProperty(cls, "I", VTYPE_INT, true, "");
    kernel->AddProperty(cls, "F", VTYPE_FLOAT, true, "");
    kernel->AddProperty(cls, "S", VTYPE_STRING, true, "");
    kernel->AddProperty(cls, "W", VTYPE_WIDESTR, true, "");
    kernel->AddProperty(cls, "O", VTYPE_OBJECT, true, "");
    kernel->AddProperty(cls, "L", VTYPE_INT64, true, "");  // a type no accessor handles
    return 1;
}

class PropertyAccessTest : public ::testing::Test {
protected:
    // The callback must be registered before CreateClass("item"), or the item class would get no
    // properties. "bare" declares none, so bare_ is the object that lacks every property.
    void SetUp() override {
        kernel_.AddClassCallback("item", "OnCreateClass", DeclareItem, 3);
        ASSERT_GT(kernel_.CreateClass("item"), 0);
        ASSERT_GT(kernel_.CreateClass("bare"), 0);
        bare_ = kernel_.NewObject("bare");
        // target_ must exist before NewItem runs, because each item's O property refers to it.
        target_ = kernel_.NewObject("bare");
        // item_ and other_ start with identical values, so comparisons between them on an
        // unchanged property hold as equality.
        item_ = NewItem();
        other_ = NewItem();
    }

    // An item holding I=5, F=2.5, S="ab", W=u"ab", O=target_, L=9.
    ObjectId NewItem() {
        // Uses EXPECT rather than ASSERT because gtest's ASSERT macros can only be used in
        // functions that return void.
        const ObjectId obj = kernel_.NewObject("item");
        EXPECT_TRUE(kernel_.HostSet(obj, "I", Value::Int(5)));
        EXPECT_TRUE(kernel_.HostSet(obj, "F", Value::Float(2.5f)));
        EXPECT_TRUE(kernel_.HostSet(obj, "S", Value::String("ab")));
        EXPECT_TRUE(kernel_.HostSet(obj, "W", Value::Wide(u"ab")));
        EXPECT_TRUE(kernel_.HostSet(obj, "O", Value::Object(target_)));
        EXPECT_TRUE(kernel_.HostSet(obj, "L", Value::Int64(9)));
        return obj;
    }

    // Reads the six properties in kNames order through HostGet, so the snapshot does not depend on
    // the accessors under test.
    std::vector<Value> Values(const ObjectId& obj) const {
        std::vector<Value> values;
        for (const char* name : kNames) values.push_back(kernel_.HostGet(obj, name));
        return values;
    }

    // The item's values equal the initial ones except `name`, which holds
    // `changed` (pass None for "nothing changed").
    void ExpectValues(const std::string& what, const char* name, const Value& changed) {
        // If initial_ was never filled, expected is empty and nothing is checked. Tests that check
        // values must first set initial_ from Values(item_).
        std::vector<Value> expected = initial_;
        for (size_t i = 0; i < expected.size(); ++i) {
            // A name of "" or "Nope" matches no entry, so those cases expect every property to
            // hold its initial value.
            if (changed.type != VTYPE_NONE && name == std::string(kNames[i])) expected[i] = changed;
        }
        const std::vector<Value> actual = Values(item_);
        for (size_t i = 0; i < expected.size(); ++i) {
            EXPECT_EQ(actual[i], expected[i]) << what << ": property " << kNames[i] << " holds "
                                              << actual[i].ToText() << ", expected "
                                              << expected[i].ToText();
        }
    }

    // Writes every initial value back through HostSet, so each case starts from I=5, F=2.5 and so
    // on, whatever the previous case wrote. The HostSet results are not checked.
    void Reset() {
        const std::vector<Value> values = initial_;
        for (size_t i = 0; i < values.size(); ++i) kernel_.HostSet(item_, kNames[i], values[i]);
    }

    refhost::Kernel kernel_{""};
    ObjectId item_, other_, bare_, target_;
    std::vector<Value> initial_;
};

// One row of the setter table: the accessor call, the property it should change, the expected
// return value, and the value that property should then hold.
struct WriteCase {
    std::string what;
    std::function<bool(IKernel*, const ObjectId&)> call;
    const char* name;
    bool result;
    Value after;  // None: nothing changed
};

TEST_F(PropertyAccessTest, SettersWriteByThePropertysType) {
    initial_ = Values(item_);
    // Copied into the lambdas by value, because the table's closures must outlive nothing but this
    // test.
    const ObjectId someone = bare_;
    // Text is read as a leading number: "12abc" gives 12, "abc" and a null text give 0, and
    // u"-42x" gives -42. An int written to F is converted (7 becomes 7.0). SetPropertyInt still
    // returns true when the property exists but is not an int or float, while float and object
    // setters return false on a type mismatch. O and L refuse any text.
    const WriteCase cases[] = {
        {"SetPropertyInt I 7", [](IKernel* k, const ObjectId& o) { return SetPropertyInt(k, o, "I", 7); }, "I", true, Value::Int(7)},
        {"SetPropertyInt F 7", [](IKernel* k, const ObjectId& o) { return SetPropertyInt(k, o, "F", 7); }, "F", true, Value::Float(7.0f)},
        // Found but not writable from an int: still true.
        {"SetPropertyInt S 7", [](IKernel* k, const ObjectId& o) { return SetPropertyInt(k, o, "S", 7); }, "S", true, Value()},
        {"SetPropertyInt W 7", [](IKernel* k, const ObjectId& o) { return SetPropertyInt(k, o, "W", 7); }, "W", true, Value()},
        {"SetPropertyInt O 7", [](IKernel* k, const ObjectId& o) { return SetPropertyInt(k, o, "O", 7); }, "O", true, Value()},
        {"SetPropertyInt L 7", [](IKernel* k, const ObjectId& o) { return SetPropertyInt(k, o, "L", 7); }, "L", true, Value()},
        {"SetPropertyInt missing", [](IKernel* k, const ObjectId& o) { return SetPropertyInt(k, o, "Nope", 7); }, "", false, Value()},
        {"SetPropertyFloat F", [](IKernel* k, const ObjectId& o) { return SetPropertyFloat(k, o, "F", -1.25f); }, "F", true, Value::Float(-1.25f)},
        {"SetPropertyFloat I", [](IKernel* k, const ObjectId& o) { return SetPropertyFloat(k, o, "I", 1.0f); }, "I", false, Value()},
        {"SetPropertyFloat S", [](IKernel* k, const ObjectId& o) { return SetPropertyFloat(k, o, "S", 1.0f); }, "S", false, Value()},
        {"SetPropertyObject O", [someone](IKernel* k, const ObjectId& o) { return SetPropertyObject(k, o, "O", someone); }, "O", true, Value::Object(someone)},
        {"SetPropertyObject I", [someone](IKernel* k, const ObjectId& o) { return SetPropertyObject(k, o, "I", someone); }, "I", false, Value()},
        {"SetPropertyObject missing", [someone](IKernel* k, const ObjectId& o) { return SetPropertyObject(k, o, "Nope", someone); }, "", false, Value()},
        {"ByText I 12abc", [](IKernel* k, const ObjectId& o) { return SetPropertyByText(k, o, "I", "12abc"); }, "I", true, Value::Int(12)},
        {"ByText I abc", [](IKernel* k, const ObjectId& o) { return SetPropertyByText(k, o, "I", "abc"); }, "I", true, Value::Int(0)},
        {"ByText I null", [](IKernel* k, const ObjectId& o) { return SetPropertyByText(k, o, "I", nullptr); }, "I", true, Value::Int(0)},
        {"ByText F 1.5e1", [](IKernel* k, const ObjectId& o) { return SetPropertyByText(k, o, "F", "1.5e1"); }, "F", true, Value::Float(15.0f)},
        {"ByText S", [](IKernel* k, const ObjectId& o) { return SetPropertyByText(k, o, "S", "x y"); }, "S", true, Value::String("x y")},
        {"ByText W", [](IKernel* k, const ObjectId& o) { return SetPropertyByText(k, o, "W", kNarrowZhong); }, "W", true, Value::Wide(kWideZhong)},
        {"ByText O", [](IKernel* k, const ObjectId& o) { return SetPropertyByText(k, o, "O", "1.1"); }, "O", false, Value()},
        {"ByText L", [](IKernel* k, const ObjectId& o) { return SetPropertyByText(k, o, "L", "3"); }, "L", false, Value()},
        {"ByText missing", [](IKernel* k, const ObjectId& o) { return SetPropertyByText(k, o, "Nope", "3"); }, "", false, Value()},
        {"ByText null name", [](IKernel* k, const ObjectId& o) { return SetPropertyByText(k, o, nullptr, "3"); }, "", false, Value()},
        {"ByWideText I", [](IKernel* k, const ObjectId& o) { return SetPropertyByWideText(k, o, "I", u"-42x"); }, "I", true, Value::Int(-42)},
        {"ByWideText F", [](IKernel* k, const ObjectId& o) { return SetPropertyByWideText(k, o, "F", u"0.5"); }, "F", true, Value::Float(0.5f)},
        {"ByWideText S", [](IKernel* k, const ObjectId& o) { return SetPropertyByWideText(k, o, "S", kWideZhong); }, "S", true, Value::String(kNarrowZhong)},
        {"ByWideText W", [](IKernel* k, const ObjectId& o) { return SetPropertyByWideText(k, o, "W", u"\u4e2dz"); }, "W", true, Value::Wide(u"\u4e2dz")},
        {"ByWideText O", [](IKernel* k, const ObjectId& o) { return SetPropertyByWideText(k, o, "O", u"1.1"); }, "O", false, Value()},
        {"ByWideText L", [](IKernel* k, const ObjectId& o) { return SetPropertyByWideText(k, o, "L", u"3"); }, "L", false, Value()},
    };
    // Reset comes before each call. It also checks the other five properties, so a setter that
    // writes the wrong property fails the case.
    for (const auto& c : cases) {
        Reset();
        EXPECT_EQ(c.call(&kernel_, item_), c.result) << c.what;
        ExpectValues(c.what, c.name, c.after);
    }
    // A null kernel and an object id the kernel does not know both return false. Neither checks
    // values, because initial_ is unaffected.
    EXPECT_FALSE(SetPropertyInt(nullptr, item_, "I", 1));
    EXPECT_FALSE(SetPropertyInt(&kernel_, ObjectId{999, 999}, "I", 1));
}

TEST_F(PropertyAccessTest, GetPropertyAsTextByType) {
    // A non-ASCII wide value tests the wide-to-narrow conversion, and a negative int tests that
    // the sign is printed.
    kernel_.HostSet(item_, "W", Value::Wide(u"a\u4e2d"));
    kernel_.HostSet(item_, "I", Value::Int(-12));
    // Floats print with six decimals (2.5 becomes "2.500000"). Object, int64 and unknown
    // properties all give an empty text.
    const struct { const char* name; std::string expected; } cases[] = {
        {"I", "-12"}, {"F", "2.500000"}, {"S", "ab"}, {"W", std::string("a") + kNarrowZhong},
        {"O", ""},    {"L", ""},         {"Nope", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(GetPropertyAsText(&kernel_, item_, c.name), c.expected) << c.name;
    }
    // An object whose class lacks the property also gives an empty text, not an error.
    EXPECT_EQ(GetPropertyAsText(&kernel_, bare_, "I"), "");
}

TEST_F(PropertyAccessTest, CheckPropertyValueConvertsTheTextToThePropertysType) {
    // Object operands are written as ObjectToString text, so the check must parse that form back
    // into an id.
    const std::string targetText = ObjectToString(target_);
    // The text is converted to the property's type before the comparison: "5x" reads as 5, and
    // "abc" reads as 0, so 5 == 0 fails. NaN makes every comparison false except "!=". Strings
    // compare as unsigned bytes, so "\x80" sorts after "ab". For objects any operator text means
    // equality, so "!=" on the same id is true and "!=" on "9.9" is false.
    const struct { const char* name; const char* op; std::string value; bool expected; } cases[] = {
        {"I", ">=", "5", true},
        {"I", ">=", "5x", true},   // the text reads as 5
        {"I", "<", "5", false},
        {"I", ">", "-6", true},    // signed
        {"I", "==", "abc", false},
        {"I", "=", "5", false},    // "=" is no comparison
        {"F", "==", "2.5", true},
        {"F", ">", "2.49", true},
        {"F", "<", "nan", false},
        {"F", "!=", "nan", true},
        {"S", "<", "abc", true},
        {"S", ">", "b", false},
        {"S", "==", "ab", true},
        {"S", "<", "\x80", true},  // bytes are unsigned
        {"W", "==", "ab", true},
        {"W", "<", kNarrowZhong, true},
        {"W", "<=", "a", false},
        // Objects: equality, whatever the operator text.
        {"O", "==", targetText, true},
        {"O", "!=", targetText, true},
        {"O", "<", targetText, true},
        {"O", "??", targetText, true},
        {"O", "==", "9.9", false},
        {"O", "!=", "9.9", false},
        {"L", "==", "9", false},
        {"Nope", "==", "", false},
    };
    for (const auto& c : cases) {
        // The value text is held in a std::string so that each case owns its operand, and it is
        // passed as a C string.
        EXPECT_EQ(CheckPropertyValue(&kernel_, item_, c.name, c.op, c.value.c_str()), c.expected)
            << c.name << " " << c.op << " '" << c.value << "'";
    }
    // A null operator is refused rather than read as a default comparison.
    EXPECT_FALSE(CheckPropertyValue(&kernel_, item_, "I", nullptr, "5"));
}

TEST_F(PropertyAccessTest, ComparePropertyValuesOfTwoObjects) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // item_ holds I=5, F=2.5, S="ab" and W=u"ab". A NaN on the other side makes "==" false and
    // "!=" true. For objects the null id differs from target_, so "!=" gives false because only
    // equality is tested. The int64 property is never comparable.
    const struct { const char* name; Value otherValue; const char* op; bool expected; } cases[] = {
        {"I", Value::Int(7), "<", true},
        {"I", Value::Int(-7), "<", false},
        {"I", Value::Int(5), "==", true},
        {"F", Value::Float(2.5f), "==", true},
        {"F", Value::Float(nan), "==", false},
        {"F", Value::Float(nan), "!=", true},
        {"S", Value::String("abc"), "<", true},
        {"S", Value::String("ab"), "!=", false},
        {"W", Value::Wide(kWideZhong), "<", true},
        {"W", Value::Wide(u"ab"), ">=", true},
        // Objects: equality, whatever the operator text.
        {"O", Value::Object(ObjectId{}), "!=", false},
        {"L", Value::Int64(9), "==", false},
    };
    // A fresh item for each case, so changing one property on the other object never affects later
    // cases, and item_ stays untouched.
    for (const auto& c : cases) {
        const ObjectId other = NewItem();
        ASSERT_TRUE(kernel_.HostSet(other, c.name, c.otherValue)) << c.name;
        EXPECT_EQ(ComparePropertyValues(&kernel_, item_, other, c.name, c.op), c.expected)
            << c.name << " " << c.op << " " << c.otherValue.ToText();
    }
    // Both hold the same object: "!=" and "<" hold as well, as equality.
    EXPECT_TRUE(ComparePropertyValues(&kernel_, item_, other_, "O", "!="));
    // Like "!=", the "<" operator is read as equality for objects, so identical ids pass.
    EXPECT_TRUE(ComparePropertyValues(&kernel_, item_, other_, "O", "<"));
    // Both objects must have the property.
    EXPECT_FALSE(ComparePropertyValues(&kernel_, item_, bare_, "I", "=="));
    EXPECT_FALSE(ComparePropertyValues(&kernel_, bare_, item_, "I", "=="));
    EXPECT_FALSE(ComparePropertyValues(&kernel_, item_, other_, "Nope", "=="));
}

// Only the listed operators are applied to each type. A refused operator returns false and leaves
// every property unchanged, which ExpectValues confirms.
TEST_F(PropertyAccessTest, ChangePropertyValueWritesOnlyWhatTheOperatorAllows) {
    initial_ = Values(item_);
    // The object's id in text form, which is how an object operand is given to
    // ChangePropertyValue.
    const std::string someoneText = ObjectToString(bare_);
    const float inf = std::numeric_limits<float>::infinity();
    // Starting from I=5: "+3" gives 8, "-8" gives -3, "*-2" gives -10, and "/2" truncates to 2.
    // Dividing by 0 is refused. The operand "x" reads as 0, so "+" keeps 5 and still returns true.
    // Compound and comparison operators are refused. Float division by 0 gives infinity instead of
    // being refused. Strings allow only "=" and "+" (append). Objects allow only "=", and
    // unparsable text stores the null id.
    const struct { const char* name; const char* op; std::string operand; bool result; Value after; } cases[] = {
        {"I", "=", "12", true, Value::Int(12)},
        {"I", "+", "3", true, Value::Int(8)},
        {"I", "-", "8", true, Value::Int(-3)},
        {"I", "*", "-2", true, Value::Int(-10)},
        {"I", "/", "2", true, Value::Int(2)},
        {"I", "/", "0", false, Value()},
        {"I", "+", "x", true, Value::Int(5)},
        {"I", "==", "1", false, Value()},
        {"I", "+=", "1", false, Value()},
        {"I", nullptr, "1", false, Value()},
        {"F", "*", "2", true, Value::Float(5.0f)},
        {"F", "/", "0", true, Value::Float(inf)},
        {"F", "-", "0.5", true, Value::Float(2.0f)},
        {"F", "%", "2", false, Value()},
        {"S", "+", "c", true, Value::String("abc")},
        {"S", "=", "z", true, Value::String("z")},
        {"S", "-", "b", false, Value()},
        {"S", "*", "2", false, Value()},
        {"W", "+", "c", true, Value::Wide(u"abc")},
        {"W", "=", kNarrowZhong, true, Value::Wide(kWideZhong)},
        {"W", "-", "a", false, Value()},
        {"O", "=", someoneText, true, Value::Object(bare_)},
        {"O", "=", "bad", true, Value::Object(ObjectId{})},
        {"O", "+", someoneText, false, Value()},
        {"L", "=", "1", false, Value()},
        {"Nope", "=", "1", false, Value()},
    };
    for (const auto& c : cases) {
        Reset();
        // The null operator is replaced by "(null)", because building a std::string from a null
        // pointer is undefined.
        const std::string what = std::string(c.name) + " '" + (c.op ? c.op : "(null)") + "' " + c.operand;
        EXPECT_EQ(ChangePropertyValue(&kernel_, item_, c.name, c.op, c.operand.c_str()), c.result) << what;
        ExpectValues(what, c.name, c.after);
    }
}

}  // namespace
