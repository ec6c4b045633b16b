/*
 * Turns time steps into eased fractions and hands them to a callback. Tween::Advance uses up the
 * delay, adds the rest to the elapsed time and passes the result of Evaluate to onUpdate; arrival
 * goes through Complete, which applies exactly 1 and then calls onComplete. FloatTo and ColorTo
 * wrap a setter in such a callback, and Run drives a tween from the engine's frames.
 */
#include "platform/ui/Tween.h"

#include "platform/engine/Engine.h"

#include <cmath>
#include <numbers>

namespace plat::ui {

float Evaluate(Ease ease, float t) {
    if (t <= 0)
        return 0;
    if (t >= 1)
        return 1;
    constexpr float pi = std::numbers::pi_v<float>;
    constexpr float c1 = 1.70158f;
    constexpr float c2 = c1 * 1.525f;
    constexpr float c3 = c1 + 1;
    switch (ease) {
    case Ease::Linear:
        return t;
    case Ease::InQuad:
        return t * t;
    case Ease::OutQuad:
        return 1 - (1 - t) * (1 - t);
    case Ease::InOutQuad:
        return t < 0.5f ? 2 * t * t : 1 - std::pow(-2 * t + 2, 2.f) / 2;
    case Ease::InCubic:
        return t * t * t;
    case Ease::OutCubic:
        return 1 - std::pow(1 - t, 3.f);
    case Ease::InOutCubic:
        return t < 0.5f ? 4 * t * t * t : 1 - std::pow(-2 * t + 2, 3.f) / 2;
    case Ease::InSine:
        return 1 - std::cos(t * pi / 2);
    case Ease::OutSine:
        return std::sin(t * pi / 2);
    case Ease::InOutSine:
        return -(std::cos(pi * t) - 1) / 2;
    case Ease::InExpo:
        return std::pow(2.f, 10 * t - 10);
    case Ease::OutExpo:
        return 1 - std::pow(2.f, -10 * t);
    case Ease::InOutExpo:
        return t < 0.5f ? std::pow(2.f, 20 * t - 10) / 2 : (2 - std::pow(2.f, -20 * t + 10)) / 2;
    case Ease::InBack:
        return c3 * t * t * t - c1 * t * t;
    case Ease::OutBack:
        // Runs past 1 before settling: at t = 0.5 this gives 1 - 0.338 + 0.425, about 1.088.
        return 1 + c3 * std::pow(t - 1, 3.f) + c1 * std::pow(t - 1, 2.f);
    case Ease::InOutBack:
        return t < 0.5f ? (std::pow(2 * t, 2.f) * ((c2 + 1) * 2 * t - c2)) / 2
                        : (std::pow(2 * t - 2, 2.f) * ((c2 + 1) * (t * 2 - 2) + c2) + 2) / 2;
    }
    return t;
}

void Tween::Apply(float fraction) {
    if (onUpdate)
        onUpdate(fraction);
}

bool Tween::Advance(double dt) {
    if (finished)
        return true;
    if (dt < 0)
        dt = 0;
    // With a delay of 0.5, waited at 0.45 and dt 0.1, waited becomes 0.55 and the animation starts
    // with the 0.05 left over.
    if (waited < delay) {
        waited += dt;
        if (waited < delay)
            return false;
        dt = waited - delay; // the part of the frame after the delay
    }
    elapsed += dt;
    // Frame times add up with rounding; a remainder below a microsecond counts as arrived.
    if (elapsed >= duration - 1e-6) {
        Complete();
        return true;
    }
    // The division never sees a zero duration, since the test above has already completed such a
    // tween.
    Apply(Evaluate(ease, float(elapsed / duration)));
    return false;
}

void Tween::Complete() {
    if (finished)
        return;
    // Set before the callbacks run, so a Complete or Advance called from inside them returns at
    // once.
    finished = true;
    elapsed = duration;
    Apply(1);
    if (onComplete)
        onComplete();
}

Tween Tweens::FloatTo(float from, float to, double duration, Ease ease,
                      std::function<void(float)> set) {
    return Tween(duration, ease, [=, set = std::move(set)](float f) {
        set(f >= 1 ? to : Lerp(from, to, f)); // the end value exactly, not from + (to - from)
    });
}

Tween Tweens::ColorTo(const Colour& from, const Colour& to, double duration, Ease ease,
                      std::function<void(const Colour&)> set) {
    return Tween(duration, ease,
                 [=, set = std::move(set)](float f) { set(f >= 1 ? to : Lerp(from, to, f)); });
}

// The tween is taken by value and lives in the coroutine, so the caller's object may go away.
Routine Tweens::Run(Tween tween, bool unscaled) {
    while (!tween.IsFinished()) {
        co_await WaitFrames(1);
        const FrameTime& t = Engine::Current().Time();
        tween.Advance(unscaled ? t.unscaledDeltaTime : t.deltaTime);
    }
}

} // namespace plat::ui
