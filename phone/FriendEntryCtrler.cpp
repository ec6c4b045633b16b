/*
 * Holds one row of the friend list as a plain record and copies it to its nodes. The setters and
 * Reset also work before BindView has run; SyncView then brings the nodes up to the record, and
 * the row's button loads the conversation in dialogData.
 */
#include "phone/FriendEntryCtrler.h"

#include "narrative/DialogDataManager.h"
#include "phone/theme/Theme.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Text.h"
#include "platform/ui/UIAnimation.h"

namespace ghostline {

void FriendEntryCtrler::ViewMessageButtonPressed() {
    DialogDataManager::Instance().LoadMessagerDialog(dialogData.ConversationID());
    SetUnreadMsgNum(0);
}

void FriendEntryCtrler::SetStatus(CharacterData::Status s) {
    status = s;
    // Colour 0 is for online, 1 for every other status. SyncView comes through here too, so a
    // status written straight to the field still gets its colour.
    if (statusIndicator)
        statusIndicator->SetColor(statusColors[s == CharacterData::Status::Online ? 0 : 1]);
}

// Clears the record field by field and leaves selfNode and the button alone, so a reused entry
// keeps its node and listener. A new record field needs its line here, or the next character
// inherits the old value.
void FriendEntryCtrler::Reset() {
    portraitImg.reset();
    actorName.clear();
    latestMsg.clear();
    actorID = -1;
    status = CharacterData::Status::Online;
    unreadMsgInfoUI.Clear();
    dialogData = {};
    active = false;
    if (selfNode)
        selfNode->SetActive(false);
}

void FriendEntryCtrler::BindView(plat::ui::Node& node) {
    selfNode = &node;
    auto find = [&](const char* name) { return node.FindDeep(name); };
    if (auto* n = find("Portrait"))
        portraitView = n->GetWidget<plat::ui::Image>();
    if (auto* n = find("Name"))
        actorNameLabel = n->GetWidget<plat::ui::Text>();
    if (auto* n = find("Preview"))
        latestMsgLabel = n->GetWidget<plat::ui::Text>();
    if (auto* n = find("Status"))
        statusIndicator = n->GetWidget<plat::ui::Image>();
    statusColors[0] = theme::kOnline;
    statusColors[1] = theme::kOffline;
    if (auto* n = find("Badge")) {
        unreadMsgInfoUI.rootObj = n;
        if (auto* c = n->FindDeep("Count"))
            unreadMsgInfoUI.label = c->GetWidget<plat::ui::Text>();
    }
    viewMsgBtn = node.GetWidget<plat::ui::UIButton>();
    // Reads dialogData at the press, so the listener stays right for a reused entry.
    if (viewMsgBtn)
        viewMsgBtn->onClick.AddListener([this] { ViewMessageButtonPressed(); });
}

void FriendEntryCtrler::SyncView() {
    if (!selfNode)
        return;
    selfNode->SetActive(active);
    if (portraitView) {
        auto tex = portraitImg ? theme::TextureFor(portraitImg) : theme::FallbackPortrait(actorID);
        if (portraitView->sprite.texture != tex)
            portraitView->SetSprite(plat::ui::Sprite{tex});
        theme::SetInitial(portraitView->GetNode(), actorName, portraitImg != nullptr);
    }
    if (actorNameLabel && actorNameLabel->GetText() != actorName)
        actorNameLabel->SetText(actorName);
    if (latestMsgLabel && latestMsgLabel->GetText() != latestMsg)
        latestMsgLabel->SetText(latestMsg);
    SetStatus(status);
    unreadMsgInfoUI.Show();
}

} // namespace ghostline
