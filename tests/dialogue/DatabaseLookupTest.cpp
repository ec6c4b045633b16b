// Conversations and actors found by id, whatever the ids: compact ones (a direct table),
// scattered or negative ones (hashed), duplicates (the first wins) and ids that are not there.
#include "platform/dialogue/database/ConversationDatabase.h"

#include <gtest/gtest.h>

#include <climits>
#include <iterator>
#include <string>
#include <vector>

using namespace plat;

namespace {

struct LookupCase {
    const char* name;
    std::vector<int> ids;     // in file order; the name of each records its position
    std::vector<int> missing; // ids that must not be found
};

const LookupCase kCases[] = {
    {"compact from zero", {0, 1, 2, 3}, {-1, 4, 100}},
    {"compact from one", {1, 2, 3}, {0, -1, 4}},
    {"gaps", {2, 9, 40}, {0, 1, 3, 39, 41}},
    {"scattered", {5, 1'000'000, INT_MAX}, {0, 6, 999'999, INT_MIN}},
    {"negative", {-7, 3, 12}, {-1, 0, -8, 4}},
    {"duplicates", {4, 2, 4, 2}, {0, 3}},
    {"duplicates scattered", {9'000'000, 1, 9'000'000}, {2}},
};

// Assembles the case's actors and conversations into `db` and checks every lookup.
void AssembleAndLookUp(ConversationDatabase& db, const LookupCase& c) {
    SCOPED_TRACE(c.name);
    std::vector<Actor> actors;
    std::vector<Conversation> conversations;
    for (size_t i = 0; i < c.ids.size(); ++i) {
        Actor a;
        a.id = c.ids[i];
        a.name = std::to_string(i);
        actors.push_back(std::move(a));
        Conversation conv;
        conv.id = c.ids[i];
        conv.title = std::to_string(i);
        conversations.push_back(std::move(conv));
    }
    db.Assemble(std::move(actors), std::move(conversations), {}, {});
    for (size_t i = 0; i < c.ids.size(); ++i) {
        const int id = c.ids[i];
        size_t first = 0; // the first position of the id in file order
        while (c.ids[first] != id)
            ++first;
        SCOPED_TRACE(id);
        ASSERT_NE(db.FindActor(id), nullptr);
        EXPECT_EQ(db.FindActor(id)->name, std::to_string(first));
        ASSERT_NE(db.FindConversation(id), nullptr);
        EXPECT_EQ(db.FindConversation(id)->title, std::to_string(first));
    }
    for (int id : c.missing) {
        EXPECT_EQ(db.FindActor(id), nullptr) << id;
        EXPECT_EQ(db.FindConversation(id), nullptr) << id;
        EXPECT_EQ(db.FindEntry(id, 0), nullptr) << id;
    }
}

TEST(DatabaseLookup, ConversationsAndActorsByAnyIds) {
    for (const LookupCase& c : kCases) {
        ConversationDatabase db;
        AssembleAndLookUp(db, c);
    }
}

// A database assembled again answers for its new content only: no id of the content before
// is found, and none points past the new lists.
TEST(DatabaseLookup, AssemblingAgainForgetsTheIdsBefore) {
    ConversationDatabase db;
    for (const LookupCase& c : kCases)
        AssembleAndLookUp(db, c);
    for (auto it = std::rbegin(kCases); it != std::rend(kCases); ++it)
        AssembleAndLookUp(db, *it);
}

TEST(DatabaseLookup, AnEmptyDatabaseFindsNothing) {
    ConversationDatabase db;
    EXPECT_EQ(db.FindActor(0), nullptr);
    EXPECT_EQ(db.FindActor(-1), nullptr);
    EXPECT_EQ(db.FindConversation(1), nullptr);
    db.Assemble({}, {}, {}, {});
    EXPECT_EQ(db.FindActor(0), nullptr);
    EXPECT_EQ(db.FindConversation(0), nullptr);
}

} // namespace
