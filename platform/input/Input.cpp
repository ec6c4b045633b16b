/*
 * Turns injected device input into a list of events for the frame plus state that lasts: pressed
 * pointers, mouse position, pause flag and gyroscope attitude. BeginFrame has to run before a
 * frame's input is injected, because it drops the previous events and one-frame flags; pressed
 * pointers survive it. Text input and the gyroscope switch go on to backend callbacks where these
 * are set. Instances register themselves in one shared list whose last entry is the current input.
 */
#include "platform/input/Input.h"

#include <algorithm>
#include <cmath>

namespace plat {

namespace {
// Live inputs, newest last; the current one is the last made current (or created).
std::vector<Input*>& LiveInputs() {
    static std::vector<Input*> inputs;
    return inputs;
}
} // namespace

Input::Input() {
    LiveInputs().push_back(this);
}

Input::~Input() {
    // If this was the current input, the one before it in the list becomes current again.
    std::erase(LiveInputs(), this);
}

Input* Input::Current() {
    auto& live = LiveInputs();
    return live.empty() ? nullptr : live.back();
}

void Input::MakeCurrent() {
    auto& live = LiveInputs();
    // Removed before it is added again, so an input is listed once.
    std::erase(live, this);
    live.push_back(this);
}

void Input::BeginFrame() {
    events.clear();
    backPressed = false;
    appPauseChanged = false;
}

void Input::InjectAppPaused(bool paused) {
    // A repeated report of the same state is no change. A pause and resume within one frame leave
    // the change flag set although the state is back where it began.
    if (paused != appPaused)
        appPauseChanged = true;
    appPaused = paused;
}

std::optional<Pointer> Input::FindPointer(int id) const {
    int i = PointerIndex(id);
    if (i < 0)
        return std::nullopt;
    return pointers[size_t(i)];
}

int Input::PointerIndex(int id) const {
    for (size_t i = 0; i < pointers.size(); ++i)
        if (pointers[i].id == id)
            return int(i);
    return -1;
}

void Input::InjectPointerDown(int id, Vec2 position) {
    if (id == kMousePointerId)
        mousePosition = position;
    int i = PointerIndex(id);
    if (i >= 0) {
        // A down for a pointer already down: the up was lost (focus change); restart it.
        events.emplace_back(
            std::in_place_type<PointerEvent>,
            PointerEvent{PointerPhase::Cancel, id, pointers[size_t(i)].position, {}});
        pointers.erase(pointers.begin() + i);
    }
    pointers.push_back(Pointer{id, position, position});
    events.emplace_back(std::in_place_type<PointerEvent>,
                        PointerEvent{PointerPhase::Down, id, position, {}});
}

void Input::InjectPointerMove(int id, Vec2 position) {
    if (id == kMousePointerId)
        mousePosition = position;
    int i = PointerIndex(id);
    if (i < 0)
        return; // moves without a press are hover only
    Pointer& p = pointers[size_t(i)];
    // Measured from the last known position, not from the press: going from (10, 10) to (13, 8)
    // gives (3, -2).
    Vec2 delta{position.x - p.position.x, position.y - p.position.y};
    p.position = position;
    events.emplace_back(std::in_place_type<PointerEvent>,
                        PointerEvent{PointerPhase::Move, id, position, delta});
}

void Input::InjectPointerUp(int id, Vec2 position) {
    if (id == kMousePointerId)
        mousePosition = position;
    int i = PointerIndex(id);
    // An up without a matching down, for example after a cancel, makes no event.
    if (i < 0)
        return;
    // Taken before the erase below, which removes the old position. It carries any movement since
    // the last move event.
    Vec2 delta{position.x - pointers[size_t(i)].position.x,
               position.y - pointers[size_t(i)].position.y};
    pointers.erase(pointers.begin() + i);
    events.emplace_back(std::in_place_type<PointerEvent>,
                        PointerEvent{PointerPhase::Up, id, position, delta});
}

void Input::InjectPointerCancel(int id) {
    int i = PointerIndex(id);
    if (i < 0)
        return;
    events.emplace_back(std::in_place_type<PointerEvent>,
                        PointerEvent{PointerPhase::Cancel, id, pointers[size_t(i)].position, {}});
    pointers.erase(pointers.begin() + i);
}

void Input::InjectBack() {
    backPressed = true;
    events.emplace_back(std::in_place_type<KeyEvent>,
                        KeyEvent{Key::Back, true, false, false, false});
}

void Input::InjectKey(const KeyEvent& key) {
    // A held Back key still adds its repeat events, but only the first press sets the flag.
    if (key.key == Key::Back && key.down && !key.repeat)
        backPressed = true;
    events.emplace_back(std::in_place_type<KeyEvent>, key);
}

void Input::InjectText(std::string text) {
    if (!text.empty())
        events.emplace_back(std::in_place_type<TextInputEvent>, TextInputEvent{std::move(text)});
}

void Input::InjectComposition(std::string composition, int cursor, int selectionLength) {
    // Unlike empty text in InjectText, an empty composition still makes an event.
    events.emplace_back(std::in_place_type<TextEditingEvent>,
                        TextEditingEvent{std::move(composition), cursor, selectionLength});
}

void Input::InjectWheel(Vec2 position, Vec2 delta) {
    events.emplace_back(std::in_place_type<WheelEvent>, WheelEvent{position, delta});
}

void Input::StartTextInput(const Rect& caretArea) {
    textInputActive = true;
    if (backend.startTextInput)
        backend.startTextInput(caretArea);
}

void Input::StopTextInput() {
    textInputActive = false;
    if (backend.stopTextInput)
        backend.stopTextInput();
}

bool Input::EnableGyro(bool enabled) {
    if (!gyro.available) {
        gyro.enabled = false;
        return false;
    }
    // The backend answers with the state it reached; without a callback the request itself counts
    // as granted.
    bool on = backend.setGyroEnabled ? backend.setGyroEnabled(enabled) : enabled;
    // The attitude starts over only when going from off to on; enabling an already running
    // gyroscope keeps it.
    if (on && !gyro.enabled)
        gyro.attitude = Quat{};
    gyro.enabled = on;
    return on;
}

void Input::InjectGyroReading(Vec3 rate, double dtSeconds) {
    // The rate is stored even while the gyroscope is disabled; only the attitude needs it enabled.
    gyro.rotationRate = rate;
    if (!gyro.enabled || dtSeconds <= 0)
        return;
    // Rotate the attitude by the angle the rates sweep in dt (body frame: q' = q * dq).
    float wx = rate.x, wy = rate.y, wz = rate.z;
    float speed = std::sqrt(wx * wx + wy * wy + wz * wz);
    float angle = speed * float(dtSeconds);
    // Also keeps a speed of zero out of the division below.
    if (angle <= 0)
        return;
    // Dividing by the speed makes the rates a unit axis. A rate of (0, 0, 2) for 0.5 s has speed 2
    // and angle 1 rad, so d is (0, 0, sin 0.5, cos 0.5), about (0, 0, 0.479, 0.878).
    float s = std::sin(angle / 2) / speed;
    Quat d{wx * s, wy * s, wz * s, std::cos(angle / 2)};
    const Quat q = gyro.attitude;
    // The order of the product matters: d * q would turn about the fixed axes instead of the
    // device's own.
    Quat r{q.w * d.x + q.x * d.w + q.y * d.z - q.z * d.y,
           q.w * d.y - q.x * d.z + q.y * d.w + q.z * d.x,
           q.w * d.z + q.x * d.y - q.y * d.x + q.z * d.w,
           q.w * d.w - q.x * d.x - q.y * d.y - q.z * d.z};
    // Scaled back to unit length each time, or rounding errors would build up over many readings.
    float len = std::sqrt(r.x * r.x + r.y * r.y + r.z * r.z + r.w * r.w);
    gyro.attitude = Quat{r.x / len, r.y / len, r.z / len, r.w / len};
}

void Input::UseExternalGyro() {
    // Without the callback, EnableGyro grants requests by itself. A later SetBackend replaces both
    // settings made here.
    backend.setGyroEnabled = nullptr;
    gyro.available = true;
}

void Input::SetBackend(Backend newBackend, bool gyroAvailable) {
    backend = std::move(newBackend);
    gyro.available = gyroAvailable;
    if (!gyroAvailable)
        gyro.enabled = false;
}

} // namespace plat
