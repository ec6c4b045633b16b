/*
 * Builds the reply menu as carousel pages, sizes its panel to the longest reply and passes the
 * chosen reply to the conversation runner. ShowResponses stores the replies and has one page made
 * for each that can be shown; a page's button calls Choose with an index into the stored list, so
 * pages and list must come from the same replies. Pages move between the carousel and a pool,
 * while madeButtons only points at those on show. Fitting needs the panel on screen, so it runs
 * again after the panel is shown.
 */
#include "phone/CustomMenuPanel.h"

#include "narrative/DialogSysUtility.h"
#include "phone/PaginationCtrler.h"
#include "platform/core/Log.h"
#include "platform/dialogue/runner/ConversationRunner.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Node.h"
#include "platform/ui/PagedScrollView.h"
#include "platform/ui/Text.h"
#include "platform/ui/UIAnimation.h"

#include <algorithm>

namespace ghostline {

CustomMenuPanel::~CustomMenuPanel() = default;

void CustomMenuPanel::ShowResponses(const plat::Subtitle& subtitle,
                                    const std::vector<plat::Response>& r, double timeoutSeconds) {
    ++showCount;
    // A line without an entry gives -1 for both ids, the values HideResponses leaves behind, so
    // the match below also needs `visible`.
    int entryID = subtitle.dialogueEntry ? subtitle.dialogueEntry->id : -1;
    int conversation = subtitle.dialogueEntry ? subtitle.dialogueEntry->conversationId : -1;
    // Entry ids repeat across conversations, so the menu on show is named by both.
    if (visible && entryID == curDialogID && conversation == curConversationID)
        return;
    curDialogID = entryID;
    curConversationID = conversation;
    responses = r;
    visible = true;
    timeout = timeoutSeconds;
    SetResponseButtons(r);
    if (hScrollSnap)
        hScrollSnap->GoToPage(0, true);
    if (panelElem) {
        // Shown before fitting: FitToReplies gives up on a panel that is not active, so the call
        // made during the build may have done nothing.
        panelElem->Show();
        FitToReplies();
    }
}

void CustomMenuPanel::HideResponses() {
    curDialogID = -1;
    curConversationID = -1;
    visible = false;
    responses.clear();
    ClearResponseButtons();
    if (panelElem && panelElem->IsVisible())
        panelElem->Hide();
}

void CustomMenuPanel::SetResponseButtons(const std::vector<plat::Response>& r) {
    ++buildCount;
    DespawnAllButtons();
    for (size_t i = 0; i < r.size(); ++i) {
        const plat::Response& response = r[i];
        if (response.formattedText.position >= 0) {
            // This menu has no fixed buttons for positioned replies.
            plat::Log::Warning("no reply button at position " +
                               std::to_string(response.formattedText.position));
            continue;
        }
        if (!buttonTemplate || !hScrollSnap)
            continue;
        std::unique_ptr<plat::ui::Node> page;
        if (!buttonPool.empty()) {
            page = std::move(buttonPool.back());
            buttonPool.pop_back();
        } else {
            page = buttonTemplate->Clone();
        }
        if (!page) {
            plat::Log::Error("could not make a reply button");
            continue;
        }
        page->SetName("Response: " + response.formattedText.text);
        page->SetActive(true);
        if (plat::ui::Node* label = page->FindDeep("Text"))
            if (auto* t = label->GetWidget<plat::ui::Text>()) {
                // Read from the first label before any shrinking, so that later menus start again
                // from the template's size.
                if (replyFontSize <= 0)
                    replyFontSize = t->fontSize;
                t->SetFontSize(replyFontSize); // a reused card may have been shrunk
                t->SetText(response.formattedText.text);
            }
        if (auto* button = page->GetWidget<plat::ui::Button>()) {
            // A pooled page still has the listener of its former reply; left in place, one press
            // would choose twice.
            button->onClick.RemoveAllListeners();
            // The index is the reply's, not the page's. If reply 1 of three is positioned and
            // skipped, pages 0 and 1 carry indexes 0 and 2.
            button->onClick.AddListener([this, i] { Choose(i); });
        }
        plat::ui::Node& added = hScrollSnap->AddPage(std::move(page));
        added.SetAsLastSibling();
        madeButtons.push_back(&added);
    }
    FitToReplies();
    // A carousel with no pages matches neither branch and keeps the count of 0 set by
    // DespawnAllButtons.
    if (hScrollSnap && hScrollSnap->PageCount() > 0 && paginationCtrler) {
        paginationCtrler->SetNumPages(hScrollSnap->PageCount());
        paginationCtrler->SetPageIndex(std::max(0, hScrollSnap->CurrentPage()));
    } else if (paginationCtrler && !hScrollSnap) {
        // Without a carousel the page count is the number of replies on offer.
        paginationCtrler->SetNumPages(int(r.size()));
        paginationCtrler->SetPageIndex(0);
    }
}

void CustomMenuPanel::DespawnAllButtons() {
    for (plat::ui::Node* n : madeButtons) {
        n->SetActive(false);
        // Detach hands back ownership, so the pages are already in the pool when the carousel is
        // emptied below.
        if (auto owned = n->Detach())
            buttonPool.push_back(std::move(owned));
    }
    madeButtons.clear();
    if (paginationCtrler)
        paginationCtrler->SetNumPages(0);
    if (hScrollSnap) {
        hScrollSnap->GoToPage(0, true);
        hScrollSnap->RemoveAllPages();
    }
}

void CustomMenuPanel::Choose(size_t index) {
    if (index >= responses.size())
        return;
    // Copied, because a reference would dangle if the runner hid the menu during the call and so
    // cleared `responses`.
    plat::Response chosen = responses[index];
    if (plat::ConversationRunner* runner = DialogSysUtility::Runner())
        runner->ChooseResponse(chosen);
}

void CustomMenuPanel::ExitConversationView() {
    auto leave = [this] {
        if (exitConversationBtn)
            exitConversationBtn->Press();
    };
    if (!panelElem || !panelElem->IsVisible()) {
        leave();
        return;
    }
    // Added before HideResponses, so that a hide that finishes at once is still heard.
    panelElem->onHideFinished.AddListener([this, leave] {
        panelElem->onHideFinished.RemoveAllListeners();
        leave();
    });
    HideResponses();
}

void CustomMenuPanel::FitToReplies() {
    if (!panelElem || minPanelHeight <= 0)
        return;
    plat::ui::Node& panel = panelElem->GetNode();
    plat::ui::Canvas* canvas = panel.GetCanvas();
    if (!canvas || !panel.ActiveInHierarchy())
        return; // measured once it is on screen (the window refits it then)
    auto replyText = [](plat::ui::Node* page) -> plat::ui::Text* {
        plat::ui::Node* label = page->FindDeep("Text");
        return label ? label->GetWidget<plat::ui::Text>() : nullptr;
    };
    // With the panel at its smallest, how much taller would the tallest reply need it?
    panel.SetSizeDelta({panel.SizeDelta().x, minPanelHeight});
    canvas->EnsureLayout();
    float extra = 0;
    for (plat::ui::Node* page : madeButtons)
        if (plat::ui::Text* t = replyText(page)) {
            // A label shrunk by an earlier fit goes back to full size first, or the panel would be
            // measured for the smaller text.
            if (replyFontSize > 0 && t->fontSize != replyFontSize)
                t->SetFontSize(replyFontSize);
            plat::ui::Vec2 room = t->GetNode().Size();
            if (room.x <= 0)
                continue;
            extra = std::max(extra, t->PreferredHeightFor(room.x) - room.y);
        }
    // With a minimum of 200, a page 1000 high and a share of 0.6, the limit is 600: a reply
    // lacking 70 gives 270, one lacking 520 gives 600. The limit never falls below the minimum, as
    // std::clamp requires.
    float most = minPanelHeight;
    if (const plat::ui::Node* page = panel.Parent())
        most = std::max(minPanelHeight, page->Size().y * maxPanelShare);
    panel.SetSizeDelta(
        {panel.SizeDelta().x, std::clamp(minPanelHeight + extra, minPanelHeight, most)});
    // The labels' sizes must follow the panel's new height before they are compared again.
    canvas->EnsureLayout();
    // Taller than the panel may grow: the text of that reply gets smaller until it fits.
    for (plat::ui::Node* page : madeButtons)
        if (plat::ui::Text* t = replyText(page)) {
            plat::ui::Vec2 room = t->GetNode().Size();
            // Goes down one point at a time and stops at the floor: with a floor of 18, a size of
            // 19.5 goes to 18.5 and then 18.
            while (room.x > 0 && t->fontSize > minReplyFontSize &&
                   t->PreferredHeightFor(room.x) > room.y)
                t->SetFontSize(std::max(minReplyFontSize, t->fontSize - 1));
        }
}

void CustomResponseButtonCtrler::OnResponseButtonPressed() {
    if (!hScrollSnap)
        return;
    int page = hScrollSnap->CurrentPage();
    // Looked up at every press, since the page in view changes; a negative index means there is
    // none.
    pageObj = page >= 0 ? hScrollSnap->Page(page) : nullptr;
    if (!pageObj)
        return;
    if (auto* button = pageObj->GetWidget<plat::ui::Button>())
        button->Press();
    else
        plat::Log::Error("the reply page has no button to receive OnClick");
}

} // namespace ghostline
