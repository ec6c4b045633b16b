// Names one conversation of a conversation database (a character's private conversation).
#pragma once

#include <vector>

namespace plat {
class ConversationDatabase;
}

namespace ghostline {

class DialogDBAndConversation {
public:
    plat::ConversationDatabase* DialogDB() const { return m_dialogDB; }
    void SetDialogDB(plat::ConversationDatabase* db) { m_dialogDB = db; }
    int ConversationID() const { return m_conversationID; }
    void SetConversationID(int id) { m_conversationID = id; }

private:
    // Not owned: nothing here deletes it, so the database must outlive this object's use of it.
    plat::ConversationDatabase* m_dialogDB = nullptr;
    // Stays -1 until set; the setter does not check the id against the database.
    int m_conversationID = -1;
};

// One unowned database pointer shared by all the listed ids.
struct DialogDBAndConversationList {
    plat::ConversationDatabase* db = nullptr;
    std::vector<int> conversationList;
};

} // namespace ghostline
