#include "phone/LocalizedText.h"

#include "platform/localization/Localization.h"
#include "platform/render/RenderTypes.h"
#include "platform/ui/LayoutGroup.h"
#include "platform/ui/Node.h"
#include "platform/ui/Text.h"

namespace ghostline {

LocalizedText::LocalizedText(std::string term) : term(std::move(term)) {
    Listen();
}

// A copy is made for a copied node, so it is on a node as soon as it can be used.
LocalizedText::LocalizedText(const LocalizedText& other)
    : Widget(other), term(other.term), attached(other.attached) {
    Listen();
}

LocalizedText::~LocalizedText() {
    plat::Localization::Shared().RemoveLanguageChangedListener(listener);
}

void LocalizedText::Listen() {
    listener = plat::Localization::Shared().AddLanguageChangedListener(
        [this](const plat::Language&) { Refresh(); });
}

void LocalizedText::SetTerm(std::string newTerm) {
    term = std::move(newTerm);
    Refresh();
}

void LocalizedText::Refresh() {
    // Called from the listener too, possibly before the widget is on a node.
    if (!attached || term.empty())
        return;
    if (auto* text = GetNode().GetWidget<plat::ui::Text>())
        text->SetText(plat::Localization::Shared().Translate(term));
}

plat::ui::Text& Localize(plat::ui::Text& text, const char* term) {
    auto& loc = text.GetNode().AddWidget<LocalizedText>(term);
    loc.attached = true;
    loc.Refresh();
    return text;
}

plat::ui::Text& StretchedLabel(plat::ui::Node& parent, const std::string& name, float size,
                               const plat::Colour& colour, plat::ui::TextAnchor align,
                               const char* term) {
    plat::ui::Node& n = parent.CreateChild(name);
    n.StretchToParent();
    plat::ui::Text& t = n.AddWidget<plat::ui::Text>("", size);
    t.color = colour;
    t.alignment = align;
    t.richText = false;
    t.raycastTarget = false;
    if (term)
        Localize(t, term);
    return t;
}

} // namespace ghostline
