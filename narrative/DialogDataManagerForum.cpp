// Forum posts: publication when due, the random comment trickle, and opening a thread.
#include "foundation/TimeManager.h"
#include "narrative/DialogDataManager.h"
#include "narrative/DialogueSystem.h"
#include "narrative/SimpleDialogSystemTrigger.h"

#include <charconv>

namespace ghostline {

namespace {

// A conversation field read as an integer: 0 when missing or unreadable.
int IntField(const plat::Conversation& c, std::string_view title) {
    auto text = plat::FindField(c.fields, title);
    if (!text)
        return 0;
    int v = 0;
    auto [end, ec] = std::from_chars(text->data(), text->data() + text->size(), v);
    // The whole text must be a number: "-30" gives -30, while "30s", "+30" and " 30" all give 0,
    // because from_chars takes no leading plus or space and end must reach the end of the text.
    return ec == std::errc() && end == text->data() + text->size() ? v : 0;
}

// Three spellings count as true; a missing field, "1" or "yes" reads as false.
bool BoolField(const plat::Conversation& c, std::string_view title) {
    auto text = plat::FindField(c.fields, title);
    return text && (*text == "true" || *text == "True" || *text == "TRUE");
}

} // namespace

// Rebuilds both lists only when the flag is set, so code that changes publishedPosts must also set
// postListsStale, as AddNewPost and the reset do.
void DialogDataManager::RefreshPostLists() {
    if (!postListsStale)
        return;
    postListsStale = false;
    publishedList.assign(publishedPosts.begin(), publishedPosts.end());
    waitingPosts.clear();
    for (int id : allPostIDs)
        if (!publishedPosts.count(id))
            waitingPosts.push_back(id);
}

void DialogDataManager::TestUnPublishedPost() {
    const plat::ConversationDatabase& db = Db();
    RefreshPostLists();
    // By index, and checked again: a post published in this loop marks the lists stale and
    // leaves this one as it is until the next call.
    for (size_t i = 0; i < waitingPosts.size(); ++i) {
        const int id = waitingPosts[i];
        if (publishedPosts.count(id) || !DialogSysUtility::CanPostBeShown(db, id))
            continue;
        const plat::Conversation* c = db.FindConversation(id);
        if (!c)
            continue;
        const plat::Actor* author = db.FindActor(c->actorId);
        const bool byPlayer = author && author->isPlayer;
        // A post whose author is not found counts as not the player's and is published at once. A
        // manual player post is only offered: it stays in waitingPosts and is offered again on
        // each call while it can be shown.
        if (!byPlayer || !BoolField(*c, "ManualPost"))
            AddNewPost(id);
        else
            events.playerPostOffered.Raise(id);
    }
}

void DialogDataManager::TestAndAddUnpublishedPost(int conversationID) {
    if (!publishedPosts.count(conversationID))
        AddNewPost(conversationID);
}

// Does not check for duplicates itself. Both callers look in publishedPosts first; a second call
// for the same id would put it in postOrder twice.
void DialogDataManager::AddNewPost(int id) {
    const plat::ConversationDatabase& db = Db();
    const plat::Conversation* c = db.FindConversation(id);
    // TimeOffset moves only the recorded time, not the moment of publication: with a base
    // difference of 1000 s and an offset of -300, 700 is stored.
    AddPostTime(id, c ? IntField(*c, "TimeOffset") : 0);
    UpdateConversationTimeInfo(id);
    publishedPosts.insert(id);
    postListsStale = true;
    postOrder.insert(postOrder.begin(), id);
    events.postAdded.Raise(0, id);
    if (!DialogSysUtility::IsPlayerPost(id)) {
        NotificationMessage msg;
        msg.conversationID = id;
        msg.mainActorID = c ? c->actorId : -1;
        msg.SetContent(NotificationMessage::MessageType::NewPost,
                       DialogSysUtility::GetActorName(db, id), "", 1);
        notificationMsgList.Add(msg);
    }
}

// A conversation without a key gets no entry, and GetPostTime then answers with the current time.
void DialogDataManager::AddPostTime(int conversationID, int offsetInSecs) {
    const std::string& key = GetConversationKey(conversationID);
    if (!key.empty())
        postTimeMap[key] =
            TimeManager::GetBaseTimeDiffInSecs(TimeManager::CurrentTime()) + offsetInSecs;
}

plat::DateTime DialogDataManager::GetPostTime(const std::string& conversationKey) const {
    auto it = postTimeMap.find(conversationKey);
    if (it == postTimeMap.end())
        return TimeManager::CurrentTime();
    return TimeManager::GetTimeBasedOnTimeDiff(it->second);
}

// The open post advances through the dialogue trigger, and OnConversationLine records its lines as
// they play. Any other post has its new comments appended to the history here, without being
// played.
void DialogDataManager::UpdatePostDialog(int id) {
    const plat::ConversationDatabase& db = Db();
    std::vector<int32_t>& h = GetDialogHistory(id);
    // Read only when the post is walked: most passes leave a post alone, and its history's
    // last line is a cache miss of its own.
    auto last = [&h] { return h.empty() ? -1 : h.back(); };
    if (id == CurrentConversationID()) {
        if (DialogSysUtility::CurrentActiveConversationID() != -1) {
            // A running conversation is not started again; it only gets the chance to take an
            // automatic reply.
            OnConversationTimeout();
        } else {
            int next = DialogSysUtility::TryFetchNextDialogEntry(nullptr, db, id, last());
            if (next >= 1 && dialogTrigger) {
                dialogTrigger->initialDialogEntryID = next;
                dialogTrigger->StartConversation();
            }
        }
    } else if (Random() > 0.7) { // about three passes in ten let new comments in
        const std::vector<int>& p =
            DialogSysUtility::GetDialogEntryPath(nullptr, db, id, last(), -1);
        if (!p.empty()) {
            // 1 up to, not including, the number pending (1 when one is pending).
            int k = 1;
            // With 5 pending and Random() at 0.6, int(2.4) is 2, so k is 3. The min caps k at 4
            // even if Random() returned 1; with 2 pending k is 1.
            if (p.size() > 1)
                k = 1 + std::min(int(Random() * double(p.size() - 1)), int(p.size()) - 2);
            const std::string first = DialogSysUtility::GetActorName(db, id, p[0]);
            const std::string second = k >= 2 ? DialogSysUtility::GetActorName(db, id, p[1]) : "";
            h.insert(h.end(), p.begin(), p.begin() + k);
            UpdateConversationTimeInfo(id);
            events.historyGrew.Raise(id);
            const plat::Conversation* c = db.FindConversation(id);
            NotificationMessage msg;
            msg.conversationID = id;
            msg.mainActorID = c ? c->actorId : -1;
            msg.SetContent(NotificationMessage::MessageType::ReplyToTrackingPost, first, second, k);
            notificationMsgList.Add(msg);
            MakeRepliedPostAtTop(id);
        }
    }
    events.commentCountChanged.Raise(id, int(GetDialogHistory(id).size()));
}

// The event is raised before postOrder changes, so a listener reading the order there still sees
// the old one. Erasing first keeps the id in the list once.
void DialogDataManager::MakeRepliedPostAtTop(int conversationID) {
    events.postMovedToTop.Raise(conversationID);
    std::erase(postOrder, conversationID);
    postOrder.insert(postOrder.begin(), conversationID);
}

void DialogDataManager::LoadPostDialog(int id) {
    // The private chat sets its own validator on this same runner, so it has to be cleared before
    // a post plays.
    DialogueSystem::Instance().Runner().SetEntryValidator(nullptr);
    currentWindow = Window::PostThread;
    currentWindowConversationID = id;
    if (!dialogTrigger)
        return;
    dialogTrigger->initialDialogEntryID = -1;
    skipNextOne = false;
    ChatHistory replay;
    replay.conversationID = id;
    replay.postTime = GetPostTime(GetConversationKey(id));
    const std::vector<int32_t>& h = GetDialogHistory(id);
    // The last entry is left out because the trigger plays it live: of 3 entries, 0 and 1 are
    // replayed. Writing i + 1 keeps an empty history from wrapping the unsigned size.
    for (size_t i = 0; i + 1 < h.size(); ++i)
        AddHistoryLine(replay, id, h[i]);
    events.threadHistoryReady.Raise(replay);
    if (!h.empty()) {
        dialogTrigger->initialDialogEntryID = h.back();
        if (const plat::DialogueEntry* latest = Db().FindEntry(id, h.back()))
            SetLatestDialogEntrySequence(*latest);
        // The latest line is already in the history; this makes OnConversationLine drop it once
        // instead of recording it again.
        skipNextOne = true;
    }
    dialogTrigger->overrideDialogueUITrans = postOverrideDialogUI;
    dialogTrigger->conversationID = id;
    // Raised last, when the trigger already holds its conversation and first entry.
    OnPostDialogDataLoaded.Raise();
}

void DialogDataManager::ReloadPublishedPosts() {
    events.postsReloaded.Raise(postOrder);
}

} // namespace ghostline
