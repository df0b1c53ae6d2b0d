// Variant list and result-name holder: storage boundaries, defaults, tags,
// copies, ranges and the faults that must not come back.
#include "Utility/VarList.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace {

std::string Repeat(char c, size_t n) { return std::string(n, c); }

// A list of another implementation, as the host may hand in: forwards to a
// CVarList but reports the entry at `oddIndex` with an unknown type code.
class ForeignList final : public IVarList {
public:
    // Holds a reference to `inner`, which must outlive this object. Only the readers forward.
    // Every writer returns false and Clear does nothing, so this class can only serve as a copy
    // source.
    ForeignList(const CVarList& inner, uint64_t oddIndex) : inner_(inner), odd_(oddIndex) {}
    bool AddInt(int32_t) override { return false; }
    bool AddInt64(int64_t) override { return false; }
    bool AddFloat(float) override { return false; }
    bool AddString(const char*) override { return false; }
    bool AddWideStr(const char16_t*) override { return false; }
    bool AddObject(const ObjectId&) override { return false; }
    bool AddUserData(const void*, uint64_t) override { return false; }
    bool AddTagInt(int, int32_t) override { return false; }
    bool AddTagFloat(int, float) override { return false; }
    bool AddTagString(int, const char*) override { return false; }
    bool AddTagWideStr(int, const char16_t*) override { return false; }
    bool AddTagObject(int, const ObjectId&) override { return false; }
    bool Concat(const IVarList&) override { return false; }
    bool Append(const IVarList&, uint64_t, uint64_t) override { return false; }
    void Clear() override {}
    bool IsEmpty() const override { return inner_.IsEmpty(); }
    uint64_t GetCount() const override { return inner_.GetCount(); }
    uint32_t GetTypeWord(uint64_t i) const override { return inner_.GetTypeWord(i); }
    // Only GetType reports code 9 at odd_, while GetTypeWord still forwards the real word. A copy
    // that skips the entry must therefore decide by GetType.
    int GetType(uint64_t i) const override { return i == odd_ ? 9 : inner_.GetType(i); }
    int GetTag(uint64_t i) const override { return inner_.GetTag(i); }
    int32_t IntVal(uint64_t i) const override { return inner_.IntVal(i); }
    int64_t Int64Val(uint64_t i) const override { return inner_.Int64Val(i); }
    float FloatVal(uint64_t i) const override { return inner_.FloatVal(i); }
    const char* StringVal(uint64_t i) const override { return inner_.StringVal(i); }
    const char16_t* WideStrVal(uint64_t i) const override { return inner_.WideStrVal(i); }
    ObjectId ObjectVal(uint64_t i) const override { return inner_.ObjectVal(i); }
    const void* UserDataVal(uint64_t i, uint64_t& size) const override {
        return inner_.UserDataVal(i, size);
    }
    bool SetInt(uint64_t, int32_t) override { return false; }
    bool SetFloat(uint64_t, float) override { return false; }
    bool SetString(uint64_t, const char*) override { return false; }
    bool SetWideStr(uint64_t, const char16_t*) override { return false; }
    bool SetObject(uint64_t, const ObjectId&) override { return false; }

private:
    const CVarList& inner_;
    uint64_t odd_;
};

// One entry of every storable type, tagged where a tagged add exists.
void FillOneOfEach(CVarList& list) {
    // The zero in the middle shows that user data keeps all its bytes and is not cut at a zero
    // like text.
    const unsigned char bytes[3] = {1, 0, 2};
    list.AddTagInt(3, -5);
    // The int64 and user data entries stay untagged because there is no tagged add for those
    // types. Their expected tag is 0 even in tagged lists.
    list.AddInt64(-(INT64_C(1) << 40));
    list.AddTagFloat(4, 1.5f);
    list.AddTagString(5, "text");
    list.AddTagWideStr(6, u"wide");
    list.AddTagObject(7, ObjectId{4294967295u, 7});
    list.AddUserData(bytes, sizeof bytes);
}

// Checks that `list` holds FillOneOfEach's values from `offset` on, untagged
// when `tagged` is false.
void ExpectOneOfEach(const IVarList& list, uint64_t offset, bool tagged) {
    // The type and tag arrays follow the order of FillOneOfEach's adds. The offset lets the same
    // check run on the second half of a concatenated list.
    const int types[] = {VTYPE_INT, VTYPE_INT64, VTYPE_FLOAT, VTYPE_STRING,
                         VTYPE_WIDESTR, VTYPE_OBJECT, VTYPE_USERDATA};
    const int tags[] = {3, 0, 4, 5, 6, 7, 0};
    for (uint64_t i = 0; i < 7; ++i) {
        EXPECT_EQ(list.GetType(offset + i), types[i]) << "entry " << i;
        EXPECT_EQ(list.GetTag(offset + i), tagged ? tags[i] : 0) << "entry " << i;
    }
    EXPECT_EQ(list.IntVal(offset), -5);
    EXPECT_EQ(list.Int64Val(offset + 1), -(INT64_C(1) << 40));
    EXPECT_EQ(list.FloatVal(offset + 2), 1.5f);
    EXPECT_STREQ(list.StringVal(offset + 3), "text");
    EXPECT_EQ(std::u16string(list.WideStrVal(offset + 4)), u"wide");
    EXPECT_EQ(list.ObjectVal(offset + 5), (ObjectId{4294967295u, 7}));
    uint64_t size = 0;
    auto* data = static_cast<const unsigned char*>(list.UserDataVal(offset + 6, size));
    ASSERT_EQ(size, 3u);
    EXPECT_EQ(data[0], 1);
    EXPECT_EQ(data[1], 0);
    EXPECT_EQ(data[2], 2);
}

}  // namespace

TEST(VarList, NewListAndPastTheEndGiveDefaults) {
    CVarList list;
    list.AddInt(1);
    // The indices checked are one past the count, the inline capacity, and the largest index. All
    // must give defaults and refuse writes.
    for (uint64_t index : {uint64_t{1}, uint64_t{8}, std::numeric_limits<uint64_t>::max()}) {
        SCOPED_TRACE(index);
        EXPECT_EQ(list.GetTypeWord(index), 0u);
        EXPECT_EQ(list.GetType(index), VTYPE_NONE);
        EXPECT_EQ(list.GetTag(index), 0);
        EXPECT_EQ(list.IntVal(index), 0);
        EXPECT_EQ(list.Int64Val(index), 0);
        EXPECT_EQ(list.FloatVal(index), 0.0f);
        EXPECT_STREQ(list.StringVal(index), "");
        EXPECT_EQ(list.WideStrVal(index)[0], u'\0');
        EXPECT_TRUE(list.ObjectVal(index).IsNull());
        // The size starts at a nonzero value to prove that a miss resets it to 0.
        uint64_t size = 99;
        EXPECT_EQ(list.UserDataVal(index, size), nullptr);
        EXPECT_EQ(size, 0u);
        EXPECT_FALSE(list.SetInt(index, 1));
        EXPECT_FALSE(list.SetString(index, "x"));
    }
    CVarList empty;
    EXPECT_TRUE(empty.IsEmpty());
    EXPECT_EQ(empty.GetCount(), 0u);
    EXPECT_EQ(empty.GetCapacity(), 8u);
    EXPECT_FALSE(list.IsEmpty());
}

TEST(VarList, EntryArrayDoublesAndValuesSurviveGrowth) {
    const struct {
        int entries;
        uint64_t capacity;
    } cases[] = {{0, 8}, {8, 8}, {9, 16}, {16, 16}, {17, 32}, {33, 64}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.entries);
        CVarList list;
        for (int i = 0; i < c.entries; ++i) {
            if (i % 2) list.AddString(std::to_string(i).c_str());
            else list.AddInt(i * 10);
        }
        EXPECT_EQ(list.GetCapacity(), c.capacity);
        ASSERT_EQ(list.GetCount(), uint64_t(c.entries));
        for (int i = 0; i < c.entries; ++i) {
            if (i % 2) EXPECT_EQ(list.StringVal(i), std::to_string(i));
            else EXPECT_EQ(list.IntVal(i), i * 10);
        }
    }
}

TEST(VarList, InlineDataAreaFillsToExactly64Bytes) {
    static const unsigned char block[10] = {};
    const struct {
        const char* name;
        void (*add)(CVarList&);
        uint64_t dataUsed;  // after all adds
    } cases[] = {
        {"abc + defg", [](CVarList& l) { l.AddString("abc"); l.AddString("defg"); }, 9},
        {"then 54 chars fits exactly",
         [](CVarList& l) { l.AddString("abc"); l.AddString("defg");
                           // "abc" takes 4 bytes and "defg" takes 5, for 9. A 54-character text
                           // needs 55 bytes and ends exactly at 64. With 55 characters it needs 56
                           // bytes, which do not fit, so it goes to the heap and the used count
                           // stays 9.
                           l.AddString(Repeat('x', 54).c_str()); }, 64},
        {"then 55 chars goes to the heap",
         [](CVarList& l) { l.AddString("abc"); l.AddString("defg");
                           l.AddString(Repeat('x', 55).c_str()); }, 9},
        {"object takes 8", [](CVarList& l) { l.AddObject(ObjectId{1, 2}); }, 8},
        {"10-byte user data takes 18", [](CVarList& l) { l.AddUserData(block, 10); }, 18},
        {"wide ab takes 6", [](CVarList& l) { l.AddWideStr(u"ab"); }, 6},
        {"wide text after an odd offset starts even",
         [](CVarList& l) { l.AddString("ab"); l.AddWideStr(u"w"); }, 8},
        {"padding never sends a value that fits to the heap",
         [](CVarList& l) { l.AddString("xx");
                           // "xx" uses 3 bytes and padding brings the offset to 4. The 29 wide
                           // units plus terminator take 60 bytes, which ends exactly at 64.
                           l.AddWideStr(std::u16string(29, u'w').c_str()); }, 64},
        {"numbers take none", [](CVarList& l) { l.AddInt(1); l.AddInt64(2); l.AddFloat(3); }, 0},
        {"a later small value still fits behind a heap one",
         [](CVarList& l) { l.AddString(Repeat('y', 70).c_str()); l.AddString("z"); }, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CVarList list;
        c.add(list);
        EXPECT_EQ(list.GetInlineDataUsed(), c.dataUsed);
    }
    CVarList list;
    list.AddString(Repeat('y', 70).c_str());
    list.AddString("z");
    list.AddWideStr(u"aligned");
    EXPECT_EQ(list.StringVal(0), Repeat('y', 70));
    EXPECT_STREQ(list.StringVal(1), "z");
    // The 70-character text went to the heap and "z" took offsets 0 and 1. The wide text therefore
    // starts at offset 2, which is even.
    EXPECT_EQ(reinterpret_cast<uintptr_t>(list.WideStrVal(2)) % alignof(char16_t), 0u);
    EXPECT_EQ(std::u16string(list.WideStrVal(2)), u"aligned");
}

TEST(VarList, ReadsNeverConvertBetweenTypes) {
    CVarList list;
    FillOneOfEach(list);
    // Every reader and writer against every entry: only the matching type
    // gives a value (all values of FillOneOfEach differ from the defaults)
    // or takes one (the sets write the values already there).
    const ObjectId id{4294967295u, 7};
    // The sets write back the same values already present. The final ExpectOneOfEach then passes
    // only if no set wrote into an entry of another type. There is no Int64 or user-data setter,
    // so those entries are only checked as refusing.
    for (uint64_t i = 0; i < list.GetCount(); ++i) {
        SCOPED_TRACE(i);
        int type = list.GetType(i);
        uint64_t size = 0;
        EXPECT_EQ(list.IntVal(i) != 0, type == VTYPE_INT);
        EXPECT_EQ(list.Int64Val(i) != 0, type == VTYPE_INT64);
        EXPECT_EQ(list.FloatVal(i) != 0.0f, type == VTYPE_FLOAT);
        EXPECT_EQ(list.StringVal(i)[0] != '\0', type == VTYPE_STRING);
        EXPECT_EQ(list.WideStrVal(i)[0] != u'\0', type == VTYPE_WIDESTR);
        EXPECT_EQ(!list.ObjectVal(i).IsNull(), type == VTYPE_OBJECT);
        EXPECT_EQ(list.UserDataVal(i, size) != nullptr, type == VTYPE_USERDATA);
        EXPECT_EQ(list.SetInt(i, -5), type == VTYPE_INT);
        EXPECT_EQ(list.SetFloat(i, 1.5f), type == VTYPE_FLOAT);
        EXPECT_EQ(list.SetString(i, "text"), type == VTYPE_STRING);
        EXPECT_EQ(list.SetWideStr(i, u"wide"), type == VTYPE_WIDESTR);
        EXPECT_EQ(list.SetObject(i, id), type == VTYPE_OBJECT);
    }
    ExpectOneOfEach(list, 0, true);
}

TEST(VarList, TagsUseLowFourBitsAndSurviveOverwrites) {
    CVarList list;
    // Only the low four bits of the tag are kept: 0x13 is stored as 3. It sits above the type in
    // the type word, as type | tag << 4.
    list.AddTagInt(0x13, 5);
    list.AddTagString(2, "a");
    list.AddTagObject(15, ObjectId{1, 2});
    EXPECT_EQ(list.GetTypeWord(0), uint32_t(VTYPE_INT | 3 << 4));
    EXPECT_TRUE(list.SetInt(0, 6));
    // The 100-character text moves the string to the heap, yet the tag must stay on the entry.
    EXPECT_TRUE(list.SetString(1, Repeat('b', 100).c_str()));
    EXPECT_TRUE(list.SetObject(2, ObjectId{3, 4}));
    EXPECT_EQ(list.GetTag(0), 3);
    EXPECT_EQ(list.GetTag(1), 2);
    EXPECT_EQ(list.GetTag(2), 15);
    EXPECT_EQ(list.IntVal(0), 6);
    EXPECT_EQ(list.StringVal(1), Repeat('b', 100));
    EXPECT_EQ(list.ObjectVal(2), (ObjectId{3, 4}));
}

TEST(VarList, EveryCopyDropsTags) {
    CVarList source;
    FillOneOfEach(source);
    ExpectOneOfEach(source, 0, true);

    CVarList constructed(source);
    ExpectOneOfEach(constructed, 0, false);
    CVarList fromInterface(static_cast<const IVarList&>(source));
    ExpectOneOfEach(fromInterface, 0, false);
    CVarList assigned;
    assigned.AddString("old");
    // Assignment replaces the one "old" entry, so the count is exactly the source's 7.
    assigned = source;
    ASSERT_EQ(assigned.GetCount(), 7u);
    ExpectOneOfEach(assigned, 0, false);
    CVarList concatenated;
    concatenated.AddInt(0);
    EXPECT_TRUE(concatenated.Concat(source));
    // Concat appends after the existing entry, so the source's values start at offset 1.
    ExpectOneOfEach(concatenated, 1, false);
    CVarList appended;
    EXPECT_TRUE(appended.Append(source, 0, 7));
    ExpectOneOfEach(appended, 0, false);
}

TEST(VarList, CopyFromAnotherImplementationSkipsUnknownTypes) {
    CVarList inner;
    FillOneOfEach(inner);
    inner.AddInt(42);
    // inner has 8 entries and index 3 is skipped. The copy has 7: the wide text moves from index 4
    // to 3, and the trailing 42 from index 7 to 6.
    ForeignList foreign(inner, 3);  // the string entry reports code 9
    CVarList copy(foreign);
    ASSERT_EQ(copy.GetCount(), 7u);
    EXPECT_EQ(copy.IntVal(0), -5);
    EXPECT_EQ(copy.GetType(3), VTYPE_WIDESTR);
    EXPECT_EQ(copy.IntVal(6), 42);
}

TEST(VarList, AppendAcceptsOnlyRangesInsideTheSource) {
    CVarList three;
    three.AddInt(10);
    three.AddInt(11);
    three.AddInt(12);
    CVarList empty;
    const uint64_t kMax = std::numeric_limits<uint64_t>::max();
    const struct {
        const CVarList* source;
        uint64_t start, count;
        bool ok;
        std::vector<int> copied;
    } cases[] = {
        {&empty, 0, 0, false, {}},
        {&three, 0, 0, true, {}},
        {&three, 1, 2, true, {11, 12}},
        {&three, 1, 3, false, {}},
        {&three, 3, 0, false, {}},
        {&three, 2, 1, true, {12}},
        // start + count wraps around to a small number
        {&three, 1, kMax, false, {}},
        {&three, 2, kMax - 1, false, {}},
        {&three, kMax, 2, false, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "start " << c.start << " count " << c.count);
        CVarList target;
        EXPECT_EQ(target.Append(*c.source, c.start, c.count), c.ok);
        ASSERT_EQ(target.GetCount(), c.copied.size());
        for (size_t i = 0; i < c.copied.size(); ++i) EXPECT_EQ(target.IntVal(i), c.copied[i]);
    }
}

TEST(VarList, ClearKeepsCapacityAndEmptiesDataArea) {
    CVarList list;
    // The strings have 0 to 45 characters, so the data area fills and later strings go to the
    // heap. After Clear the capacity stays at 16 and the inline data count returns to 0.
    for (int i = 0; i < 16; ++i) list.AddString(Repeat('a', i * 3).c_str());
    EXPECT_EQ(list.GetCapacity(), 16u);
    list.Clear();
    EXPECT_TRUE(list.IsEmpty());
    EXPECT_EQ(list.GetCapacity(), 16u);
    EXPECT_EQ(list.GetInlineDataUsed(), 0u);
    for (int i = 0; i < 16; ++i) list.AddInt(i);
    EXPECT_EQ(list.GetCapacity(), 16u);
    EXPECT_EQ(list.IntVal(15), 15);
}

TEST(VarList, StringOverwritesMoveBetweenInlineAndHeap) {
    CVarList list;
    list.AddString("abc");                     // 4 bytes inline
    list.AddWideStr(u"w");                     // 4 bytes inline
    EXPECT_TRUE(list.SetString(0, Repeat('h', 80).c_str()));   // heap
    // The inline space of the replaced text is not reused. So far 4 bytes for "abc" plus 4 for
    // u"w" are in use.
    EXPECT_EQ(list.GetInlineDataUsed(), 8u);   // old space not given back
    EXPECT_TRUE(list.SetString(0, "short"));   // inline again, behind the rest
    // "short" needs 6 bytes at offset 8, giving 14. u"yz" then takes 6 bytes at the even offset
    // 14, giving 20.
    EXPECT_EQ(list.GetInlineDataUsed(), 14u);
    EXPECT_TRUE(list.SetWideStr(1, std::u16string(40, u'x').c_str()));  // heap
    EXPECT_TRUE(list.SetWideStr(1, u"yz"));
    EXPECT_EQ(list.GetInlineDataUsed(), 20u);
    EXPECT_STREQ(list.StringVal(0), "short");
    EXPECT_EQ(std::u16string(list.WideStrVal(1)), u"yz");
}

TEST(VarList, SetWithTheEntrysOwnTextKeepsIt) {
    CVarList list;
    list.AddString(Repeat('q', 100).c_str());  // heap copy: freed on overwrite
    list.AddWideStr(std::u16string(100, u'r').c_str());
    // Each setter gets a pointer into the block it replaces. The new text must be copied before
    // the old heap block is freed.
    EXPECT_TRUE(list.SetString(0, list.StringVal(0)));
    EXPECT_TRUE(list.SetWideStr(1, list.WideStrVal(1)));
    EXPECT_EQ(list.StringVal(0), Repeat('q', 100));
    EXPECT_EQ(std::u16string(list.WideStrVal(1)), std::u16string(100, u'r'));
}

TEST(VarList, NullTextIsTheEmptyText) {
    CVarList list;
    list.AddString(nullptr);
    list.AddWideStr(nullptr);
    list.AddTagString(1, nullptr);
    list.AddTagWideStr(1, nullptr);
    list.AddString("x");
    list.AddWideStr(u"x");
    // A null user-data source with a nonzero length is stored as empty. The reader still returns a
    // non-null pointer, with size 0.
    list.AddUserData(nullptr, 5);
    EXPECT_TRUE(list.SetString(4, nullptr));
    EXPECT_TRUE(list.SetWideStr(5, nullptr));
    for (uint64_t i : {0, 2, 4}) EXPECT_STREQ(list.StringVal(i), "") << i;
    for (uint64_t i : {1, 3, 5}) EXPECT_EQ(list.WideStrVal(i)[0], u'\0') << i;
    uint64_t size = 1;
    EXPECT_NE(list.UserDataVal(6, size), nullptr);
    EXPECT_EQ(size, 0u);
}

TEST(VarList, UserDataKeepsLengthAndBytes) {
    std::vector<unsigned char> big(100);
    for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<unsigned char>(i);
    CVarList list;
    list.AddUserData(big.data(), 0);
    list.AddUserData(big.data(), big.size());
    uint64_t size = 1;
    list.UserDataVal(0, size);
    EXPECT_EQ(size, 0u);
    auto* data = static_cast<const unsigned char*>(list.UserDataVal(1, size));
    ASSERT_EQ(size, big.size());
    EXPECT_EQ(std::vector<unsigned char>(data, data + size), big);
    // A size near the 64-bit maximum must throw bad_alloc. It must also leave no partial entry
    // behind, so the count stays 2.
    EXPECT_THROW(list.AddUserData(big.data(), std::numeric_limits<uint64_t>::max() - 4),
                 std::bad_alloc);
    EXPECT_EQ(list.GetCount(), 2u);
}

TEST(VarList, SelfAssignmentAndSelfConcat) {
    CVarList list;
    FillOneOfEach(list);
    CVarList& alias = list;
    // Self-assignment through either overload must leave the list as it was, tags included.
    list = alias;
    list = static_cast<const IVarList&>(alias);
    ASSERT_EQ(list.GetCount(), 7u);
    ExpectOneOfEach(list, 0, true);

    // Concat with itself reads entries while the array grows from 8 to 16. The appended half is
    // untagged like any other copy.
    EXPECT_TRUE(list.Concat(list));  // grows past 8 while copying itself
    ASSERT_EQ(list.GetCount(), 14u);
    ExpectOneOfEach(list, 7, false);
    // This copies entries 3 and 4 to indices 14 and 15, so index 14 is the "text" entry.
    EXPECT_TRUE(list.Append(list, 3, 2));
    EXPECT_STREQ(list.StringVal(14), "text");
}

TEST(ResultName, InlineUpTo127CharactersThenHeap) {
    const struct {
        std::vector<size_t> lengths;  // successive SetName calls
        uint64_t capacity;
    } cases[] = {
        {{}, 128}, {{0}, 128}, {{127}, 128}, {{128}, 258},
        {{200, 100}, 402}, {{200, 500}, 1002}, {{128, 300, 5}, 602},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.lengths));
        CResultName name;
        std::u16string last;
        for (size_t length : c.lengths) {
            last.assign(length, u'a' + length % 26);
            name.SetName(last.c_str());
        }
        EXPECT_EQ(name.GetCapacity(), c.capacity);
        EXPECT_EQ(name.GetLength(), last.size());
        EXPECT_EQ(std::u16string(name.GetName()), last);
    }
}

TEST(ResultName, NullAndOwnNameAreSafe) {
    CResultName name;
    name.SetName(u"abc");
    // Setting the holder's own name passes a pointer into its current buffer. A null name gives an
    // empty name of length 0.
    name.SetName(name.GetName());
    EXPECT_EQ(std::u16string(name.GetName()), u"abc");
    name.SetName(nullptr);
    EXPECT_EQ(name.GetLength(), 0u);
    EXPECT_EQ(name.GetName()[0], u'\0');
}
