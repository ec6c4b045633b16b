/*
 * Puts into words what a conversation waits for once play has stopped. JudgeWait first asks the
 * store's own delivery walk for a due line; when that yields none, Collect follows the links
 * itself and gathers offered replies and false conditions in one NextSteps, from which the verdict
 * is picked. DescribeUnpublished stands apart: it lists the conditions on the links out of entry 0
 * without evaluating them.
 */
#include "tools/story/sim/WaitReport.h"

#include "narrative/DialogSysUtility.h"

#include <set>

namespace ghostline::story {

namespace {

struct NextSteps {
    std::vector<std::string> conditions; // of links whose condition is false
    std::vector<std::string> replies;    // player replies on offer
};

std::string Text(const plat::ConversationDatabase& db, const plat::DialogueEntry& e, bool menu) {
    if (!menu)
        return DialogSysUtility::GetSubtitle(db, e, false, true)->formattedText.text;
    const plat::ConversationRunner* r = DialogSysUtility::Runner();
    return plat::SubtitleBuilder::MakeResponse(db, e, r ? r->Language() : "").formattedText.text;
}

bool IsPlayer(const plat::ConversationDatabase& db, const plat::DialogueEntry& e) {
    // An actor id that is not in the database counts as not being the player.
    const plat::Actor* a = db.FindActor(e.actorId);
    return a && a->isPlayer;
}

void Collect(const plat::ConversationDatabase& db, const plat::DialogueEntry& from,
             std::set<const plat::DialogueEntry*>& visited, NextSteps& out) {
    for (const plat::Link& link : from.links) {
        const plat::DialogueEntry* n = db.FindEntry(link);
        // The insert both tests and marks the entry, so links that form a loop end here and an
        // entry reached by two routes is reported once.
        if (!n || !visited.insert(n).second)
            continue;
        // A false condition blocks the entry and whatever lies behind it, but the links beside it
        // are still looked at.
        if (!DialogSysUtility::ConditionHolds(*n)) {
            out.conditions.push_back(n->condition.str());
            continue;
        }
        if (IsPlayer(db, *n) && !DialogSysUtility::IsPlayerExceptions(*n)) {
            out.replies.push_back("\"" + Text(db, *n, true) + "\"");
            continue;
        }
        if (!n->HasActor() && n->script.empty()) {
            Collect(db, *n, visited, out); // a pass-through node
            continue;
        }
        return; // a line the store does not deliver now: the walk ends here
    }
}

std::string Join(const std::vector<std::string>& parts, const char* separator) {
    std::string out;
    // The separator goes before each part but the first: A and B give "A or B", and an empty list
    // gives an empty string.
    for (size_t i = 0; i < parts.size(); ++i)
        out += (i ? separator : "") + parts[i];
    return out;
}

} // namespace

Wait JudgeWait(const plat::ConversationDatabase& db, int conversationID,
               const std::vector<int32_t>& history) {
    // An empty history and one that ends in entry 0 both give 0 here, so history.empty() is asked
    // again below where the two must differ.
    const int lastID = history.empty() ? 0 : history.back();
    const plat::DialogueEntry* last = db.FindEntry(conversationID, lastID);
    if (!last)
        return {Wait::Kind::Unknown,
                "cannot be judged: entry " + std::to_string(lastID) + " does not exist"};
    const std::string after =
        history.empty() ? " (not started)" : " (after entry " + std::to_string(lastID) + ")";
    // What is due is what the store's own walk would deliver; the walk below only says what a
    // conversation waits for when nothing is.
    const int due = DialogSysUtility::TryFetchNextDialogEntry(nullptr, db, conversationID,
                                                              history.empty() ? -1 : lastID);
    // A result below 1 means there is no line to deliver, so entry 0 is never reported as due.
    if (const plat::DialogueEntry* line = due >= 1 ? db.FindEntry(conversationID, due) : nullptr)
        return {Wait::Kind::Due,
                "a line is due at the next pass: \"" + Text(db, *line, false) + "\"" + after};
    NextSteps next;
    // Starting with the last entry already visited keeps a link back to it from counting as a next
    // step.
    std::set<const plat::DialogueEntry*> visited{last};
    Collect(db, *last, visited, next);
    // Replies outrank conditions: with one reply on offer and another behind a false condition,
    // the verdict is Reply and the condition is not mentioned.
    if (!next.replies.empty())
        return {Wait::Kind::Reply,
                "waits for the player's reply: " + Join(next.replies, " or ") + after};
    if (!next.conditions.empty())
        return {Wait::Kind::Condition,
                "waits for a condition: " + Join(next.conditions, " or ") + after};
    return {Wait::Kind::Ended, "has ended" + after};
}

std::string DescribeUnpublished(const plat::ConversationDatabase& db, int conversationID) {
    const plat::DialogueEntry* start = db.FindEntry(conversationID, 0);
    if (!start)
        return "not published: it has no entry 0";
    std::vector<std::string> conditions;
    for (const plat::Link& link : start->links)
        if (const plat::DialogueEntry* n = db.FindEntry(link))
            conditions.push_back(n->condition.empty() ? "(none)" : n->condition.str());
    // Also reached when entry 0 has links but none of them leads to an existing entry.
    if (conditions.empty())
        return "not published: entry 0 has no comments to open it";
    return "not published: waits for a condition: " + Join(conditions, " or ");
}

} // namespace ghostline::story
