// The content the game plays: the conversation database, the localization terms and the
// characters, loaded from a content folder. A faulty folder is reported file by file.
#pragma once

#include "narrative/CharacterDataCollection.h"
#include "platform/dialogue/database/ConversationDatabase.h"

#include <memory>
#include <string>
#include <vector>

namespace ghostline {

struct GameContent {
    plat::ConversationDatabase database;
    std::unique_ptr<CharacterDataCollection> characters;
    // "file:place: what is wrong", one line per fault.
    std::vector<std::string> errors;

    bool Ok() const { return errors.empty(); }

    // Loads dialogue/, localization/ (into the shared localization) and characters.json of
    // `folder`, and checks what the store needs beyond each loader's own checks: unique
    // conversation ids, links inside their conversation, no endless loops, each character's
    // actor and conversation present, and that the conversations' Lua and sequences can run
    // (ContentScriptCheck.h).
    static GameContent Load(const std::string& folder);
};

} // namespace ghostline
