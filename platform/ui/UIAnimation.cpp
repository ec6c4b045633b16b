/*
 * Plays show and hide animations for registered elements and derives the button lock from them.
 * Start sets up a Tween whose callback is ApplyFraction, Tick advances it, and Finish restores
 * interaction, deactivates a hidden node and raises the finished event. Live elements sit in one
 * shared list, which the name lookup and AnimatingCount walk; the latter also completes animations
 * that can no longer tick. UIButton::Press checks the lock before it raises onClick and works
 * through its targets.
 */
#include "platform/ui/UIAnimation.h"

#include "platform/core/Log.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"

#include <algorithm>

namespace plat::ui {

namespace {
std::vector<UIElement*>& Registry() {
    static std::vector<UIElement*> list;
    return list;
}
int manualLocks = 0;
} // namespace

bool UIAnimation::ButtonsLocked() {
    return AnimatingCount() > 0 || manualLocks > 0;
}
void UIAnimation::LockButtons() {
    ++manualLocks;
}
void UIAnimation::UnlockButtons() {
    // A surplus unlock is ignored; a count of -1 would cancel out the next LockButtons.
    if (manualLocks > 0)
        --manualLocks;
}
int UIAnimation::AnimatingCount() {
    // An animation that can no longer tick (its element was deactivated on the way, or left
    // its canvas) is finished here: it would otherwise hold the lock for good.
    std::vector<UIElement*> stranded;
    int n = 0;
    for (UIElement* e : Registry()) {
        if (!e->IsAnimating())
            continue;
        if (e->CanTick())
            ++n;
        else
            stranded.push_back(e);
    }
    // Done after the loop because CompleteNow raises events, and a listener that creates or
    // destroys elements would change the list under the iteration. The lookup skips an element
    // that an earlier listener destroyed.
    for (UIElement* e : stranded)
        if (std::find(Registry().begin(), Registry().end(), e) != Registry().end())
            e->CompleteNow();
    return n;
}

UIElement::UIElement(std::string category, std::string name)
    : category(std::move(category)), name(std::move(name)) {
    RegisterTick();
    Registry().push_back(this);
}

// The base copy registers for ticks if the source did. Tween, rest position and event listeners
// keep their defaults, so a copy made mid-animation is not animating and learns its own rest
// position at its first Start.
UIElement::UIElement(const UIElement& o)
    : Widget(o), category(o.category), name(o.name), showAnimation(o.showAnimation),
      hideAnimation(o.hideAnimation), visible(o.visible) {
    Registry().push_back(this);
}

UIElement::~UIElement() {
    std::erase(Registry(), this);
}

bool UIElement::CanTick() const {
    return IsActiveAndEnabled() && GetNode().GetCanvas() != nullptr;
}

void UIElement::CompleteNow() {
    if (!tween)
        return;
    tween.reset();
    ApplyFraction(animatingShow, animatingShow ? showAnimation : hideAnimation, 1);
    Finish(animatingShow);
}

const std::vector<UIElement*>& UIElement::All() {
    return Registry();
}

// Returns the earliest registered match, inactive elements included. A copy keeps its source's
// names, so the source is found first while it lives.
UIElement* UIElement::Find(const std::string& category, const std::string& name) {
    for (UIElement* e : Registry())
        if (e->category == category && e->name == name)
            return e;
    return nullptr;
}

bool UIElement::ShowElement(const std::string& category, const std::string& name, bool instant) {
    UIElement* e = Find(category, name);
    if (!e) {
        Log::Warning("no UI element " + category + "/" + name + " to show");
        return false;
    }
    e->Show(instant);
    return true;
}

bool UIElement::HideElement(const std::string& category, const std::string& name, bool instant) {
    UIElement* e = Find(category, name);
    if (!e) {
        Log::Warning("no UI element " + category + "/" + name + " to hide");
        return false;
    }
    e->Hide(instant);
    return true;
}

void UIElement::Show(bool instant) {
    Start(true, instant);
}

void UIElement::Hide(bool instant) {
    Start(false, instant);
}

Vec2 UIElement::SlideOffset(UIAnimKind kind) const {
    Canvas* c = GetNode().GetCanvas();
    Vec2 size = c ? c->CanvasSize() : GetNode().Size();
    switch (kind) {
    case UIAnimKind::SlideFromLeft:
        return {-size.x, 0};
    case UIAnimKind::SlideFromRight:
        return {size.x, 0};
    case UIAnimKind::SlideFromTop:
        return {0, size.y};
    case UIAnimKind::SlideFromBottom:
        return {0, -size.y};
    default:
        return {0, 0};
    }
}

void UIElement::ApplyFraction(bool show, const UIAnimSettings& a, float f) {
    // f runs 0..1 through the animation; shown is 1, hidden is 0.
    float shown = show ? f : 1 - f;
    Node& n = GetNode();
    switch (a.kind) {
    case UIAnimKind::None:
        break;
    case UIAnimKind::Fade: {
        auto* group = n.GetWidget<CanvasGroup>();
        if (!group)
            group = &n.AddWidget<CanvasGroup>();
        group->alpha = shown;
        break;
    }
    default:
        // Sliding from the left on a canvas 800 wide, a hide at f = 0.25 has shown = 0.75 and sits
        // 200 left of the rest position.
        n.SetAnchoredPosition(restPosition + SlideOffset(a.kind) * (1 - shown));
        break;
    }
}

void UIElement::Start(bool show, bool instant) {
    Node& n = GetNode();
    // Taken once, before a slide has moved the node; a later reading could catch a position
    // half-way through an animation.
    if (!restKnown) {
        restPosition = n.AnchoredPosition();
        restKnown = true;
    }
    // Drops a running animation without Finish, so its finished event is not raised.
    tween.reset();
    visible = show;
    const UIAnimSettings& a = show ? showAnimation : hideAnimation;
    if (show)
        n.SetActive(true);
    (show ? onShowStarted : onHideStarted).Invoke();
    // An element that is not on screen never ticks: its animation ends at once, so that it
    // neither waits for ever nor locks the buttons.
    if (instant || a.kind == UIAnimKind::None || a.duration <= 0 || !CanTick()) {
        ApplyFraction(show, a, 1);
        Finish(show);
        return;
    }
    auto* group = n.GetWidget<CanvasGroup>();
    if (group)
        group->interactable = false; // no presses inside while it moves
    ApplyFraction(show, a, 0);
    tween.emplace(a.duration, a.ease, [this, show, a](float f) { ApplyFraction(show, a, f); });
    animatingShow = show;
}

void UIElement::Tick(float dt) {
    if (!tween)
        return;
    if (tween->Advance(dt)) {
        tween.reset();
        Finish(animatingShow);
    }
}

// The event comes last, once the node has its final state, so a listener may start the next
// animation without this method undoing it.
void UIElement::Finish(bool show) {
    Node& n = GetNode();
    if (auto* group = n.GetWidget<CanvasGroup>())
        group->interactable = true;
    if (!show) {
        // Back to rest, so that the next show starts from the same place.
        if (hideAnimation.kind != UIAnimKind::Fade && hideAnimation.kind != UIAnimKind::None)
            n.SetAnchoredPosition(restPosition);
        n.SetActive(false);
    }
    (show ? onShowFinished : onHideFinished).Invoke();
}

void UIButton::Press() {
    // Tested once per press: a hide begun by the first target locks the buttons but does not stop
    // the remaining targets.
    if ((UIAnimation::ButtonsLocked() && !ignoresButtonLock) || !IsInteractable())
        return;
    onClick.Invoke();
    for (const auto& [category, name] : hideTargets)
        UIElement::HideElement(category, name);
    for (const auto& [category, name] : showTargets)
        UIElement::ShowElement(category, name);
}

} // namespace plat::ui
