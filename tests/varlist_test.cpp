// Variant list and result-name holder.
#include "Utility/VarList.h"

#include <gtest/gtest.h>

TEST(VarList, AddsAndReadsBack) {
    CVarList list;
    list.AddInt(7);
    list.AddString("abc");
    EXPECT_EQ(list.GetCount(), 2u);
    EXPECT_EQ(list.IntVal(0), 7);
    EXPECT_STREQ(list.StringVal(1), "abc");
}
