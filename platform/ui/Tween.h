// Tweens: a value moved from a start to an end over a duration along an easing curve.
//
// A Tween is a plain object advanced by Advance(dt); it lands exactly on its end value once
// the accumulated time reaches the duration. Tweens::Run turns one into a routine that
// advances it every frame, for components outside the UI (camera effects):
//
//     component.StartRoutine(Tweens::Run(Tweens::ColorTo(from, to, 0.5, Ease::OutQuad, set)));
#pragma once

#include "platform/routine/Routine.h"
#include "platform/ui/Geometry.h"

#include <functional>

namespace plat::ui {

enum class Ease {
    Linear,
    InQuad,
    OutQuad,
    InOutQuad,
    InCubic,
    OutCubic,
    InOutCubic,
    InSine,
    OutSine,
    InOutSine,
    InExpo,
    OutExpo,
    InOutExpo,
    InBack,
    OutBack,
    InOutBack,
};

// The eased fraction for t in 0..1 (0 and 1 map to 0 and 1 exactly).
float Evaluate(Ease ease, float t);

class Tween {
public:
    Tween() = default;
    // onUpdate receives the eased fraction (0..1; the back easings overshoot).
    Tween(double duration, Ease ease, std::function<void(float)> onUpdate)
        : duration(duration), ease(ease), onUpdate(std::move(onUpdate)) {}

    double delay = 0;
    std::function<void()> onComplete;

    // Advances by dt seconds; true once finished (the end value has been applied).
    bool Advance(double dt);
    // Applies the end value now and finishes.
    void Complete();
    bool IsFinished() const { return finished; }
    double Elapsed() const { return elapsed; }
    double Duration() const { return duration; }

private:
    void Apply(float fraction);
    double duration = 0;
    Ease ease = Ease::Linear;
    std::function<void(float)> onUpdate;
    double elapsed = 0;
    double waited = 0;
    bool finished = false;
};

class Tweens {
public:
    static Tween FloatTo(float from, float to, double duration, Ease ease,
                         std::function<void(float)> set);
    static Tween ColorTo(const Colour& from, const Colour& to, double duration, Ease ease,
                         std::function<void(const Colour&)> set);
    // Advances the tween once a frame by the engine's frame time (scaled, or real time with
    // unscaled) until it finishes.
    static Routine Run(Tween tween, bool unscaled = false);
};

} // namespace plat::ui
