// The line record (subtitle) the runner hands to panels and listeners, the reply record of a
// reply menu, and their construction from database entries.
#pragma once

#include "platform/dialogue/database/ConversationDatabase.h"
#include "platform/dialogue/database/FormattedText.h"

#include <string>
#include <string_view>
#include <vector>

namespace plat {

// Who speaks or listens. An actor the database does not know has id -1, no names, player type
// and no portrait, so that lines of unknown speakers never look like a character's.
struct CharacterInfo {
    int actorId = kNoActor;
    std::string name;        // database name
    std::string displayName; // "Display Name" in the line's language
    bool isPlayer = true;
    std::string portrait;
};

struct Subtitle {
    CharacterInfo speaker;
    CharacterInfo listener;
    FormattedText formattedText;
    std::string sequence;             // the entry's current sequence
    std::string responseMenuSequence; // its current reply-menu sequence
    const DialogueEntry* dialogueEntry = nullptr;
    std::string entryTag; // empty unless asked for
};

// One reply of a reply menu: the player entry it leads to and its menu text.
struct Response {
    Link destination;
    const DialogueEntry* destinationEntry = nullptr;
    FormattedText formattedText;
};

class SubtitleBuilder {
public:
    // Fills `out` from the entry: speaker and listener from its actor and conversant, the text
    // in `languageCode` (falling back to the database's default language) parsed with the
    // database's emphases, and the entry tag when asked. Reuses out's storage.
    static void Build(const ConversationDatabase& db, const DialogueEntry& entry,
                      std::string_view languageCode, bool includeEntryTag, Subtitle& out,
                      const FormattedTextParser::VariableText& variableText = {});
    static void Character(const ConversationDatabase& db, int actorId,
                          std::string_view languageCode, CharacterInfo& out);
    // The reply text: the menu text, else the subtitle text.
    static Response MakeResponse(const ConversationDatabase& db, const DialogueEntry& entry,
                                 std::string_view languageCode,
                                 const FormattedTextParser::VariableText& variableText = {});
};

} // namespace plat
