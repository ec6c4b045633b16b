#include "phone/ForumUICtrler.h"

#include "narrative/DialogDataManager.h"
#include "narrative/DialogSysUtility.h"
#include "narrative/DialogueSystem.h"

#include <algorithm>
#include <cstdio>

namespace ghostline {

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
    size_t n = numPictures < 0 ? names.size() : std::min(names.size(), size_t(numPictures));
    pictures.assign(names.begin(), names.begin() + long(n));
    picturesFromImageStore = DialogSysUtility::IsImageFromImageStore(*entry);
}

void PostEntryCtrler::ViewDetailButtonPressed() {
    DialogDataManager::Instance().LoadPostDialog(conversationID);
}

void PostEntryCtrler::Reset() {
    *this = PostEntryCtrler();
}

void PlayerPostPanelCtrler::OnPostButtonPressed() {
    postBtnInteractable = false;
    DialogDataManager::Instance().TestAndAddUnpublishedPost(conversationID);
    postPanelObjActive = false;
    postBtnInteractable = true;
}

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
    if (i < title.size() && (title[i] == 'S' || title[i] == 's'))
        ++i;
    while (i < title.size() && title[i] >= '0' && title[i] <= '9')
        ++i;
    while (i < title.size() && title[i] == ' ')
        ++i;
    return i < title.size() ? title.substr(i) : title;
}

PostEntryCtrler* ForumUICtrler::Find(int conversationID) const {
    auto it = byConversation.find(conversationID);
    return it == byConversation.end() ? nullptr : it->second;
}

void ForumUICtrler::AddPost(int index, int conversationID) {
    PostEntryCtrler& entry = pool.Take();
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
    byConversation.try_emplace(conversationID, &entry);
}

void ForumUICtrler::MakePostAtTop(int conversationID) {
    PostEntryCtrler* entry = Find(conversationID);
    if (!entry)
        return;
    std::erase(postRoot, entry);
    postRoot.insert(postRoot.begin(), entry);
}

void ForumUICtrler::ShowPlayerPostPanel(int conversationID) {
    postPanelCtrler.content.Reset();
    postPanelCtrler.postPanelObjActive = true;
    postPanelCtrler.content.SetContent(conversationID, -1);
    postPanelCtrler.conversationID = conversationID;
}

void ForumUICtrler::HidePlayPostPannel() {
    postPanelCtrler.postPanelObjActive = false;
}

void ForumUICtrler::DespawnAll() {
    for (PostEntryCtrler* p : postInstances)
        pool.Return(*p);
    postInstances.clear();
    byConversation.clear();
    postRoot.clear();
}

void ForumUICtrler::UpdateCommentNum(int conversationID, int count) {
    if (PostEntryCtrler* entry = Find(conversationID))
        entry->SetCommentNum(count);
}

void ForumUICtrler::RefreshUI() {
    DialogDataManager& store = DialogDataManager::Instance();
    for (PostEntryCtrler* p : postInstances)
        p->SetCommentNum(int(store.GetDialogHistory(p->conversationID).size()));
}

} // namespace ghostline
