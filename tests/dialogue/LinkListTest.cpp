#include "platform/dialogue/database/DialogueTypes.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using plat::Link;
using plat::LinkList;

std::vector<Link> Links(int n) {
    std::vector<Link> out;
    for (int i = 0; i < n; ++i)
        out.push_back({i / 2, 10 + i});
    return out;
}

// In place (0 and 1 links) and in a block (2 and more, through each growth): kept in order,
// copied whole, moved out of the source.
TEST(LinkList, KeepsItsLinksInOrderThroughCopiesAndMoves) {
    for (int n : {0, 1, 2, 3, 5, 9}) {
        SCOPED_TRACE(n);
        const std::vector<Link> expected = Links(n);
        LinkList links;
        for (const Link& l : expected)
            links.push_back(l);
        ASSERT_EQ(links.size(), size_t(n));
        EXPECT_EQ(links.empty(), n == 0);
        EXPECT_TRUE(links == expected);

        LinkList copy = links;
        if (n > 0)
            copy[0].entryId = -5;
        copy.push_back({7, 7});
        EXPECT_TRUE(links == expected) << "a copy has its own links";

        LinkList assigned{{1, 1}, {2, 2}, {3, 3}};
        assigned = links;
        EXPECT_TRUE(assigned == expected);

        LinkList moved = std::move(assigned);
        EXPECT_TRUE(moved == expected);
        EXPECT_TRUE(assigned.empty()); // NOLINT: a moved-from list is empty
        assigned.push_back({4, 4});    // and usable
        EXPECT_EQ(assigned.front(), (Link{4, 4}));

        moved = std::move(copy);
        EXPECT_EQ(moved.size(), size_t(n) + 1);
        EXPECT_EQ(moved.back(), (Link{7, 7}));
        moved.clear();
        EXPECT_TRUE(moved.empty());
        moved.push_back({8, 8});
        EXPECT_TRUE(moved == (std::vector<Link>{{8, 8}}));
    }
}

} // namespace
