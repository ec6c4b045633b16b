#include "platform/core/IdMap.h"

#include <gtest/gtest.h>

namespace {

// Ids in the flat table, beyond it and negative behave alike: found once inserted, kept by
// TryEmplace, gone after Clear.
TEST(IdMap, FindsWhatWasInsertedWhateverTheId) {
    plat::IdMap<int> map;
    const int ids[] = {0, 7, 3, 100499, 40000, -1, (1 << 24) + 5, 1 << 30};
    for (int id : ids) {
        EXPECT_EQ(map.Find(id), nullptr) << id;
        EXPECT_TRUE(map.TryEmplace(id, id + 1)) << id;
    }
    for (int id : ids) {
        ASSERT_NE(map.Find(id), nullptr) << id;
        EXPECT_EQ(*map.Find(id), id + 1) << id;
        EXPECT_FALSE(map.TryEmplace(id, 99)) << id;
        EXPECT_EQ(*map.Find(id), id + 1) << id;
        map[id] += 1;
        EXPECT_EQ(*map.Find(id), id + 2) << id;
    }
    EXPECT_EQ(map.Find(5), nullptr); // a hole in the table
    EXPECT_EQ(map[5], 0);            // inserted as default
    map.Clear();
    for (int id : ids)
        EXPECT_EQ(map.Find(id), nullptr) << id;
}

} // namespace
