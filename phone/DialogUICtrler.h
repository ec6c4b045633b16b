// A chat window (private messages, and the forum's post thread): the bubbles in a scrolling
// list with the load-older control above them and an end marker below, the title, the
// window's reply menu, the scroll to the newest line and the "seen" triggers.
//
// The list's order lives in `messagesRoot` (the store reads it); when the window has its UI
// (`messagesRootNode` and the other view fields, set by the page builder), every change is
// mirrored in the nodes.
#pragma once

#include "narrative/DialogStoreEvents.h"
#include "phone/CustomMenuPanel.h"
#include "phone/EntryPool.h"
#include "phone/MessageBoxCtrler.h"
#include "platform/dialogue/runner/DialoguePanels.h"
#include "platform/engine/Component.h"
#include "platform/routine/Routine.h"
#include "platform/ui/Geometry.h"

#include <map>
#include <string>
#include <vector>

namespace plat::ui {
class Node;
class Text;
class ScrollRect;
} // namespace plat::ui

namespace ghostline {

class SimpleDialogSystemTrigger;
class MessagerUISubtitlePanel;
class PostEntryCtrler;

class DialogUICtrler : public plat::Component, public plat::IConversationListener {
public:
    static constexpr const char* ScrollRoutineTag = "ScrollEffect";
    static constexpr const char* SeenMessage = "MsgSeen";
    static constexpr int ScrollDelayFrames = 5;

    struct ListChild {
        enum class Kind { Bubble, LoadOlder, EndMarker } kind;
        MessageBoxCtrler* bubble = nullptr;
    };

    std::string viewTitle;
    int conversationID = -1;
    bool autoScroll = true;
    bool adjustMsgContainer = false;
    float containerYOffsetMin = 0;
    float initContainerOffset = 0;
    CustomMenuPanel* menuPanel = nullptr;
    // The starter of this window's conversations (the one whose conversation is the open one).
    SimpleDialogSystemTrigger* dialogTrigger = nullptr;
    // The sides a replayed history is shown on (without a player side, everyone's lines go on
    // the other side), and the post shown above a thread's comments (the post thread only).
    MessagerUISubtitlePanel* npcPanel = nullptr;
    MessagerUISubtitlePanel* pcPanel = nullptr;
    PostEntryCtrler* postHead = nullptr;
    bool loadOlderHistoryBtnVisible = false;
    std::vector<MessageBoxCtrler*> msgBoxGOs; // in the order added
    // The list's children, top to bottom.
    std::vector<ListChild> messagesRoot{{ListChild::Kind::LoadOlder}, {ListChild::Kind::EndMarker}};
    int scrollRequests = 0; // DoScroll calls
    int scrollsDone = 0;    // scrolls that reached the bottom

    // --- view (null without UI) ---
    plat::ui::Node* pageNode = nullptr; // the page the window lives on
    plat::ui::Text* viewTitleLabel = nullptr;
    plat::ui::Node* messagesRootNode = nullptr;
    plat::ui::ScrollRect* msgListScrollRect = nullptr;
    plat::ui::Node* messageWindowRectTrans = nullptr;
    plat::ui::Node* reachBottomHint = nullptr;
    plat::ui::Node* loadOlderHistoryBtn = nullptr;
    // The reply menu's panel: while a menu is offered the message area ends at the panel's
    // top edge, at whatever size the screen and the panel have now.
    plat::ui::Node* menuAreaNode = nullptr;
    plat::ui::Rect viewRect;
    bool needToCheckTriggerPos = false;
    double checkTimer = 0;
    bool menuOffered = false; // the last notification was a reply menu

    void SetTitle(const std::string& title);
    // A bubble record for a line; with a template (and the window's UI) it carries a node
    // built from that template.
    MessageBoxCtrler& TakeBubble(const plat::ui::Node* bubbleTemplate = nullptr);
    void AddToList(MessageBoxCtrler& bubble, bool toFirst);
    void DespawnAll();
    void SetLoadOlderHistoryBtnVisible(bool visible);
    void SetLoadOlderHistoryBtnTop();
    void DoScroll();
    void HideResponses();
    void StartCheckingMsgBoxTriggerPos() { needToCheckTriggerPos = true; }
    // A chat opens: the window empties and shows the history's lines (the latest one plays
    // live afterwards). The private messages' form sets the title and the load-older
    // control; the thread's form fills the post above the comments.
    void ShowHistory(const ChatHistory& history);
    void ShowThreadHistory(const ChatHistory& history);
    // Older lines above the shown ones; the load-older control moves above them.
    void ShowOlderLines(const ChatHistory& older);
    // The typing animation on the bubble before the end marker (the newest line); an empty
    // handle when there is none.
    plat::RoutineHandle TypeOnNewestBubble(TypingRequest request);
    // The player has left the window (its page is hiding, however it was left): a character
    // typing stops, and the window's conversation stops and is no longer the open one, so
    // that its next lines arrive as unread messages with their notification.
    void OnViewLeft();
    // One seen-trigger pass over the marked bubbles (Update runs it at most once a second).
    void CheckTriggerPositions();
    // Shows every bubble's record in its node.
    void SyncView();
    // Whether the window's page is on screen (always, without UI).
    bool IsWindowActive() const;

    // The bubbles top to bottom.
    std::vector<const MessageBoxCtrler*> Bubbles() const;

    void OnConversationLine(const plat::Subtitle& subtitle) override;
    void OnConversationResponseMenu(const std::vector<plat::Response>& responses) override;

protected:
    void Start() override;
    void Update() override;

private:
    plat::Routine ScrollRoutine();
    void ShowLine(const plat::Subtitle& line, bool toTop);
    void SetLowerAnchor(float y);
    // The message area's lower edge for the current state (a line, or a menu on offer).
    void ApplyLowerEdge();
    // The page's size and whether it was on screen when last laid out.
    plat::ui::Vec2 laidOutSize;
    bool laidOutActive = false;
    std::map<const plat::ui::Node*, EntryPool<MessageBoxCtrler>> pools;
};

// Turns lines into bubbles of one side of a chat window (the player's, or everyone else's).
class MessagerUISubtitlePanel : public plat::ISubtitlePanel {
public:
    DialogUICtrler* DialogUiCtrler = nullptr;
    bool addNextToTop = false;
    // The bubble template of this side (the player's carries the "RightAligned" tag).
    const plat::ui::Node* bubbleTemplate = nullptr;
    bool showPortraitForAll = false;
    MessageBoxCtrler* msgBoxInstance = nullptr; // only during one show operation

    void ShowSubtitle(const plat::Subtitle& subtitle) override;
    // Fills the bubble being shown; does nothing outside a show operation.
    void SetContent(const plat::Subtitle& subtitle);

private:
    bool rememberedColor = false;
    uint32_t defaultColor = 0x202020FF;
};

} // namespace ghostline
