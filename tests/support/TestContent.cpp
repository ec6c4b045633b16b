/*
 * Builds a GameContent from conversation JSON and a short list of characters, and hands its
 * ownership to the test.
 */
#include "tests/support/TestContent.h"

#include <gtest/gtest.h>

namespace ghostline::testing {

std::unique_ptr<GameContent> MakeTestContent(const char* json, const char* fileName,
                                             const std::vector<TestCharacter>& characters) {
    auto content = std::make_unique<GameContent>();
    plat::DatabaseLoad load = plat::ConversationDatabase::LoadText(json, fileName);
    // ADD_FAILURE marks the test as failed but does not stop it, so the function still goes on to
    // return a content object with whatever database the load produced.
    for (const std::string& line : load.ErrorLines())
        ADD_FAILURE() << line;
    content->database = std::move(load.database);
    content->characters = std::make_unique<CharacterDataCollection>();
    for (const TestCharacter& t : characters) {
        CharacterData c;
        c.actor.m_id = t.actor;
        c.dialogData.SetConversationID(t.conversation);
        c.defaultOrder = t.defaultOrder;
        c.unreadMsgNumKey = "actor" + std::to_string(t.actor) + "_unreadMsgNum";
        content->characters->Add(std::move(c));
    }
    return content;
}

} // namespace ghostline::testing
