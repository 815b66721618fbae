// SPDX-License-Identifier: GPL-3.0-or-later
#include "DKVoip/Public/SearchCore/Array.h"

#include <gtest/gtest.h>
#include <vector>

using searchcore::Array;

namespace {

// Reads every value through GetValue from 0 to size - 1, so the checks go through the public
// accessor.
std::vector<int> values(const Array<int>& array) {
    std::vector<int> out;
    for (int k = 0; k < array.size; ++k)
        out.push_back(array.GetValue(k));
    return out;
}

} // namespace

TEST(Array, InsertAndRemoveMoveValuesAcrossPageBordersWithoutMovingPages) {
    Array<int> array;
    std::vector<int> expected;
    for (int k = 0; k < 600; ++k) {
        ASSERT_EQ(array.Append(k), 1);
        expected.push_back(k);
    }
    const auto* firstPage = array.pIndexData[0].get();
    // 600 values at 256 per page need three pages, and mallocsize 768 is their capacity of 3 ×
    // 256.
    EXPECT_EQ(array.pIndexNum, 3);
    EXPECT_EQ(array.mallocsize, 768);

    // Inserting at the front moves every value up through all pages.
    ASSERT_EQ(array.Insert(-5, 0), 1);
    expected.insert(expected.begin(), -5);
    // After the front insert, index 256 is the first slot of the second page, so -7 lands on a
    // page border.
    ASSERT_EQ(array.Insert(-7, 256), 1);
    expected.insert(expected.begin() + 256, -7);
    array.Remove(255);
    expected.erase(expected.begin() + 255);
    EXPECT_EQ(values(array), expected);
    // The first page keeps its address, so values shifted across borders without the pages being
    // reallocated.
    EXPECT_EQ(array.pIndexData[0].get(), firstPage);

    // Out of range: nothing happens, -1 is read.
    EXPECT_EQ(array.Insert(1, -1), 0);
    EXPECT_EQ(array.Insert(1, array.size + 1), 0);
    array.Remove(array.size);
    array.Remove(-1);
    EXPECT_EQ(values(array), expected);
    // GetValue answers -1 on both sides of the range 0..size-1.
    EXPECT_EQ(array.GetValue(-1), -1);
    EXPECT_EQ(array.GetValue(array.size), -1);

    array.Reset();
    EXPECT_EQ(array.size, 0);
    // Reset drops the pages as well as the count.
    EXPECT_EQ(array.pIndexNum, 0);
    EXPECT_EQ(array.GetValue(0), -1);
}

TEST(Array, GrowsPastFortyNinePages) {
    Array<int> array;
    // 49 × 256 + 300 = 12844 values fill 50 pages and put 44 on a 51st.
    const int count = 49 * 256 + 300;
    for (int k = 0; k < count; ++k)
        ASSERT_EQ(array.Append(k), 1);
    EXPECT_EQ(array.size, count);
    EXPECT_EQ(array.GetValue(count - 1), count - 1);
    // 12544 = 49 × 256 is the first slot of the fiftieth page.
    EXPECT_EQ(array.GetValue(12544), 12544);
}
