/*
 * Runs a chat window: its list of bubbles, scrolling, typing animation and the space left above
 * the reply menu. A line goes from ShowLine to the player's or the other side's panel, whose
 * ShowSubtitle takes a pooled bubble, puts it in the list and then fills it. messagesRoot holds
 * the display order, including the load-older button and the end marker, while msgBoxGOs holds the
 * bubbles in order of arrival; both must change together. Scene nodes mirror the list where there
 * is a message area, and without one the same list works alone.
 */
#include "phone/DialogUICtrler.h"

#include "narrative/CharacterManager.h"
#include "narrative/DialogDataManager.h"
#include "narrative/DialogSysUtility.h"
#include "narrative/DialogueSystem.h"
#include "narrative/SimpleDialogSystemTrigger.h"
#include "phone/CustomMenuPanel.h"
#include "phone/ForumUICtrler.h"
#include "phone/UIUtility.h"
#include "platform/dialogue/lua/LuaEnvironment.h"
#include "platform/engine/Engine.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/ObjectPool.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/Text.h"

#include <algorithm>

namespace ghostline {

namespace {

// One node pool for every window, built on first use.
plat::ui::ObjectPool& BubbleNodePool() {
    static plat::ui::ObjectPool pool;
    return pool;
}

} // namespace

void DialogUICtrler::SetTitle(const std::string& title) {
    viewTitle = title;
    if (viewTitleLabel)
        viewTitleLabel->SetText(title);
}

MessageBoxCtrler& DialogUICtrler::TakeBubble(const plat::ui::Node* bubbleTemplate) {
    // With no message area there is no parent for nodes, so all such bubbles share the pool under
    // the null key.
    if (!messagesRootNode)
        bubbleTemplate = nullptr;
    MessageBoxCtrler& bubble = pools[bubbleTemplate].Take();
    // DespawnAll returns the bubble under this key, so a bubble taken again already has nodes of
    // the right template and spawns none.
    bubble.poolKey = bubbleTemplate;
    if (bubbleTemplate && !bubble.selfRectTrans)
        bubble.BindView(BubbleNodePool().Spawn(*bubbleTemplate, *messagesRootNode));
    return bubble;
}

void DialogUICtrler::AddToList(MessageBoxCtrler& bubble, bool toFirst) {
    bubble.active = true;
    ListChild child{ListChild::Kind::Bubble, &bubble};
    // The front lies above the load-older button too, which is why ShowOlderLines moves that
    // button back up afterwards.
    if (toFirst)
        messagesRoot.insert(messagesRoot.begin(), child);
    else
        messagesRoot.push_back(child);
    // The end marker always stays last.
    auto marker = std::find_if(messagesRoot.begin(), messagesRoot.end(), [](const ListChild& c) {
        return c.kind == ListChild::Kind::EndMarker;
    });
    if (marker != messagesRoot.end()) {
        // Copied first, because erasing invalidates the iterator. With a marker E, adding b2 to
        // [b1, E] gives [b1, E, b2] and then [b1, b2, E].
        ListChild m = *marker;
        messagesRoot.erase(marker);
        messagesRoot.push_back(m);
    }
    // Appended even when the bubble went to the top, so this list's order is not the order on
    // screen.
    msgBoxGOs.push_back(&bubble);

    if (plat::ui::Node* node = bubble.selfRectTrans) {
        if (node->Parent() != messagesRootNode && messagesRootNode)
            node->SetParent(messagesRootNode, false);
        node->SetActive(true);
        if (toFirst)
            node->SetAsFirstSibling();
        else
            node->SetAsLastSibling();
        if (reachBottomHint)
            reachBottomHint->SetAsLastSibling();
        bubble.SyncView();
    }
}

void DialogUICtrler::DespawnAll() {
    for (MessageBoxCtrler* b : msgBoxGOs) {
        if (b->selfRectTrans)
            b->selfRectTrans->SetActive(false);
        pools[static_cast<const plat::ui::Node*>(b->poolKey)].Return(*b);
    }
    msgBoxGOs.clear();
    // Only the bubbles go; the load-older button and the end marker keep their places for the next
    // conversation.
    std::erase_if(messagesRoot,
                  [](const ListChild& c) { return c.kind == ListChild::Kind::Bubble; });
    needToCheckTriggerPos = false;
}

void DialogUICtrler::OnViewLeft() {
    for (MessageBoxCtrler* b : msgBoxGOs)
        b->StopTyping();
    // Only this window's own conversation: another window may have opened one meanwhile.
    if (dialogTrigger && conversationID >= 0 && dialogTrigger->conversationID == conversationID)
        dialogTrigger->StopCurrentConversation();
}

void DialogUICtrler::SetLoadOlderHistoryBtnVisible(bool visible) {
    loadOlderHistoryBtnVisible = visible;
    if (loadOlderHistoryBtn)
        loadOlderHistoryBtn->SetActive(visible);
}

void DialogUICtrler::SetLoadOlderHistoryBtnTop() {
    auto it = std::find_if(messagesRoot.begin(), messagesRoot.end(),
                           [](const ListChild& c) { return c.kind == ListChild::Kind::LoadOlder; });
    if (it == messagesRoot.end())
        return;
    ListChild c = *it;
    messagesRoot.erase(it);
    messagesRoot.insert(messagesRoot.begin(), c);
    if (loadOlderHistoryBtn)
        loadOlderHistoryBtn->SetAsFirstSibling();
}

void DialogUICtrler::DoScroll() {
    ++scrollRequests;
    // A burst of lines gives one scroll: a request while one waits is dropped.
    if (IsActiveAndEnabled())
        StartRoutine(ScrollRoutineTag, plat::TagRule::DropIfRunning, ScrollRoutine());
}

plat::Routine DialogUICtrler::ScrollRoutine() {
    // The bubbles' layout settles in the frames after a line arrives.
    co_await plat::WaitFrames(ScrollDelayFrames);
    if (msgListScrollRect) {
        // The scroll position is a share of the content's height, so the layout must be current
        // before it is set. Movement is stopped so that leftover speed does not carry the list
        // away from the newest line.
        if (plat::ui::Canvas* canvas = msgListScrollRect->GetNode().GetCanvas())
            canvas->EnsureLayout();
        msgListScrollRect->StopMovement();
        msgListScrollRect->SetVerticalNormalizedPosition(0);
    }
    ++scrollsDone;
}

void DialogUICtrler::HideResponses() {
    if (menuPanel)
        menuPanel->HideResponses();
}

void DialogUICtrler::ShowLine(const plat::Subtitle& line, bool toTop) {
    // A player's line falls back to the other panel when the window has none for the player.
    MessagerUISubtitlePanel* panel = line.speaker.isPlayer && pcPanel ? pcPanel : npcPanel;
    if (!panel)
        return;
    // Holds for a single line: ShowSubtitle clears it again.
    panel->addNextToTop = toTop;
    panel->ShowSubtitle(line);
}

void DialogUICtrler::ShowHistory(const ChatHistory& history) {
    DespawnAll();
    SetTitle(history.title);
    conversationID = history.conversationID;
    SetLoadOlderHistoryBtnVisible(history.hasOlder);
    for (const plat::Subtitle& line : history.lines)
        ShowLine(line, false);
}

void DialogUICtrler::ShowThreadHistory(const ChatHistory& history) {
    DespawnAll();
    conversationID = history.conversationID;
    if (postHead) {
        postHead->Reset();
        postHead->SetContent(history.conversationID, -1);
        postHead->conversationID = history.conversationID;
        postHead->timeLabel = ForumUICtrler::TimeLabel(history.postTime);
    }
    for (const plat::Subtitle& line : history.lines)
        ShowLine(line, false);
}

void DialogUICtrler::ShowOlderLines(const ChatHistory& older) {
    // Each goes on top, so the newest of them first.
    for (auto it = older.lines.rbegin(); it != older.lines.rend(); ++it)
        ShowLine(*it, true);
    // The lines just added went in above the button, so it has to return to the top.
    SetLoadOlderHistoryBtnTop();
    SetLoadOlderHistoryBtnVisible(older.hasOlder);
}

plat::RoutineHandle DialogUICtrler::TypeOnNewestBubble(TypingRequest request) {
    // The newest bubble sits just before the end marker, so the list needs at least two items. If
    // something else is in that place, no routine starts and the handle is empty.
    if (messagesRoot.size() < 2 ||
        messagesRoot[messagesRoot.size() - 2].kind != ListChild::Kind::Bubble)
        return {};
    MessageBoxCtrler* bubble = messagesRoot[messagesRoot.size() - 2].bubble;
    // The window, bubble and request are parameters, not captures: a coroutine keeps its
    // parameters in its own frame, while captures would die with this local lambda as soon as the
    // function returns.
    auto typing = [](DialogUICtrler& window, MessageBoxCtrler* bubble,
                     TypingRequest request) -> plat::Routine {
        // However the routine ends (replaced, stopped, or its bubble reset), the bubble gets
        // its own line back.
        struct Restore {
            MessageBoxCtrler* bubble;
            ~Restore() { bubble->EndTyping(); }
        } restore{bubble};
        bubble->BeginTyping(request.fontColor);
        for (int i = 0; i < request.numSteps; ++i) {
            // Cycles through the texts: three texts and seven steps show 0, 1, 2, 0, 1, 2, 0 over
            // about 2.8 seconds. There must be at least one text if there are steps.
            bubble->text = request.texts[size_t(i) % request.texts.size()];
            co_await plat::WaitForSeconds(0.4);
        }
        // Ends the typing before the scroll and `done`, so both find the real line in place.
        // Restore calls EndTyping once more when the routine finishes, so that method must bear a
        // second call.
        bubble->EndTyping();
        if (window.autoScroll)
            window.DoScroll();
        if (request.done)
            request.done();
    };
    // One animation at a time, whichever window runs it; the store's reset stops the tag.
    plat::RoutineHandle handle =
        StartRoutine(DialogDataManager::InsertMsgRoutineTag, plat::TagRule::Replace,
                     typing(*this, bubble, std::move(request)));
    // The bubble keeps the handle so that it can stop the animation itself.
    bubble->SetTypingRoutine(handle);
    return handle;
}

std::vector<const MessageBoxCtrler*> DialogUICtrler::Bubbles() const {
    std::vector<const MessageBoxCtrler*> out;
    for (const ListChild& c : messagesRoot)
        if (c.kind == ListChild::Kind::Bubble)
            out.push_back(c.bubble);
    return out;
}

bool DialogUICtrler::IsWindowActive() const {
    // A window without a page node counts as active, so conversation events still reach it without
    // a screen.
    return !pageNode || pageNode->ActiveInHierarchy();
}

void DialogUICtrler::SetLowerAnchor(float y) {
    if (!messageWindowRectTrans)
        return;
    plat::ui::Vec2 mn = messageWindowRectTrans->AnchorMin();
    // Update comes here at every frame through ApplyLowerEdge; writing only on a change keeps the
    // layout from being marked dirty each time.
    if (mn.y != y) {
        messageWindowRectTrans->SetAnchorMin({mn.x, y});
        messageWindowRectTrans->MarkLayoutDirty();
    }
}

void DialogUICtrler::ApplyLowerEdge() {
    if (!adjustMsgContainer || !messageWindowRectTrans)
        return;
    float offset = 0;
    // With a menu panel to measure, the area is anchored at the bottom and raised by the panel's
    // height, so a panel of 270 gives an offset of 270. Otherwise the anchor alone sets the edge,
    // as a share of the parent, and the offset is 0.
    if (menuOffered && menuAreaNode) {
        SetLowerAnchor(0);
        offset = menuAreaNode->Size().y;
    } else {
        SetLowerAnchor(menuOffered ? initContainerOffset : containerYOffsetMin);
    }
    plat::ui::Vec2 mn = messageWindowRectTrans->OffsetMin();
    if (mn.y != offset)
        messageWindowRectTrans->SetOffsetMin({mn.x, offset});
}

void DialogUICtrler::OnConversationLine(const plat::Subtitle&) {
    if (!IsWindowActive())
        return;
    // A new line gives the menu's space back to the messages until replies are offered again.
    menuOffered = false;
    ApplyLowerEdge();
    if (autoScroll)
        DoScroll();
}

void DialogUICtrler::OnConversationResponseMenu(const std::vector<plat::Response>&) {
    if (!IsWindowActive())
        return;
    menuOffered = true;
    ApplyLowerEdge();
    if (autoScroll)
        DoScroll();
}

void DialogUICtrler::Start() {
    ApplyLowerEdge();
    needToCheckTriggerPos = false;
    if (msgListScrollRect) {
        if (plat::ui::Canvas* canvas = msgListScrollRect->GetNode().GetCanvas())
            canvas->EnsureLayout();
        viewRect = UIUtility::GetViewBounds(*msgListScrollRect);
    }
}

void DialogUICtrler::Update() {
    SyncView();
    // A resized screen (or the page coming on screen) lays the menu and the message area out
    // anew, and keeps the newest line in view.
    if (pageNode) {
        bool active = pageNode->ActiveInHierarchy();
        plat::ui::Vec2 size = pageNode->Size();
        // Runs when the page has just become active or its size differs from the last frame's.
        if (active && (!laidOutActive || size != laidOutSize)) {
            if (menuPanel && menuPanel->visible)
                menuPanel->FitToReplies();
            // A page that only now became active keeps its scroll position; only a resize in view
            // scrolls to the newest line.
            if (laidOutActive && autoScroll)
                DoScroll();
        }
        if (active)
            ApplyLowerEdge(); // the panel's height may have changed with its replies
        laidOutActive = active;
        laidOutSize = size;
    }
    if (!needToCheckTriggerPos)
        return;
    // Unscaled time keeps these checks going when game time is slowed or paused; they run at most
    // about once a second.
    double now = GetEngine().Time().unscaledTime;
    if (now - checkTimer <= 1)
        return;
    checkTimer = now;
    CheckTriggerPositions();
}

void DialogUICtrler::CheckTriggerPositions() {
    if (!msgListScrollRect)
        return;
    // The view may have had no height when Start measured it, so it is measured again until it has
    // one.
    if (viewRect.height <= 0)
        viewRect = UIUtility::GetViewBounds(*msgListScrollRect);
    for (MessageBoxCtrler* b : msgBoxGOs) {
        if (!b->checkPosTrigger || !b->selfRectTrans)
            continue;
        plat::ui::Rect box = UIUtility::GetBounds4Item(*msgListScrollRect, *b->selfRectTrans);
        float relative = UIUtility::GetVerticalPosInViewPort(viewRect, box);
        if (relative > b->verticalTriggerPos) {
            // Cleared before sending, so that each bubble reports being seen only once.
            b->checkPosTrigger = false;
            if (DialogueSystem* dialogue = DialogueSystem::GetInstanceDirectly())
                dialogue->Sequencer().SendMessage(SeenMessage);
        }
    }
}

void DialogUICtrler::SyncView() {
    // Bubbles get nodes only under the message area (TakeBubble): without a screen there is
    // nothing to sync, and a long chat's bubbles are not walked at every frame.
    if (!messagesRootNode)
        return;
    for (MessageBoxCtrler* b : msgBoxGOs)
        b->SyncView();
}

void MessagerUISubtitlePanel::ShowSubtitle(const plat::Subtitle& subtitle) {
    // A line whose entry may not be shown gets no bubble at all; a line without an entry is always
    // shown.
    if (DialogUiCtrler &&
        (!subtitle.dialogueEntry || DialogSysUtility::CanDialogBeShown(*subtitle.dialogueEntry))) {
        MessageBoxCtrler& bubble = DialogUiCtrler->TakeBubble(bubbleTemplate);
        msgBoxInstance = &bubble;
        DialogUiCtrler->AddToList(bubble, addNextToTop);
        SetContent(subtitle);
        // AddToList synced the view while the bubble had no content yet, so it is synced again
        // now.
        bubble.SyncView();
    }
    // Cleared even when the line was not shown; otherwise a skipped older line would send the next
    // new one to the top.
    addNextToTop = false;
    msgBoxInstance = nullptr;
}

namespace {

bool IsEncoded(const plat::DialogueEntry& entry) {
    plat::LuaEnvironment* lua = DialogSysUtility::Lua();
    if (!lua)
        return false;
    for (const plat::CustomField f : entry.fields) {
        if (f.title != "EncodeFlag" || f.value.empty())
            continue;
        // The field holds the name of a Lua variable, not the flag itself. Only a boolean true
        // counts; a number or text does not.
        plat::DynValue v = lua->GetVariable(f.value);
        if (const bool* b = std::get_if<bool>(&v); b && *b)
            return true;
    }
    return false;
}

} // namespace

void MessagerUISubtitlePanel::SetContent(const plat::Subtitle& subtitle) {
    MessageBoxCtrler* bubble = msgBoxInstance;
    if (!bubble)
        return;
    bubble->SetContent(subtitle);
    bubble->showPortrait = showPortraitForAll || !subtitle.speaker.isPlayer;
    if (bubble->showPortrait)
        if (CharacterManager* characters = CharacterManager::GetInstanceDirectly())
            bubble->portrait = characters->GetCharacterPortrait(subtitle.speaker.actorId);
    if (const plat::DialogueEntry* entry = subtitle.dialogueEntry) {
        if (!bubble->pictures.empty())
            bubble->SetAttachedImage(bubble->pictures, bubble->picturesFromImageStore, -1);
        float pos = DialogSysUtility::GetVerticalTriggerPos(*entry);
        // Zero or less means the entry asks for no report when its bubble is scrolled into view.
        if (pos > 0) {
            bubble->checkPosTrigger = true;
            bubble->verticalTriggerPos = pos;
        }
        // Garbled text is set as the message and is not searched for links; only readable lines
        // get link listeners.
        if (IsEncoded(*entry)) {
            bubble->SetMessage(GarbleText(bubble->text), true);
        } else {
            bubble->DetectURLAndBindListener(bubble->text);
        }
    } else {
        bubble->DetectURLAndBindListener(bubble->text);
    }
    // Taken from the panel's first bubble before an emphasis colour can overwrite it. Later lines
    // without emphasis get it back, so a reused bubble does not keep its last line's colour.
    if (!rememberedColor) {
        rememberedColor = true;
        defaultColor = bubble->textColor;
    }
    const auto& emphases = subtitle.formattedText.emphases;
    // The first emphasis colours the whole bubble; further ones have no effect here.
    bubble->textColor = emphases.empty() ? defaultColor : emphases.front().emphasis.color;
}

} // namespace ghostline
