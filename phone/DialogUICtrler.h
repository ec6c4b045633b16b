// A chat window (private messages, and the forum's post thread): the bubbles in a scrolling
// list with the load-older control above them and an end marker below, the title, and the
// window's reply menu.
#pragma once

#include "phone/EntryPool.h"
#include "phone/MessageBoxCtrler.h"
#include "platform/dialogue/runner/DialoguePanels.h"
#include "platform/engine/Component.h"

#include <string>
#include <vector>

namespace ghostline {

class CustomMenuPanel;

class DialogUICtrler : public plat::Component, public plat::IConversationListener {
public:
    struct ListChild {
        enum class Kind { Bubble, LoadOlder, EndMarker } kind;
        MessageBoxCtrler* bubble = nullptr;
    };

    std::string viewTitle;
    int conversationID = -1;
    bool autoScroll = true;
    CustomMenuPanel* menuPanel = nullptr;
    bool loadOlderHistoryBtnVisible = false;
    std::vector<MessageBoxCtrler*> msgBoxGOs; // in the order added
    // The list's children, top to bottom.
    std::vector<ListChild> messagesRoot{{ListChild::Kind::LoadOlder}, {ListChild::Kind::EndMarker}};
    int scrollRequests = 0;

    void SetTitle(const std::string& title) { viewTitle = title; }
    MessageBoxCtrler& TakeBubble() { return pool.Take(); }
    void AddToList(MessageBoxCtrler& bubble, bool toFirst);
    void DespawnAll();
    void SetLoadOlderHistoryBtnVisible(bool visible) { loadOlderHistoryBtnVisible = visible; }
    void SetLoadOlderHistoryBtnTop();
    void DoScroll() { ++scrollRequests; }
    void HideResponses();

    // The bubbles top to bottom.
    std::vector<const MessageBoxCtrler*> Bubbles() const;

    void OnConversationLine(const plat::Subtitle& subtitle) override;
    void OnConversationResponseMenu(const std::vector<plat::Response>& responses) override;

private:
    EntryPool<MessageBoxCtrler> pool;
};

// Turns lines into bubbles of one side of a chat window (the player's, or everyone else's).
class MessagerUISubtitlePanel : public plat::ISubtitlePanel {
public:
    DialogUICtrler* DialogUiCtrler = nullptr;
    bool addNextToTop = false;

    void ShowSubtitle(const plat::Subtitle& subtitle) override;
};

// The reply menu of a window: the replies on offer until one is chosen.
class CustomMenuPanel : public plat::IResponseMenuPanel {
public:
    std::vector<plat::Response> responses;
    bool visible = false;
    double timeout = 0;
    int showCount = 0;

    void ShowResponses(const plat::Subtitle& subtitle, const std::vector<plat::Response>& r,
                       double timeoutSeconds) override;
    void HideResponses() override;
};

} // namespace ghostline
