/*
 * Builds the frame that the native pages share and lends them the back key. Page puts together a
 * header and an empty body from Label and TextButton and hands back plain pointers into the node
 * tree; the caller fills the body and wires the cancel control. A page's controller calls Take on
 * its lease when it shows the page and Release when it closes it.
 */
#include "phone/native/NativePageKit.h"

#include "phone/LocalizedText.h"
#include "phone/native/NativeTerms.h"
#include "phone/theme/Theme.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Node.h"
#include "platform/ui/Text.h"
#include "platform/ui/UIAnimation.h"
#include "story/FunctionsManager.h"

namespace ghostline::native {

using namespace plat::ui;

Text& Label(Node& parent, const std::string& name, const char* term, float fontSize,
            plat::Colour colour, TextAnchor anchor) {
    return StretchedLabel(parent, name, fontSize, colour, anchor, term);
}

UIButton& TextButton(Node& parent, const std::string& name, const char* term,
                     plat::Colour background, plat::Colour ink) {
    Node& n = parent.CreateChild(name);
    Image& bg = n.AddWidget<Image>(background);
    UIButton& b = n.AddWidget<UIButton>();
    b.ignoresButtonLock = true; // the device's page, over whatever the game locked
    b.targetGraphic = &bg;
    Label(n, "Text", term, theme::kBodyFont, ink).bold = true;
    return b;
}

void BackKeyLease::Take(UIButton* cancel) {
    FunctionsManager* story = FunctionsManager::GetInstanceDirectly();
    if (!story)
        return;
    // A page opened again while it shows takes the key twice. Only the first Take may record the
    // earlier control, or the page's own cancel control would be remembered as the one to restore.
    if (!held)
        previous = story->RegisteredUIBackBtn();
    held = true;
    mine = cancel;
    story->RegisterBackBtn(cancel);
}

void BackKeyLease::Release() {
    if (!held)
        return;
    held = false;
    FunctionsManager* story = FunctionsManager::GetInstanceDirectly();
    if (!story)
        return;
    // The back key itself takes the registration away as it presses the cancel control.
    UIButton* now = story->RegisteredUIBackBtn();
    // The earlier control returns only if the key is still ours or unassigned; a different control
    // registered meanwhile keeps it.
    if (now == mine || now == nullptr)
        story->RegisterBackBtn(previous);
    mine = previous = nullptr;
}

PageParts Page(Node& parent, const std::string& name, const char* titleTerm,
               plat::Colour background) {
    PageParts p;
    Node& page = parent.CreateChild(name);
    page.StretchToParent();
    page.AddWidget<Image>(background); // takes the touches the page does not use
    p.page = &page;

    Node& header = page.CreateChild("Header");
    header.SetAnchors({0, 1}, {1, 1});
    header.SetPivot({0.5f, 1});
    header.SetSizeDelta({0, theme::kHeaderHeight});
    header.SetAnchoredPosition({0, 0});
    header.AddWidget<Image>(theme::kHeader);
    p.title = &Label(header, "Title", titleTerm, theme::kTitleFont, theme::kHeaderText);
    // The inset of 150 on the left matches the cancel control's width, and the same on the right
    // keeps the title centred.
    p.title->GetNode().StretchToParent(150, 150, 0, 0);
    p.title->bold = true;
    p.cancel = &TextButton(header, "Cancel", NativeTerms::CancelBtnLabel, plat::Colour::Clear(),
                           theme::kHeaderText);
    Node& cancel = p.cancel->GetNode();
    cancel.SetAnchors({0, 0}, {0, 1});
    cancel.SetPivot({0, 0.5f});
    cancel.SetSizeDelta({150, 0});
    cancel.SetAnchoredPosition({0, 0});

    Node& body = page.CreateChild("Body");
    body.StretchToParent(0, 0, theme::kHeaderHeight, 0);
    p.body = &body;
    page.SetActive(false);
    return p;
}

} // namespace ghostline::native
