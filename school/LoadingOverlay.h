// The picture shown while the game switches scenes: a dark full-screen cover in the phone's
// colours with a ring of dots going round and the animated loading text. It lives on a kept
// object, so it stays up while the scene under it is replaced, and it swallows taps.
#pragma once

#include "platform/ui/Texture.h"
#include "platform/ui/Widget.h"

#include <memory>

namespace plat {
class Engine;
namespace ui {
class Node;
class RawImage;
class UIElement;
} // namespace ui
} // namespace plat

namespace ghostline {

class SceneAsyncLoader;

// Steps the lit dot of the ring round while it is on screen.
class LoadingSpinner : public plat::ui::Widget {
public:
    static constexpr int Dots = 8;
    static constexpr float StepSeconds = 0.1f;
    plat::ui::RawImage* image = nullptr;
    int step = 0;

    LoadingSpinner() { RegisterTick(); }
    std::unique_ptr<plat::ui::Widget> Clone() const override;
    void Tick(float unscaledDt) override;

    // The ring with dot `lit` bright and the ones behind it fading (shared per step and size).
    static std::shared_ptr<plat::ui::Texture> RingTexture(int lit, int size = 160);

private:
    float elapsed = 0;
};

class LoadingOverlay {
public:
    static constexpr int SortOrder = 1000; // over the phone, the 3D scenes and their panels
    static constexpr const char* ObjectName = "Loading Overlay";

    // Gives the scene loader its overlay; a second call finds the first one's.
    static plat::ui::UIElement& Install(plat::Engine& engine);
};

} // namespace ghostline
