// The content rules the dialogue store relies on: unique conversation ids, links that stay in
// their conversation, unique character ranks and unread keys.
#include "narrative/CharacterDataCollection.h"
#include "narrative/ConversationRules.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

using namespace ghostline;

namespace {

// A raw string that adjacent literals join into each case's JSON. It brings no braces of its own,
// so a case opens with a brace before it and goes on with a comma after it. Actor 1 is the player,
// which the loop cases rely on.
#define ACTORS R"("actors": [{"id": 1, "name": "P", "isPlayer": true}, {"id": 2, "name": "M"}])"

// The text has to load without errors, because the rules are checked on a database that is already
// well formed. The faults come back as text in the order the check found them.
std::vector<std::string> RuleErrors(const char* json) {
    plat::DatabaseLoad load = plat::ConversationDatabase::LoadText(json, "db.json");
    EXPECT_TRUE(load.Ok()) << ::testing::PrintToString(load.ErrorLines());
    std::vector<std::string> out;
    for (const plat::DatabaseError& e : CheckConversationRules(load.database))
        out.push_back(e.ToString());
    return out;
}

} // namespace

TEST(ConversationRulesTest, DuplicateIdsAndLinksIntoAnotherConversationAreFaults) {
    struct Case {
        const char* name;
        const char* json;
        std::vector<std::string> errors;
    };
    // The places in the messages count list positions from 0, not ids: the second conversation
    // with id 5 is conversations[1]. Naming the conversation in a link is no fault in itself;
    // {"conversation": 1, "entry": 2} inside conversation 1 passes. A loop is reported once, as 0
    // -> 1 -> 0 at entry 0. In the last case 1 -> 2 -> 1 passes because entry 2 belongs to the
    // player, and 1 -> 3 -> 1 because entry 3 has a condition.
    const Case cases[] = {
        {"Sound",
         "{" ACTORS R"(, "conversations": [
           {"id": 1, "title": "A", "actor": 2, "conversant": 1, "entries": [{"id": 0, "actor": null, "links": [1]}, {"id": 1, "actor": 2}]},
           {"id": 2, "title": "B", "actor": 2, "conversant": 1, "entries": [{"id": 0, "actor": null}]}]})",
         {}},
        {"DuplicateId",
         "{" ACTORS R"(, "conversations": [
           {"id": 5, "title": "First", "actor": 2, "conversant": 1, "entries": [{"id": 0, "actor": null}]},
           {"id": 5, "title": "Second", "actor": 2, "conversant": 1, "entries": [{"id": 0, "actor": null}]}]})",
         {"db.json:conversations[1].id: conversation id 5 is also used by conversations[0] in "
          "db.json"}},
        {"LinkIntoAnotherConversation",
         "{" ACTORS R"(, "conversations": [
           {"id": 1, "title": "A", "actor": 2, "conversant": 1, "entries": [{"id": 0, "actor": null, "links": [1]},
             {"id": 1, "actor": 2, "links": [{"conversation": 1, "entry": 2}, {"conversation": 2, "entry": 0}]},
             {"id": 2, "actor": 2}]},
           {"id": 2, "title": "B", "actor": 2, "conversant": 1, "entries": [{"id": 0, "actor": null}]}]})",
         {"db.json:conversations[0].entries[1].links[1]: entry 1 of conversation 1 links into "
          "conversation 2 (entry 0); links must stay inside their conversation"}},
        {"LinkBackToTheStart",
         "{" ACTORS R"(, "conversations": [
           {"id": 1, "title": "A", "actor": 2, "conversant": 1, "entries": [{"id": 0, "actor": null, "links": [1]},
             {"id": 1, "actor": 2, "links": [0]}]}]})",
         {"db.json:conversations[0].entries[0].links: entries 0 -> 1 -> 0 of conversation 1 lead "
          "back to themselves with no reply or condition between: an open chat would play them "
          "endlessly"}},
        {"LoopsAReplyOrAConditionCanStop",
         "{" ACTORS R"(, "conversations": [
           {"id": 1, "title": "A", "actor": 2, "conversant": 1, "entries": [{"id": 0, "actor": null, "links": [1]},
             {"id": 1, "actor": 2, "links": [2, 3]}, {"id": 2, "actor": 1, "links": [1]},
             {"id": 3, "actor": 2, "condition": "Variable[\"again\"]", "links": [1]}]}]})",
         {}},
    };
    // Whole lists are compared, so an extra fault, a missing one or a changed order fails the
    // case.
    for (const Case& c : cases)
        EXPECT_EQ(RuleErrors(c.json), c.errors) << c.name;
}

TEST(CharacterFileTest, DuplicateRanksAndUnreadKeysAreRefusedWithTheirPlaces) {
    struct Case {
        const char* name;
        const char* characters; // the list's items
        std::vector<std::string> errors;
    };
    // Of two characters that clash, the later one is reported and the message names the earlier
    // one. An empty key and an absent key give the same message, and two characters without a key
    // are not reported as duplicates of each other.
    const Case cases[] = {
        {"Sound",
         R"({"actor": 2, "conversation": 2, "defaultOrder": 0, "unreadKey": "a2"},
            {"actor": 3, "conversation": 3, "defaultOrder": 1, "unreadKey": "a3"})",
         {}},
        {"DuplicateRank",
         R"({"actor": 2, "conversation": 2, "defaultOrder": 1, "unreadKey": "a2"},
            {"actor": 3, "conversation": 3, "defaultOrder": 1, "unreadKey": "a3"})",
         {"characters.json:characters[1].defaultOrder: defaultOrder 1 is also the defaultOrder "
          "of characters[0] (actor 2)"}},
        {"DuplicateKey",
         R"({"actor": 2, "conversation": 2, "defaultOrder": 0, "unreadKey": "same"},
            {"actor": 3, "conversation": 3, "defaultOrder": 1, "unreadKey": "same"})",
         {"characters.json:characters[1].unreadKey: unread key \"same\" is also the key of "
          "characters[0] (actor 2)"}},
        {"EmptyAndMissingKeys",
         R"({"actor": 2, "conversation": 2, "defaultOrder": 0, "unreadKey": ""},
            {"actor": 3, "conversation": 3, "defaultOrder": 1})",
         {"characters.json:characters[0].unreadKey: the unread key of actor 2 is missing or "
          "empty",
          "characters.json:characters[1].unreadKey: the unread key of actor 3 is missing or "
          "empty"}},
    };
    // The process id keeps test runs that go on at the same time from writing to the same file.
    const std::string path = (std::filesystem::temp_directory_path() /
                              ("ghostline-characters-" + std::to_string(::getpid()) + ".json"))
                                 .string();
    for (const Case& c : cases) {
        // The stream is a temporary, so it is flushed and closed at the end of this statement,
        // before the file is loaded. Opening it again empties the file of the case before.
        std::ofstream(path) << "{\"characters\": [" << c.characters << "]}";
        std::vector<plat::LoadError> errors;
        // The second argument is the name the messages use, so the expected texts do not depend on
        // the temporary path.
        auto collection = CharacterDataCollection::LoadFile(path, "characters.json", errors);
        std::vector<std::string> lines;
        for (const plat::LoadError& e : errors)
            lines.push_back(e.ToString());
        EXPECT_EQ(lines, c.errors) << c.name;
        // One fault refuses the whole file: the result is null even if the other characters are
        // sound.
        EXPECT_EQ(collection != nullptr, c.errors.empty()) << c.name;
    }
    std::filesystem::remove(path);
}
