// The line record (subtitle) the runner hands to panels and listeners, the reply record of a
// reply menu, and their construction from database entries.
#pragma once

#include "platform/dialogue/database/ConversationDatabase.h"
#include "platform/dialogue/database/FormattedText.h"

#include <string>
#include <string_view>
#include <unordered_map>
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

// Names shown for actors instead of their display names in the content, by actor id (set at
// run time: the player's own name). The content itself stays as loaded.
using ActorNames = std::unordered_map<int, std::string>;

class SubtitleBuilder {
public:
    // Fills `out` from the entry: speaker and listener from its actor and conversant, the text
    // in `languageCode` (falling back to the database's default language) parsed with the
    // database's emphases, and the entry tag when asked. Reuses out's storage.
    // A name in `names` replaces the actor's display name.
    static void Build(const ConversationDatabase& db, const DialogueEntry& entry,
                      std::string_view languageCode, bool includeEntryTag, Subtitle& out,
                      const FormattedTextParser::VariableText& variableText = {},
                      const ActorNames* names = nullptr);
    static void Character(const ConversationDatabase& db, int actorId,
                          std::string_view languageCode, CharacterInfo& out,
                          const ActorNames* names = nullptr);
    // The reply text: the menu text, else the subtitle text.
    static Response MakeResponse(const ConversationDatabase& db, const DialogueEntry& entry,
                                 std::string_view languageCode,
                                 const FormattedTextParser::VariableText& variableText = {});
};

} // namespace plat
