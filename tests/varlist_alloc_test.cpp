// Heap allocations of variant lists and result names, counted through the
// replaced global operator new: none within 8 entries and 64 bytes of copied
// data, one per crossing beyond.
#include "tests/support/AllocationCounter.h"

#include "Utility/VarList.h"

#include <gtest/gtest.h>

#include <string>

using testsupport::AllocationScope;

// Each case adds entries - 1 ints and then one string of `bytes` bytes including its terminator.
// This probes the 8-entry array and the 64-byte data area separately and together. For example, 9
// entries and 65 bytes is one array growth plus one heap string, giving 2 allocations.
TEST(VarListAllocations, NoneWithinTheInlineLimits) {
    const struct {
        int entries;
        size_t bytes;
        long allocations;  // entry array growths + heap value copies
    } cases[] = {
        {1, 2, 0}, {8, 64, 0}, {8, 2, 0}, {1, 64, 0},
        {9, 64, 1},   // array of 16
        {8, 65, 1},   // the string's own block
        {9, 65, 2},
        {16, 64, 1}, {17, 64, 2},  // arrays of 16 and 32
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.entries << " entries, " << c.bytes << " bytes");
        const std::string text(c.bytes - 1, 's');
        AllocationScope scope;
        {
            CVarList list;
            for (int i = 0; i < c.entries - 1; ++i) list.AddInt(i);
            list.AddString(text.c_str());
            EXPECT_EQ(scope.Allocations(), c.allocations);
        }
        // After the list is destroyed, deallocations must equal allocations, so every heap block
        // has been released.
        EXPECT_EQ(scope.Deallocations(), c.allocations);
    }
}

TEST(VarListAllocations, MixedValuesAndCopiesStayInline) {
    const unsigned char block[10] = {};
    AllocationScope scope;
    CVarList list;  // 8 entries; 4 + 6 + 8 + 18 + 28 = 64 bytes of data
    list.AddInt(1);
    list.AddInt64(2);
    list.AddFloat(3);
    list.AddString("abc");
    list.AddWideStr(u"ab");
    list.AddObject(ObjectId{1, 2});
    list.AddUserData(block, sizeof block);
    list.AddString("0123456789abcdefghijklmnopq");
    EXPECT_EQ(list.GetInlineDataUsed(), 64u);
    // The copy constructor, assignment, Clear and Concat must all reuse the inline entry array and
    // data area, since the source fits both exactly.
    CVarList copy(list);
    CVarList assigned;
    assigned = list;
    assigned.Clear();
    assigned.Concat(list);
    EXPECT_EQ(scope.Allocations(), 0);
}

TEST(VarListAllocations, ClearedListRefillsWithoutNewArray) {
    CVarList list;
    for (int i = 0; i < 16; ++i) list.AddInt(i);
    // Clear keeps the 16-entry array that was already grown and empties the data area. Refilling
    // 16 entries, including a 27-byte string, therefore allocates nothing.
    list.Clear();
    AllocationScope scope;
    for (int i = 0; i < 15; ++i) list.AddInt(i);
    list.AddString("fits the emptied data area");
    EXPECT_EQ(scope.Allocations(), 0);
}

TEST(ResultNameAllocations, HeapFrom128Characters) {
    const struct {
        size_t length;
        long allocations;
    } cases[] = {{0, 0}, {127, 0}, {128, 1}, {300, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.length);
        const std::u16string name(c.length, u'n');
        AllocationScope scope;
        {
            CResultName holder;
            holder.SetName(name.c_str());
            EXPECT_EQ(scope.Allocations(), c.allocations);
        }
        EXPECT_EQ(scope.Deallocations(), c.allocations);
    }
}
