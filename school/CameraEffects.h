// The small visual components of the 3D scenes: the screen blur and the two-camera blend of
// the main camera, the blend played when teleporting, the fade at scene start, and the
// pointer's visibility.
#pragma once

#include "platform/engine/Component.h"
#include "platform/render/RenderTypes.h"

#include <functional>

namespace ghostline {

class Camera3D;

// Blurs what the camera shows; amount is the radius in pixels (the item view uses 6).
class ScreenBlur : public plat::Component {
public:
    float amount = 0;
};

// Shows `source`'s picture over the main camera's by factor (0: main only, 1: source only).
class TwoCameraBlend : public plat::Component {
public:
    Camera3D* source = nullptr;
    float factor = 0;
};

// The camera transition of a move: what the old view was, and the call at its end.
class Transitioner {
public:
    virtual ~Transitioner() = default;
    virtual void SaveBlendSrcInfo(const Camera3D& cam) = 0;
    virtual void StartTransitioning(std::function<void()> onEnd) = 0;
};

class CameraBlendingAnimator : public plat::Component, public Transitioner {
public:
    Camera3D* blendFromCam = nullptr;
    TwoCameraBlend* blender = nullptr;
    float duration = 0.5f;
    bool isBlending = false;

    void SaveBlendSrcInfo(const Camera3D& cam) override;
    // Ignored while a blend runs or when duration is 0 (its callback is then never called).
    void StartTransitioning(std::function<void()> onEnd) override;

private:
    plat::Routine Blend(std::function<void()> onEnd);
};

enum class FadeType { In = 0, Out = 1 };

// A black overlay over the whole screen whose alpha the fade drives.
class CameraFade : public plat::Component {
public:
    bool autoStart = true;
    FadeType type = FadeType::In;
    float duration = 0.5f;
    bool autoDestroy = false;
    float alpha = 0; // the overlay's alpha (what `blk` holds)

    void StartFading();

protected:
    void Start() override;

private:
    plat::Routine Fade();
};

class CursorUtility {
public:
    // After one frame: the pointer shown and free when show, else hidden and locked.
    static void SetCursorAfterOneFrame(plat::Component& owner, bool show);
    static bool cursorVisible;
};

class ShowCursor : public plat::Component {
protected:
    void Start() override { CursorUtility::SetCursorAfterOneFrame(*this, true); }
};

} // namespace ghostline
