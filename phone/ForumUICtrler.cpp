/*
 * Fills the forum's entries from the dialogue database, keeps them in display order and decides
 * which carry the new mark. AddPost takes an entry from the pool, fills it and files it in
 * postInstances, postRoot and byConversation; changes then go to the record, and SyncView copies
 * the record to its nodes. The mark compares commentNum with seenCount, which DespawnAll leaves
 * alone, so a reload keeps what was read. A change to counts or marks outside UpdateCommentNum
 * must move told on, or the shortcut there would rely on an outdated count.
 */
#include "phone/ForumUICtrler.h"

#include "foundation/ESCacheMgr.h"
#include "narrative/CharacterManager.h"
#include "narrative/DialogDataManager.h"
#include "narrative/DialogSysUtility.h"
#include "narrative/DialogueSystem.h"
#include "phone/MessageBoxCtrler.h"
#include "phone/home/HomeTerms.h"
#include "phone/theme/Theme.h"
#include "platform/localization/Localization.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Node.h"
#include "platform/ui/ObjectPool.h"
#include "platform/ui/Text.h"
#include "platform/ui/UIAnimation.h"

#include <algorithm>
#include <cstdio>

namespace ghostline {

namespace {

// A post's picture, from the player's image store or the app's own pictures.
std::shared_ptr<plat::Image> LoadPicture(const std::string& name, bool fromImageStore) {
    if (fromImageStore) {
        ESCacheMgr* cache = ESCacheMgr::GetInstanceDirectly();
        auto img = cache ? cache->LoadImage(name) : std::nullopt;
        return img ? std::make_shared<plat::Image>(std::move(*img)) : nullptr;
    }
    return MessageBoxCtrler::resourceImageLoader ? MessageBoxCtrler::resourceImageLoader(name)
                                                 : nullptr;
}

} // namespace

// Looks the post up before touching any field: if the dialogue system or the start entry is
// missing, the entry keeps what it held. ShowPlayerPostPanel resets its entry first for this
// reason.
void PostEntryCtrler::SetContent(int postConversationID, int numPictures) {
    DialogueSystem* dialogue = DialogueSystem::GetInstanceDirectly();
    if (!dialogue)
        return;
    const plat::DialogueEntry* entry =
        dialogue->Database().FindEntry(postConversationID, ForumUICtrler::postDialogEntryID);
    if (!entry)
        return;
    auto line = DialogSysUtility::GetSubtitle(dialogue->Database(), *entry, false, true);
    message = line->formattedText.text;
    speakerName =
        line->speaker.displayName.empty() ? line->speaker.name : line->speaker.displayName;
    speakerActorID = line->speaker.actorId;
    if (speakerName.empty()) // a post whose first entry names nobody: the post's own actor
        speakerName = DialogSysUtility::GetActorName(dialogue->Database(), postConversationID);
    const auto& names = DialogSysUtility::GetAttachedImagePath(*entry);
    // With three names, -1 takes all three, 1 takes the first and 5 is cut down to three, so the
    // range below stays inside the list.
    size_t n = numPictures < 0 ? names.size() : std::min(names.size(), size_t(numPictures));
    pictures.assign(names.begin(), names.begin() + long(n));
    picturesFromImageStore = DialogSysUtility::IsImageFromImageStore(*entry);
}

void PostEntryCtrler::ViewDetailButtonPressed() {
    DialogDataManager::Instance().LoadPostDialog(conversationID);
}

// Moves a blank entry over this one, which clears each field not copied here. A view pointer added
// to the class needs its own line, or the entry loses that node when it is reused. The entry's
// address stays the same, which the button's listener and the lists of pointers rely on.
void PostEntryCtrler::Reset() {
    PostEntryCtrler blank;
    blank.list = list;
    blank.selfNode = selfNode;
    blank.nameLabel = nameLabel;
    blank.timeText = timeText;
    blank.msgLabel = msgLabel;
    blank.commentInfo = commentInfo;
    blank.portraitImg = portraitImg;
    blank.picture = picture;
    blank.newMark = newMark;
    blank.uiBtn = uiBtn;
    *this = std::move(blank);
    if (selfNode)
        selfNode->SetActive(false);
}

void PostEntryCtrler::BindView(plat::ui::Node& node) {
    using plat::ui::Node;
    selfNode = &node;
    auto text = [&node](const char* name) -> plat::ui::Text* {
        Node* n = node.FindDeep(name);
        return n ? n->GetWidget<plat::ui::Text>() : nullptr;
    };
    nameLabel = text("Name");
    timeText = text("Time");
    msgLabel = text("Message");
    commentInfo = text("Comments");
    if (Node* n = node.FindDeep("Portrait"))
        portraitImg = n->GetWidget<plat::ui::Image>();
    picture = node.FindDeep("Picture");
    newMark = node.FindDeep("New");
    uiBtn = node.GetWidget<plat::ui::UIButton>();
    // The listener reads conversationID at the press, so one binding serves whatever post the
    // entry holds later. A second BindView on the same node would add a second listener.
    if (uiBtn)
        uiBtn->onClick.AddListener([this] {
            if (conversationID < 0)
                return;
            ViewDetailButtonPressed();
            if (list)
                list->MarkRead(conversationID);
        });
}

void PostEntryCtrler::SyncView() {
    if (!selfNode)
        return;
    selfNode->SetActive(active);
    auto set = [](plat::ui::Text* t, const std::string& s) {
        if (t && t->GetText() != s)
            t->SetText(s);
    };
    set(nameLabel, speakerName);
    set(timeText, timeLabel);
    set(msgLabel, message);
    if (commentInfo)
        set(commentInfo,
            plat::Localization::Shared().Translate(HomeTerms::PostCommentCount, CommentCount()));
    if (newMark)
        newMark->SetActive(isNew);
    if (portraitImg) {
        CharacterManager* characters = CharacterManager::GetInstanceDirectly();
        auto portrait = characters ? characters->GetCharacterPortrait(speakerActorID) : nullptr;
        auto tex = portrait ? theme::TextureFor(portrait) : theme::FallbackPortrait(speakerActorID);
        if (portraitImg->sprite.texture != tex)
            portraitImg->SetSprite(plat::ui::Sprite{tex});
        theme::SetInitial(portraitImg->GetNode(), speakerName, portrait != nullptr);
    }
    if (picture) {
        auto img = pictures.empty() ? nullptr : LoadPicture(pictures[0], picturesFromImageStore);
        picture->SetActive(img != nullptr);
        if (img)
            if (auto* pic = picture->GetWidget<plat::ui::Image>())
                pic->SetSprite(plat::ui::Sprite{theme::TextureFor(img)});
    }
}

void PlayerPostPanelCtrler::OnPostButtonPressed() {
    // The button is locked, and drawn so, before the store handles the post, then unlocked once
    // the panel is hidden, ready for the next offer.
    postBtnInteractable = false;
    SyncView();
    DialogDataManager::Instance().TestAndAddUnpublishedPost(conversationID);
    postPanelObjActive = false;
    postBtnInteractable = true;
    SyncView();
}

void PlayerPostPanelCtrler::SyncView() {
    content.active = postPanelObjActive;
    content.SyncView();
    if (postPanelObj) {
        postPanelObj->SetActive(postPanelObjActive);
        // Keeps the panel as child 0; ForumUICtrler::SyncView numbers the posts from 1 on that
        // ground.
        postPanelObj->SetAsFirstSibling();
    }
    if (postBtn)
        postBtn->SetInteractable(postBtnInteractable);
}

// The index passed to AddPost is not negative, so a post without a seen count is not taken as
// read: it comes back new unless its thread is in front.
void ForumUICtrler::ReloadPosts(const std::vector<int32_t>& order) {
    DespawnAll();
    for (size_t i = 0; i < order.size(); ++i)
        AddPost(int(i), order[i]);
    if (postPanelCtrler.postPanelObjActive)
        ShowPlayerPostPanel(postPanelCtrler.conversationID);
}

std::string ForumUICtrler::TimeLabel(const plat::DateTime& time) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "%02d:%02d", time.Hour(), time.Minute());
    return buf;
}

std::string ForumUICtrler::PostTitle(int conversationID) {
    DialogueSystem* dialogue = DialogueSystem::GetInstanceDirectly();
    const plat::Conversation* c =
        dialogue ? dialogue->Database().FindConversation(conversationID) : nullptr;
    if (!c)
        return {};
    const std::string& title = c->title;
    size_t i = 0;
    // Each part of the tag may be missing: "S2 Harbour rumours" loses the S, the 2 and the space,
    // "3 Boats" loses the 3 and the space.
    if (i < title.size() && (title[i] == 'S' || title[i] == 's'))
        ++i;
    while (i < title.size() && title[i] >= '0' && title[i] <= '9')
        ++i;
    while (i < title.size() && title[i] == ' ')
        ++i;
    // A title that is nothing but a tag, such as "S2", is returned whole instead of as an empty
    // string.
    return i < title.size() ? title.substr(i) : title;
}

PostEntryCtrler* ForumUICtrler::Find(int conversationID) const {
    const Known* known = byConversation.Find(conversationID);
    return known ? known->entry : nullptr;
}

// Sets list even without UI, so the record knows its page before it has nodes. An entry that
// already has its node returns early; one made before the page had its template gets a node from a
// later SyncView.
void ForumUICtrler::BindEntry(PostEntryCtrler& entry) {
    static plat::ui::ObjectPool nodes;
    entry.list = this;
    if (entry.selfNode || !entryTemplate || !postRootNode)
        return;
    entry.BindView(nodes.Spawn(*entryTemplate, *postRootNode));
}

void ForumUICtrler::UpdateNewMark(PostEntryCtrler& entry) {
    DialogDataManager* store = DialogDataManager::GetInstanceDirectly();
    const int id = entry.conversationID;
    // The thread in front of the player: what arrives there is read as it comes.
    if (store && store->CurrentConversationID() == id)
        seenCount[id] = entry.commentNum;
    // No seen count makes the post new whatever its commentNum. With 3 seen, a commentNum of 3 is
    // read and 4 is new.
    const int* seen = seenCount.Find(id);
    entry.isNew = !seen || entry.commentNum > *seen;
}

void ForumUICtrler::MarkRead(int conversationID) {
    ++told;
    DialogDataManager* store = DialogDataManager::GetInstanceDirectly();
    seenCount[conversationID] = store ? int(store->GetDialogHistory(conversationID).size()) : 0;
    if (PostEntryCtrler* entry = Find(conversationID)) {
        // The history may have grown since the last count, so the entry is raised to it. With 4 in
        // the entry and 6 in the history, UpdateNewMark compares 6 with 6 and clears the mark.
        entry->commentNum = std::max(entry->commentNum, seenCount[conversationID]);
        UpdateNewMark(*entry);
    }
    SyncView();
}

bool ForumUICtrler::HasUnread() const {
    return std::any_of(postInstances.begin(), postInstances.end(),
                       [](const PostEntryCtrler* p) { return p->isNew; });
}

void ForumUICtrler::SyncView() {
    postPanelCtrler.SyncView();
    for (size_t i = 0; i < postRoot.size(); ++i) {
        PostEntryCtrler& entry = *postRoot[i];
        if (!entry.selfNode) {
            BindEntry(entry);
        }
        entry.SyncView();
        // With the panel present the post at i = 2 becomes child 3, without it child 2.
        if (entry.selfNode)
            entry.selfNode->SetSiblingIndex(int(i) + (postPanelCtrler.postPanelObj ? 1 : 0));
    }
    if (unreadBadge)
        unreadBadge->SetActive(HasUnread());
}

void ForumUICtrler::AddPost(int index, int conversationID) {
    PostEntryCtrler& entry = pool.Take();
    BindEntry(entry);
    if (index >= 0)
        postRoot.insert(postRoot.begin() + std::min(size_t(index), postRoot.size()), &entry);
    else
        postRoot.push_back(&entry);
    entry.active = true;
    entry.SetContent(conversationID, 1);
    entry.conversationID = conversationID;
    DialogDataManager& store = DialogDataManager::Instance();
    entry.timeLabel = TimeLabel(store.GetPostTime(store.GetConversationKey(conversationID)));
    postInstances.push_back(&entry);
    ++told;
    // A second entry for the same post leaves the first one in the map. The new record's at is 0
    // while told starts at 1, so the first UpdateCommentNum does not take the shortcut.
    byConversation.TryEmplace(conversationID, Known{&entry});
    entry.commentNum = int(store.GetDialogHistory(conversationID).size());
    // Posts loaded with the save were there before: only what comes later is new.
    if (index < 0 && !seenCount.Find(conversationID))
        seenCount[conversationID] = entry.commentNum;
    UpdateNewMark(entry);
    SyncView();
}

void ForumUICtrler::MakePostAtTop(int conversationID) {
    PostEntryCtrler* entry = Find(conversationID);
    if (!entry)
        return;
    std::erase(postRoot, entry);
    postRoot.insert(postRoot.begin(), entry);
    SyncView();
}

void ForumUICtrler::ShowPlayerPostPanel(int conversationID) {
    // Reset comes first: for an unknown post SetContent changes nothing, and the previous offer's
    // text would remain.
    postPanelCtrler.content.Reset();
    postPanelCtrler.postPanelObjActive = true;
    postPanelCtrler.content.SetContent(conversationID, -1);
    postPanelCtrler.conversationID = conversationID;
    postPanelCtrler.SyncView();
}

void ForumUICtrler::HidePlayPostPannel() {
    postPanelCtrler.postPanelObjActive = false;
    postPanelCtrler.SyncView();
}

void ForumUICtrler::DespawnAll() {
    for (PostEntryCtrler* p : postInstances)
        pool.Return(*p);
    postInstances.clear();
    byConversation.Clear();
    ++told;
    postRoot.clear();
    SyncView();
}

void ForumUICtrler::UpdateCommentNum(int conversationID, int count) {
    Known* known = byConversation.Find(conversationID);
    if (!known)
        return;
    DialogDataManager* store = DialogDataManager::GetInstanceDirectly();
    // With the thread in front, the mark may clear although the count is unchanged, because
    // UpdateNewMark raises the seen count; the shortcut must not skip that.
    const bool inFront = store && store->CurrentConversationID() == conversationID;
    if (known->at == told && known->count == count && !inFront)
        return; // as last told: the entry is as it was left
    PostEntryCtrler* entry = known->entry;
    // The store tells every post's count at every pass: only a change is drawn, and only on
    // its own entry (the order changes through MakePostAtTop), so that a pass over a long
    // forum does not redraw every entry once per post.
    const int countBefore = entry->commentNum;
    const bool newBefore = entry->isNew;
    entry->SetCommentNum(count);
    UpdateNewMark(*entry);
    // Recorded before the early return below, so an unchanged count is skipped at the next pass.
    // Say 4 were seen and the count comes as 6: the entry turns new and is drawn; 6 again, with
    // told unmoved, ends at the shortcut.
    known->count = count;
    known->at = told;
    if (entry->commentNum == countBefore && entry->isNew == newBefore)
        return;
    entry->SyncView();
    if (unreadBadge)
        unreadBadge->SetActive(HasUnread());
}

void ForumUICtrler::RefreshUI() {
    // The counts are set here without updating the Known records, so moving told on makes the next
    // UpdateCommentNum look at the entry again.
    ++told;
    DialogDataManager& store = DialogDataManager::Instance();
    for (PostEntryCtrler* p : postInstances) {
        p->SetCommentNum(int(store.GetDialogHistory(p->conversationID).size()));
        UpdateNewMark(*p);
    }
    SyncView();
}

} // namespace ghostline
