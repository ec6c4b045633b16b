// The reply menu of a chat window: a carousel with one reply per page, a page indicator and
// one send button that chooses the reply in view. The same menu is never built twice in a
// row; buttons made from the template go to a pool and are reused.
#pragma once

#include "platform/dialogue/runner/DialoguePanels.h"

#include <memory>
#include <string>
#include <vector>

namespace plat::ui {
class Node;
class PagedScrollView;
class UIElement;
class UIButton;
} // namespace plat::ui

namespace ghostline {

class PaginationCtrler;

class CustomMenuPanel : public plat::IResponseMenuPanel {
public:
    std::vector<plat::Response> responses;
    bool visible = false;
    double timeout = 0;
    int showCount = 0;  // ShowResponses calls
    int buildCount = 0; // menus built
    int curDialogID = -1;
    int curConversationID = -1;

    // --- view (null without UI) ---
    plat::ui::PagedScrollView* hScrollSnap = nullptr;
    PaginationCtrler* paginationCtrler = nullptr;
    plat::ui::UIElement* panelElem = nullptr;
    plat::ui::UIButton* exitConversationBtn = nullptr;
    const plat::ui::Node* buttonTemplate = nullptr; // a page with a "Text" label
    std::vector<plat::ui::Node*> madeButtons;       // in page order
    // The panel's height with short replies; 0 leaves the height alone. A reply that needs
    // more room makes the panel taller, up to `maxPanelShare` of the page; past that its
    // text gets smaller, so every reply is shown whole.
    float minPanelHeight = 0;
    float maxPanelShare = 0.6f;
    float minReplyFontSize = 18;

    ~CustomMenuPanel() override;

    void ShowResponses(const plat::Subtitle& subtitle, const std::vector<plat::Response>& r,
                       double timeoutSeconds) override;
    void HideResponses() override;
    void SetResponseButtons(const std::vector<plat::Response>& r);
    void ClearResponseButtons() { DespawnAllButtons(); }
    void DespawnAllButtons();
    // Chooses the reply of a made button (its "OnClick").
    void Choose(size_t index);
    // The chat page's back control: closes the menu with its animation, then leaves.
    void ExitConversationView();
    // Sizes the panel for the replies on offer at the screen's current size (after a build,
    // and when the screen's size changes).
    void FitToReplies();

private:
    std::vector<std::unique_ptr<plat::ui::Node>> buttonPool;
    float replyFontSize = 0; // the template's, read on first use
};

// The send button: presses the reply button on the carousel's page in view.
class CustomResponseButtonCtrler {
public:
    plat::ui::PagedScrollView* hScrollSnap = nullptr;
    plat::ui::Node* pageObj = nullptr;

    void OnResponseButtonPressed();
};

} // namespace ghostline
