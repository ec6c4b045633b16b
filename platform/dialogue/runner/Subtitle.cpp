/*
 * Fills the records for a line or a reply from a database entry. Build resolves the entry's two
 * characters through Character, then parses the text for the language into the caller's record,
 * which may be reused; MakeResponse returns a fresh one. Both records point to the entry instead
 * of copying it, so the entry must outlive them.
 */
#include "platform/dialogue/runner/Subtitle.h"

namespace plat {

void SubtitleBuilder::Character(const ConversationDatabase& db, int actorId,
                                std::string_view languageCode, CharacterInfo& out,
                                const ActorNames* names) {
    const Actor* actor = db.FindActor(actorId);
    if (!actor) {
        // Each field is set here too, or a reused record would keep the previous character's name
        // or portrait.
        out.actorId = kNoActor;
        out.name.clear();
        out.displayName.clear();
        out.isPlayer = true;
        out.portrait.clear();
        return;
    }
    out.actorId = actor->id;
    out.name = actor->name;
    // Without a name table the iterator is a dummy; testing names first keeps it from being
    // compared.
    if (auto it = names ? names->find(actor->id) : ActorNames::const_iterator();
        names && it != names->end())
        out.displayName = it->second;
    else
        out.displayName = actor->displayName.Get(languageCode, db.Settings().defaultLanguage);
    out.isPlayer = actor->isPlayer;
    out.portrait = actor->portrait;
}

void SubtitleBuilder::Build(const ConversationDatabase& db, const DialogueEntry& entry,
                            std::string_view languageCode, bool includeEntryTag, Subtitle& out,
                            const FormattedTextParser::VariableText& variableText,
                            const ActorNames* names) {
    Character(db, entry.actorId, languageCode, out.speaker, names);
    Character(db, entry.conversantId, languageCode, out.listener, names);
    std::string_view raw = entry.text.Get(languageCode, db.Settings().defaultLanguage);
    FormattedTextParser::ParseInto(out.formattedText, raw, db.Settings().emphases, variableText);
    out.sequence = entry.sequence;
    out.responseMenuSequence = entry.responseMenuSequence;
    out.dialogueEntry = &entry;
    if (includeEntryTag)
        out.entryTag = db.EntryTag(entry.conversationId, entry.id);
    else
        out.entryTag.clear();
}

Response SubtitleBuilder::MakeResponse(const ConversationDatabase& db, const DialogueEntry& entry,
                                       std::string_view languageCode,
                                       const FormattedTextParser::VariableText& variableText) {
    Response r;
    r.destination = {entry.conversationId, entry.id};
    r.destinationEntry = &entry;
    const std::string& fallback = db.Settings().defaultLanguage;
    std::string_view menu = entry.menuText.Get(languageCode, fallback);
    // The menu text has already tried the default language, so a default-language menu text wins
    // over an entry text in the requested language.
    std::string_view raw = menu.empty() ? entry.text.Get(languageCode, fallback) : menu;
    FormattedTextParser::ParseInto(r.formattedText, raw, db.Settings().emphases, variableText);
    return r;
}

} // namespace plat
