/*
 * Loads the three parts of a content folder in turn and gathers their faults in one list instead
 * of stopping at the first, so one run reports as much as it can. Later checks run only when what
 * they read has loaded: the rule and script checks need a database without load errors, and the
 * cross-check of the characters needs both that database and the characters.
 */
#include "app/scene/GameContent.h"

#include "app/scene/ContentScriptCheck.h"
#include "narrative/ConversationRules.h"
#include "platform/localization/Localization.h"

#include <filesystem>

namespace ghostline {

GameContent GameContent::Load(const std::string& folder) {
    GameContent content;
    if (!std::filesystem::is_directory(folder)) {
        content.errors.push_back(folder + ": not a content folder");
        return content;
    }
    plat::DatabaseLoad db = plat::ConversationDatabase::LoadFolder(folder + "/dialogue");
    for (const std::string& line : db.ErrorLines())
        content.errors.push_back(line);
    // Moved even after a faulty load, so the checks below read content.database and ask db only
    // whether it was Ok.
    content.database = std::move(db.database);
    if (db.Ok()) {
        for (const plat::DatabaseError& e : CheckConversationRules(content.database))
            content.errors.push_back(e.ToString());
        for (std::string& line : CheckContentScripts(content.database))
            content.errors.push_back(std::move(line));
    }

    plat::LocalizationLoad terms =
        plat::Localization::Shared().LoadFolder(folder + "/localization");
    for (const std::string& line : terms.ErrorLines())
        content.errors.push_back(line);

    std::vector<plat::LoadError> charErrors;
    content.characters = CharacterDataCollection::LoadFile(folder + "/characters.json",
                                                           "characters.json", charErrors);
    for (const plat::LoadError& e : charErrors)
        content.errors.push_back(e.ToString());
    // Against a faulty database, a character could be blamed for an actor that merely failed to
    // load.
    if (!content.characters || !db.Ok())
        return content;

    // Each character must name a real actor and a real private conversation.
    for (size_t i = 0; i < content.characters->charDataList.size(); ++i) {
        const CharacterData& c = *content.characters->charDataList[i];
        // For the third character i is 2, and a missing actor's line begins "characters.json:
        // characters[2].actor".
        std::string place = "characters.json: characters[" + std::to_string(i) + "]";
        if (!content.database.FindActor(c.actor.ID()))
            content.errors.push_back(place + ".actor: no actor " + std::to_string(c.actor.ID()) +
                                     " in the conversation database");
        if (!content.database.FindConversation(c.dialogData.ConversationID()))
            content.errors.push_back(place + ".conversation: no conversation " +
                                     std::to_string(c.dialogData.ConversationID()) +
                                     " in the conversation database");
    }
    return content;
}

} // namespace ghostline
