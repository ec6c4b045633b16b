// The input of one frame and the state between frames: pointers (the mouse is one touch,
// fingers are more), the back key, keys an input field needs, text input with IME
// composition, the mouse wheel, and the gyroscope.
//
// The window fills it from SDL events each frame (Window::PollEvents); tests and the headless
// game fill it with the Inject* calls. The UI tree reads Events() in order each frame and the
// pointer state any time. Input::Current() is the input of the live window (or the most
// recently created Input still alive).
#pragma once

#include "platform/render/Math3D.h"
#include "platform/render/RenderTypes.h"

#include <functional>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace plat {

// The mouse is pointer 0; fingers get ids from 1 up, in the order they touch down (an id is
// free again once its finger is up).
inline constexpr int kMousePointerId = 0;

enum class PointerPhase { Down, Move, Up, Cancel };

struct PointerEvent {
    PointerPhase phase = PointerPhase::Down;
    int id = kMousePointerId;
    Vec2 position; // logical units
    Vec2 delta;    // since the pointer's previous event
};

enum class Key {
    Unknown,
    Back,
    Enter,
    Backspace,
    Delete,
    Left,
    Right,
    Up,
    Down,
    Home,
    End,
    Tab,
    A,
    C,
    V,
    X, // with ctrl: select all, copy, paste, cut
};

struct KeyEvent {
    Key key = Key::Unknown;
    bool down = true;
    bool repeat = false;
    bool shift = false;
    bool ctrl = false;
};

// Committed text (after the IME, if any).
struct TextInputEvent {
    std::string text;
};

// The IME's text being composed, not yet committed; empty composition ends it.
struct TextEditingEvent {
    std::string composition;
    int cursor = 0;          // in characters
    int selectionLength = 0; // in characters
};

struct WheelEvent {
    Vec2 position; // pointer position
    Vec2 delta;    // lines; y > 0 scrolls up (away from the user)
};

using InputEvent =
    std::variant<PointerEvent, KeyEvent, TextInputEvent, TextEditingEvent, WheelEvent>;

struct GyroState {
    bool available = false; // the device has a gyroscope
    bool enabled = false;
    Vec3 rotationRate; // rad/s about the device axes, last reading
    Quat attitude;     // integrated from the rates since it was enabled
};

struct Pointer {
    int id = 0;
    Vec2 position;
    Vec2 downPosition;
};

class Input {
public:
    Input();
    ~Input();
    Input(const Input&) = delete;
    Input& operator=(const Input&) = delete;

    // The input of the live window, else the most recent Input alive; null if none.
    static Input* Current();

    // Clears the previous frame's events and flags; pointer state stays.
    void BeginFrame();

    const std::vector<InputEvent>& Events() const { return events; }
    bool BackPressed() const { return backPressed; } // this frame
    bool QuitRequested() const { return quitRequested; }
    void RequestQuit() { quitRequested = true; }
    // The app went to the background (phone) or the window was minimised, or came back. The
    // app loop passes a change on to Engine::SetPaused.
    bool AppPaused() const { return appPaused; }
    bool AppPauseChanged() const { return appPauseChanged; } // this frame
    void InjectAppPaused(bool paused);

    const std::vector<Pointer>& Pointers() const { return pointers; } // currently down
    std::optional<Pointer> FindPointer(int id) const;
    // The mouse position even when no button is down (desktop hover).
    Vec2 MousePosition() const { return mousePosition; }

    // --- feeding (the window backend, tests, the headless game) ---
    void InjectPointerDown(int id, Vec2 position);
    void InjectPointerMove(int id, Vec2 position);
    void InjectPointerUp(int id, Vec2 position);
    void InjectPointerCancel(int id);
    void InjectBack();
    void InjectKey(const KeyEvent& key);
    void InjectText(std::string text);
    void InjectComposition(std::string composition, int cursor = 0, int selectionLength = 0);
    void InjectWheel(Vec2 position, Vec2 delta);
    void InjectMouseHover(Vec2 position) { mousePosition = position; }

    // --- text input: input fields turn it on while focused (shows the IME near the caret) ---
    void StartTextInput(const Rect& caretArea);
    void StopTextInput();
    bool TextInputActive() const { return textInputActive; }

    // --- gyroscope ---
    const GyroState& Gyro() const { return gyro; }
    // Turns the gyroscope on or off; answers whether it is on now (never on a device
    // without one).
    bool EnableGyro(bool enabled);
    // A reading of angular velocity (rad/s) over dt seconds; integrates the attitude.
    void InjectGyroReading(Vec3 rate, double dtSeconds);

    // What the window does for the calls above that reach the OS.
    struct Backend {
        std::function<void(const Rect&)> startTextInput;
        std::function<void()> stopTextInput;
        std::function<bool(bool)> setGyroEnabled; // answers whether it is on now
    };
    void SetBackend(Backend backend, bool gyroAvailable);
    // A gyroscope that is not the device's (a replayed recording feeds the readings): reports
    // one as present, and turning it on or off needs nothing from the window.
    void UseExternalGyro();
    // The most recently created window makes its input the current one.
    void MakeCurrent();

private:
    int PointerIndex(int id) const;

    std::vector<InputEvent> events;
    std::vector<Pointer> pointers;
    Vec2 mousePosition;
    bool backPressed = false;
    bool quitRequested = false;
    bool appPaused = false;
    bool appPauseChanged = false;
    bool textInputActive = false;
    GyroState gyro;
    Backend backend;
};

} // namespace plat
