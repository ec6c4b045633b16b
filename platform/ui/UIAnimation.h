// Page elements that show and hide with an animation, buttons that show named elements, and
// the global button lock.
//
// A UIElement is known by its category and name ("Pages"/"Messenger"). Show activates its node
// and plays the show animation (a fade through the node's CanvasGroup, or a slide in from an
// edge); Hide plays the hide animation and deactivates the node at its end. Either can be
// instant. While any element animates, every UIButton ignores presses (the button lock), so a
// page cannot be left while it is still arriving. Only an element that ticks (active under a
// canvas) animates: on any other the animation completes at once, also when the element
// stops ticking half-way, so the lock never outlives the animation that took it.
#pragma once

#include "platform/ui/Button.h"
#include "platform/ui/Event.h"
#include "platform/ui/Tween.h"
#include "platform/ui/Widget.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace plat::ui {

enum class UIAnimKind { None, Fade, SlideFromLeft, SlideFromRight, SlideFromTop, SlideFromBottom };

struct UIAnimSettings {
    UIAnimKind kind = UIAnimKind::Fade;
    float duration = 0.3f;
    Ease ease = Ease::OutQuad;
};

class UIElement : public Widget {
public:
    std::string category;
    std::string name;
    UIAnimSettings showAnimation;
    UIAnimSettings hideAnimation{UIAnimKind::Fade, 0.3f, Ease::InQuad};
    UIEvent<> onShowStarted, onShowFinished, onHideStarted, onHideFinished;

    UIElement(std::string category = "", std::string name = "");
    UIElement(const UIElement& other);
    ~UIElement() override;
    std::unique_ptr<Widget> Clone() const override { return CloneAs<UIElement>(); }

    void Show(bool instant = false);
    void Hide(bool instant = false);
    // Shown or showing (not hidden or hiding).
    bool IsVisible() const { return visible; }
    bool IsAnimating() const { return tween.has_value(); }
    // Active under a canvas: the frames move its animation along.
    bool CanTick() const;
    // Jumps a running animation to its end (its finished event is raised).
    void CompleteNow();

    void Tick(float dt) override;

    // The registered element of that category and name, or nullptr.
    static UIElement* Find(const std::string& category, const std::string& name);
    static bool ShowElement(const std::string& category, const std::string& name,
                            bool instant = false);
    static bool HideElement(const std::string& category, const std::string& name,
                            bool instant = false);
    static const std::vector<UIElement*>& All();

private:
    void Start(bool show, bool instant);
    void ApplyFraction(bool show, const UIAnimSettings& a, float f);
    void Finish(bool show);
    Vec2 SlideOffset(UIAnimKind kind) const;

    std::optional<Tween> tween;
    bool animatingShow = false;
    bool visible = true;
    bool restKnown = false;
    Vec2 restPosition;
};

class UIAnimation {
public:
    // True while any element animates on screen, or while locked by hand.
    static bool ButtonsLocked();
    // A lock held by code (e.g. during a scene change); nests.
    static void LockButtons();
    static void UnlockButtons();
    // Elements animating on screen; finishes any animation stranded off screen.
    static int AnimatingCount();
};

// A button of the animation package: ignores presses while the buttons are locked, and on a
// press shows and hides the elements named as its navigation after raising onClick.
class UIButton : public Button {
public:
    using Target = std::pair<std::string, std::string>; // category, name
    std::vector<Target> showTargets;
    std::vector<Target> hideTargets;
    // A button of a screen over the game (the device's own pages: gallery, camera, pickers)
    // that the game's lock must not reach: a task that holds the lock while it waits for a
    // picture would otherwise wait for ever.
    bool ignoresButtonLock = false;

    std::unique_ptr<Widget> Clone() const override { return CloneAs<UIButton>(); }
    void Press() override;
    void ClearNavigation() {
        showTargets.clear();
        hideTargets.clear();
    }
};

} // namespace plat::ui
