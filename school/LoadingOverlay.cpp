/*
 * Builds the loading screen in code and connects it to the scene loader. The loader shows and
 * hides the cover through two callbacks, and the end of the show animation reports back through
 * OverlayShown. Meanwhile the spinner steps through ring textures that are painted per lit dot and
 * shared from a cache.
 */
#include "school/LoadingOverlay.h"

#include "phone/ImageFader.h"
#include "phone/theme/Theme.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Node.h"
#include "platform/ui/Text.h"
#include "platform/ui/UIAnimation.h"
#include "school/SceneLoading.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>

namespace ghostline {

namespace {

// Clamps, then rounds to nearest: 0.5 gives 127.5 + 0.5, so 128.
uint8_t Byte(float v) {
    return uint8_t(std::clamp(v, 0.f, 1.f) * 255 + 0.5f);
}

} // namespace

// The image pointer is not copied, as it names the original's widget; a clone changes no texture
// until its own image is set.
std::unique_ptr<plat::ui::Widget> LoadingSpinner::Clone() const {
    auto copy = std::make_unique<LoadingSpinner>();
    copy->step = step;
    return copy;
}

void LoadingSpinner::Tick(float dt) {
    elapsed += dt;
    if (elapsed < StepSeconds)
        return;
    // Keeps only the remainder, so a long frame moves the ring by one dot instead of catching up
    // on the missed steps.
    elapsed = std::fmod(elapsed, StepSeconds);
    step = (step + 1) % Dots;
    if (image)
        image->texture = RingTexture(step);
}

std::shared_ptr<plat::ui::Texture> LoadingSpinner::RingTexture(int lit, int size) {
    static std::map<std::pair<int, int>, std::shared_ptr<plat::ui::Texture>> cache;
    // A reference into a std::map stays valid when other entries are added, so the slot can be
    // filled further down.
    auto& slot = cache[{lit, size}];
    if (slot)
        return slot;
    // Captures lit and size by value, so the painter does not depend on this call's locals.
    auto paint = [=] {
        plat::Image img = plat::Image::Filled(size, size, 0, 0, 0, 0);
        const plat::Colour c = theme::kAccent;
        const float centre = size / 2.f, ring = size * 0.36f, dotR = size * 0.09f;
        std::array<std::pair<float, float>, Dots> dots;
        for (int i = 0; i < Dots; ++i) {
            float a = float(i) / Dots * 6.2831853f; // clockwise from the top
            // Image y grows downwards, hence the minus: dot 0 sits at the top, and the next ones
            // follow clockwise.
            dots[size_t(i)] = {centre + ring * std::sin(a), centre - ring * std::cos(a)};
        }
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x) {
                float alpha = 0;
                for (int i = 0; i < Dots; ++i) {
                    float d = std::hypot(x + 0.5f - dots[size_t(i)].first,
                                         y + 0.5f - dots[size_t(i)].second);
                    // Coverage is 1 up to half a pixel inside the dot's radius, 0.5 on it and 0
                    // from half a pixel outside.
                    float cover = std::clamp(dotR + 0.5f - d, 0.f, 1.f); // anti-aliased edge
                    // Adding Dots keeps the remainder from going negative: with lit 0, dot 1 is
                    // Dots - 1 steps behind, the one lit longest ago.
                    int behind = (lit - i + Dots) % Dots;                // 0: the lit dot
                    // Steps behind 0, 1, 2, 3 give 1, 0.78, 0.56, 0.34; from 4 on the floor of
                    // 0.18 holds, so the whole ring stays visible.
                    float tone = std::max(0.18f, 1.f - behind * 0.22f);  // a fading tail
                    alpha = std::max(alpha, cover * tone);
                }
                uint8_t* p = img.Pixel(x, y);
                // The colour is the same in every pixel; alpha alone draws the dots.
                p[0] = Byte(c.r);
                p[1] = Byte(c.g);
                p[2] = Byte(c.b);
                p[3] = Byte(alpha);
            }
        return img;
    };
    slot = plat::ui::Texture::Painted(size, size, std::move(paint));
    return slot;
}

// A repeated call returns the overlay already built and leaves the loader's wiring as it is.
plat::ui::UIElement& LoadingOverlay::Install(plat::Engine& engine) {
    using plat::ui::Node;
    SceneAsyncLoader& loader = SceneAsyncLoader::Instance();
    if (plat::GameObject* existing = engine.FindObject(ObjectName))
        if (auto* canvas = existing->GetComponent<plat::ui::Canvas>())
            if (auto* element = canvas->Root().GetWidgetInChildren<plat::ui::UIElement>(true))
                return *element;

    plat::GameObject& object = engine.CreateObject(ObjectName);
    // The overlay has to outlast the scene change it covers, and the loader's callbacks refer to
    // its element.
    engine.KeepAcrossScenes(object);
    auto& canvas = object.AddComponent<plat::ui::Canvas>();
    canvas.sortOrder = SortOrder;

    Node& cover = canvas.Root().CreateChild("Cover");
    cover.StretchToParent();
    cover.AddWidget<plat::ui::CanvasGroup>();
    auto& back = cover.AddWidget<plat::ui::RawImage>();
    back.color = theme::kStatusBar; // raycast target: taps stop here while loading
    auto& element = cover.AddWidget<plat::ui::UIElement>("Overlay", "Loading");
    element.showAnimation = {plat::ui::UIAnimKind::Fade, 0.3f, plat::ui::Ease::OutQuad};
    element.hideAnimation = {plat::ui::UIAnimKind::Fade, 0.3f, plat::ui::Ease::InQuad};

    Node& ring = cover.CreateChild("Spinner");
    ring.Place({0.5f, 0.5f}, {0, 60}, {160, 160});
    auto& ringImage = ring.AddWidget<plat::ui::RawImage>();
    ringImage.texture = LoadingSpinner::RingTexture(0);
    ringImage.raycastTarget = false;
    // The spinner and its image share a node; each step swaps this image's texture.
    ring.AddWidget<LoadingSpinner>().image = &ringImage;

    Node& label = cover.CreateChild("Loading Text");
    label.Place({0.5f, 0.5f}, {0, -80}, {600, 60});
    auto& text = label.AddWidget<plat::ui::Text>("", theme::kTitleFont);
    text.color = theme::kHeaderText;
    text.alignment = plat::ui::TextAnchor::MiddleCenter;
    text.raycastTarget = false;

    auto& anim = object.AddComponent<LoadingAnimation>();
    anim.loadingLabel = &label;
    // Starts hidden, once all children are in place; the loader's showOverlay brings it up.
    cover.SetActive(false);

    loader.loadingAnim = &anim;
    // Both lambdas hold the element by reference, so the overlay object must live as long as the
    // loader may call them.
    loader.showOverlay = [&element] { element.Show(); };
    loader.hideOverlay = [&element] { element.Hide(); };
    element.onShowFinished.AddListener([] {
        // Looks the loader up when the animation ends and does nothing if there is none by then.
        if (SceneAsyncLoader* l = SceneAsyncLoader::GetInstanceDirectly())
            l->OverlayShown();
    });
    return element;
}

} // namespace ghostline
