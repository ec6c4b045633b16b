/*
 * Turns notification records into pooled entries and keeps the list in step with the store.
 * AddToList puts each new entry at the back of msgBoxGOs but first among its sibling nodes, so the
 * vector runs oldest first while the screen runs newest first. An entry's state sits in plain
 * fields, which work without nodes, and SyncView copies them to the view once there is one. A
 * click loads the conversation, whitens the entry and passes the read mark to the store by the
 * entry's position.
 */
#include "phone/NotificationListCtrler.h"

#include "narrative/CharacterManager.h"
#include "narrative/DialogDataManager.h"
#include "narrative/DialogSysUtility.h"
#include "phone/theme/Theme.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Node.h"
#include "platform/ui/ObjectPool.h"
#include "platform/ui/Text.h"
#include "platform/ui/UIAnimation.h"

#include <algorithm>

namespace ghostline {

// Runs again on each reuse and once after binding, so the button's earlier targets are cleared
// before the page for this id is pushed.
void NotificationEntryCtrler::SetConversationID(int id) {
    conversationID = id;
    navigation = DialogSysUtility::IsPostDialog(id) ? Page::PostThread : Page::PrivateMessage;
    if (uiBtn) {
        uiBtn->ClearNavigation();
        uiBtn->showTargets.push_back(navigation == Page::PostThread ? postThreadViewUIElement
                                                                    : messagerUIElement);
    }
}

void NotificationEntryCtrler::LoadDialog() {
    DialogDataManager::Instance().LoadDialog(conversationID);
}

// Marks only the entry's own copy and colour; OnEntryRead carries the mark to the store's record.
// The badges stay as they are.
void NotificationEntryCtrler::ButtonPressed() {
    msg.SetHasRead(true);
    SetBackground(kWhite);
    if (list)
        list->OnEntryRead(*this);
}

// The colour is kept in the field as well, because SyncView applies that field again and would
// otherwise bring back the old tint.
void NotificationEntryCtrler::SetBackground(uint32_t rgba) {
    backgroundColor = rgba;
    if (bgImage)
        bgImage->SetColor(plat::Colour::Hex(rgba));
}

// Hides the node but keeps the view pointers, so an entry taken again finds selfNode set and
// BindEntry has nothing to spawn.
void NotificationEntryCtrler::Reset() {
    conversationID = -1;
    msg = {};
    message.clear();
    backgroundColor = kWhite;
    navigation = Page::None;
    portrait.reset();
    if (selfNode)
        selfNode->SetActive(false);
    if (uiBtn)
        uiBtn->ClearNavigation();
}

// Must run once per entry: each call adds another click listener, and nothing here removes the
// earlier one. BindEntry ensures this by checking selfNode. The listener holds this, so the entry
// must keep its address while the button can be clicked.
void NotificationEntryCtrler::BindView(plat::ui::Node& node) {
    selfNode = &node;
    bgImage = node.GetWidget<plat::ui::Image>();
    if (auto* n = node.FindDeep("Message"))
        msgLabel = n->GetWidget<plat::ui::Text>();
    if (auto* n = node.FindDeep("Portrait"))
        portraitImg = n->GetWidget<plat::ui::Image>();
    uiBtn = node.GetWidget<plat::ui::UIButton>();
    if (uiBtn) {
        uiBtn->onClick.AddListener([this] {
            LoadDialog();
            ButtonPressed();
        });
    }
}

// Text and sprite are set only when they differ from what is shown, so repeated calls on an
// unchanged entry leave both alone.
void NotificationEntryCtrler::SyncView() {
    if (!selfNode)
        return;
    if (msgLabel && msgLabel->GetText() != message)
        msgLabel->SetText(message);
    if (portraitImg) {
        auto tex =
            portrait ? theme::TextureFor(portrait) : theme::FallbackPortrait(msg.mainActorID);
        if (portraitImg->sprite.texture != tex)
            portraitImg->SetSprite(plat::ui::Sprite{tex});
        // The record's text begins with the sender's name.
        theme::SetInitial(portraitImg->GetNode(), message, portrait != nullptr);
    }
    SetBackground(backgroundColor);
}

void NotificationListCtrler::SetTitle(const std::string& title) {
    viewTitle = title;
    if (viewTitleLabel)
        viewTitleLabel->SetText(title);
}

void NotificationListCtrler::AddToList(const NotificationMessage& msg) {
    NotificationEntryCtrler& entry = pool.Take();
    entry.list = this;
    BindEntry(entry);
    entry.message = msg.content;
    if (CharacterManager* characters = CharacterManager::GetInstanceDirectly())
        entry.portrait = characters->GetCharacterPortrait(msg.mainActorID);
    entry.SetConversationID(msg.conversationID);
    entry.SetNotificationMessage(msg);
    msgBoxGOs.push_back(&entry);
    if (entry.selfNode) {
        entry.selfNode->SetActive(true);
        entry.selfNode->SetLocalScale({1, 1});
        entry.selfNode->SetAsFirstSibling();
    }
    if (!msg.hasRead) {
        entry.backgroundColor = unreadMsgBGColor;
        // A single unread record switches on all the badges, whatever their number.
        std::fill(unreadMsgNotificationUI.begin(), unreadMsgNotificationUI.end(), true);
    } else {
        entry.backgroundColor = kWhite;
    }
    entry.SyncView();
    ShowBadges();
}

// Does nothing for an entry that has its nodes already, or while the page has no template or root.
// The node pool is static, so all lists share it. SetConversationID runs again at the end because
// an id set before binding had no button to receive its target.
void NotificationListCtrler::BindEntry(NotificationEntryCtrler& entry) {
    static plat::ui::ObjectPool nodes;
    if (entry.selfNode || !entryTemplate || !messagesRoot)
        return;
    entry.BindView(nodes.Spawn(*entryTemplate, *messagesRoot));
    entry.SetConversationID(entry.conversationID); // the button's navigation
}

// Walks from oldest to newest and moves each newly bound node to the front, so entries A, B, C
// added before the UI existed end up shown as C, B, A.
void NotificationListCtrler::SyncView() {
    for (NotificationEntryCtrler* e : msgBoxGOs) {
        if (!e->selfNode) {
            BindEntry(*e);
            if (e->selfNode)
                e->selfNode->SetAsFirstSibling();
        }
        e->SyncView();
    }
    ShowBadges();
}

// The index counts from the oldest entry, as in msgBoxGOs, not from the top of the screen. One out
// of range is ignored.
void NotificationListCtrler::RemoveFromList(size_t index) {
    if (index >= msgBoxGOs.size())
        return;
    pool.Return(*msgBoxGOs[index]);
    msgBoxGOs.erase(msgBoxGOs.begin() + long(index));
}

void NotificationListCtrler::RemoveAll() {
    for (NotificationEntryCtrler* e : msgBoxGOs)
        pool.Return(*e);
    msgBoxGOs.clear();
}

void NotificationListCtrler::OnEntryRead(const NotificationEntryCtrler& entry) {
    auto it = std::find(msgBoxGOs.begin(), msgBoxGOs.end(), &entry);
    DialogDataManager* store = DialogDataManager::GetInstanceDirectly();
    if (it == msgBoxGOs.end() || !store || !mirrorsStore)
        return;
    const size_t index = size_t(it - msgBoxGOs.begin());
    // Only when the page mirrors the store's records (entries added by hand do not).
    const std::vector<NotificationMessage>& records = store->Notifications();
    // The position alone is not trusted: text and conversation must match too, so if the two lists
    // have drifted apart no other record is marked read. The hasRead flags are left out of the
    // comparison, since ButtonPressed has already changed the entry's.
    if (index >= records.size() || records[index].content != entry.msg.content ||
        records[index].conversationID != entry.msg.conversationID)
        return;
    store->SetNotificationRead(index);
}

// Changes the badges and the colours only; each entry's msg.hasRead keeps its value.
void NotificationListCtrler::ReadAllNotificationMsg() {
    std::fill(unreadMsgNotificationUI.begin(), unreadMsgNotificationUI.end(), false);
    for (NotificationEntryCtrler* e : msgBoxGOs)
        e->SetBackground(kWhite);
    ShowBadges();
}

void NotificationListCtrler::RefreshUI() {
    if (!messagesRoot)
        return;
    for (const auto& child : messagesRoot->Children())
        child->SetLocalScale({1, 1});
}

void NotificationListCtrler::ShowBadges() {
    // Stops at the shorter of the two vectors, so a flag without a node, or a node without a flag,
    // is skipped.
    for (size_t i = 0; i < badgeNodes.size() && i < unreadMsgNotificationUI.size(); ++i)
        if (badgeNodes[i])
            badgeNodes[i]->SetActive(unreadMsgNotificationUI[i]);
}

std::vector<const NotificationEntryCtrler*> NotificationListCtrler::DisplayOrder() const {
    return {msgBoxGOs.rbegin(), msgBoxGOs.rend()};
}

} // namespace ghostline
