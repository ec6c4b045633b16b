/*
 * Keeps a chosen index into the options and shows it in a caption. A click builds the open list
 * under the canvas root, found again by a name made from the dropdown's id, not by a stored
 * pointer. Picking an item goes through SetValue, which clamps, refreshes the caption and
 * notifies, and then through Hide. The hidden list stays in the tree until a later Show rebuilds
 * it or the destructor detaches it.
 */
#include "platform/ui/Dropdown.h"

#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Text.h"

#include <algorithm>

namespace plat::ui {

namespace {
int nextDropdownId = 1;
}

Dropdown::Dropdown() : id(nextDropdownId++) {}

// A fresh id keeps the copy from finding the original's list. The caption pointer is copied as it
// is and waits for RemapRefs; onValueChanged starts without handlers.
Dropdown::Dropdown(const Dropdown& other)
    : Selectable(other), captionText(other.captionText), options(other.options),
      itemHeight(other.itemHeight), listColor(other.listColor), itemTextColor(other.itemTextColor),
      value(other.value), id(nextDropdownId++) {}

Dropdown::~Dropdown() {
    // The list lives on the canvas root, outside this node: take it away with the dropdown.
    if (Node* list = ListNode())
        list->Detach();
}

void Dropdown::RemapRefs(const CloneMap& map) {
    Selectable::RemapRefs(map);
    Remap(captionText, map);
}

std::string Dropdown::ListName() const {
    return "Dropdown List " + std::to_string(id);
}

Node* Dropdown::ListNode() const {
    Canvas* c = GetNode().GetCanvas();
    return c ? c->Root().Find(ListName()) : nullptr;
}

// A hidden list is still found by name, so the active flag decides.
bool Dropdown::IsExpanded() const {
    Node* n = ListNode();
    return n && n->ActiveSelf();
}

void Dropdown::SetValue(int v) {
    // With three options, 7 becomes 2 and -1 becomes 0.
    v = options.empty() ? 0 : std::clamp(v, 0, int(options.size()) - 1);
    if (v == value) {
        RefreshShownValue();
        return;
    }
    // Stored before the handlers run, so one that reads Value() sees the new choice.
    value = v;
    RefreshShownValue();
    onValueChanged.Invoke(value);
}

void Dropdown::SetValueWithoutNotify(int v) {
    value = options.empty() ? 0 : std::clamp(v, 0, int(options.size()) - 1);
    RefreshShownValue();
}

void Dropdown::RefreshShownValue() {
    if (captionText)
        captionText->SetText(value < int(options.size()) ? options[size_t(value)] : "");
}

void Dropdown::OnPointerClick(const PointerEvent&) {
    if (!IsInteractable())
        return;
    if (IsExpanded())
        Hide();
    else
        Show();
}

void Dropdown::Show() {
    Canvas* canvas = GetNode().GetCanvas();
    if (!canvas || options.empty())
        return;
    if (Node* old = ListNode())
        old->Detach(); // rebuilt for the current options (never from inside its own click)
    Node& list = canvas->Root().CreateChild(ListName());
    list.StretchToParent();
    // A full-canvas blocker: a press outside the options closes the list.
    auto& blockerImg = list.AddWidget<Image>(Colour::Clear());
    blockerImg.raycastTarget = true;
    auto& blocker = list.AddWidget<Button>();
    blocker.onClick.AddListener([this] { Hide(); });

    Rect r = GetNode().WorldRect();
    Node& panel = list.CreateChild("Options");
    float h = itemHeight * float(options.size());
    // The panel's top meets the dropdown's lower edge: with r.y at 500 and three options of 64, h
    // is 192 and the panel starts at 308.
    panel.Place({0, 0}, {r.x, r.y - h}, {r.width, h});
    panel.AddWidget<Image>(listColor);
    for (size_t i = 0; i < options.size(); ++i) {
        Node& item = panel.CreateChild("Item " + std::to_string(i));
        item.SetAnchors({0, 1}, {1, 1});
        item.SetPivot({0.5f, 1});
        item.SetSizeDelta({0, itemHeight});
        // Counted down from the panel's top, as y grows upwards: item 2 with height 64 sits at
        // -128.
        item.SetAnchoredPosition({0, -itemHeight * float(i)});
        auto& bg = item.AddWidget<Image>(int(i) == value ? Colour(0.85f, 0.9f, 1, 1) : listColor);
        auto& button = item.AddWidget<Button>();
        button.targetGraphic = &bg;
        int index = int(i);
        button.onClick.AddListener([this, index] {
            SetValue(index);
            Hide();
        });
        Node& label = item.CreateChild("Text");
        label.StretchToParent(16, 16, 0, 0);
        auto& t = label.AddWidget<Text>(options[i], captionText ? captionText->fontSize : 28);
        t.color = itemTextColor;
        t.alignment = TextAnchor::MiddleLeft;
        // Keeps the label out of raycasts, so a press on the words lands on the item behind them.
        t.raycastTarget = false;
    }
}

void Dropdown::Hide() {
    // Hidden, not removed: this may run inside a click of the list's own buttons.
    if (Node* n = ListNode())
        n->SetActive(false);
}

} // namespace plat::ui
