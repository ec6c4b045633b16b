/*
 * Opens an SDL window with an OpenGL 3.3 core context and feeds SDL's events into the shared input
 * object. Window::Create hands the window out after Open has succeeded. From then on PollEvents
 * starts an input frame and passes the queued events to Handle, and Present finishes the
 * renderer's frame, copies it to the window and swaps. Window sizes and pointer positions are in
 * logical units; the drawable's pixel size goes to the renderer separately.
 */
#include "platform/core/Log.h"
#include "platform/core/StartupTrace.h"
#include "platform/render/Window.h"
#include "platform/render/gl/GlRenderer.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_syswm.h>
#include <X11/Xlib.h>

#include <map>
#include <utility>

namespace plat {

namespace {

// Scancodes name physical key positions, so the letters here follow the place on the keyboard and
// not the active layout. Keys that end as Unknown are dropped by Handle; typed characters arrive
// separately as text events.
Key MapKey(SDL_Scancode code) {
    switch (code) {
    case SDL_SCANCODE_ESCAPE:
    case SDL_SCANCODE_AC_BACK:
        return Key::Back;
    case SDL_SCANCODE_RETURN:
    case SDL_SCANCODE_KP_ENTER:
        return Key::Enter;
    case SDL_SCANCODE_BACKSPACE:
        return Key::Backspace;
    case SDL_SCANCODE_DELETE:
        return Key::Delete;
    case SDL_SCANCODE_LEFT:
        return Key::Left;
    case SDL_SCANCODE_RIGHT:
        return Key::Right;
    case SDL_SCANCODE_UP:
        return Key::Up;
    case SDL_SCANCODE_DOWN:
        return Key::Down;
    case SDL_SCANCODE_HOME:
        return Key::Home;
    case SDL_SCANCODE_END:
        return Key::End;
    case SDL_SCANCODE_TAB:
        return Key::Tab;
    case SDL_SCANCODE_A:
        return Key::A;
    case SDL_SCANCODE_C:
        return Key::C;
    case SDL_SCANCODE_V:
        return Key::V;
    case SDL_SCANCODE_X:
        return Key::X;
    default:
        return Key::Unknown;
    }
}

class SdlWindow : public Window {
public:
    // Also runs after an Open that stopped halfway, which is why the handles are tested first. The
    // order is the reverse of creation: renderer, then context, then window, then the subsystems.
    ~SdlWindow() override {
        StartupTrace::Mark("window: closing");
        renderer.reset(); // its GL objects need the context
        if (gyroSensor)
            SDL_SensorClose(gyroSensor);
        if (context)
            SDL_GL_DeleteContext(context);
        if (window)
            SDL_DestroyWindow(window);
        // SDL counts the starts of a subsystem, so the sensor flag is included just when its own
        // start succeeded.
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS | (sensorInit ? SDL_INIT_SENSOR : 0));
        StartupTrace::Mark("window: closed");
    }

    bool Open(const WindowOptions& options) {
        SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0"); // fingers are fingers, not a mouse
        // Without this a mouse click could come in a second time as a finger, giving two pointers
        // for one press.
        SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
        SDL_SetHint(SDL_HINT_ANDROID_TRAP_BACK_BUTTON, "1");
        SDL_SetHint(SDL_HINT_IME_SHOW_UI, "1");
        // Compositions longer than 32 bytes (a few Chinese characters) arrive whole.
        SDL_SetHint(SDL_HINT_IME_SUPPORT_EXTENDED_TEXT, "1");
        if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
            Log::Error(std::string("render: no video: ") + SDL_GetError());
            return false;
        }
        StartupTrace::Mark("window: SDL video up");
        // A failure here does not stop the window from opening; it just skips the gyroscope search
        // below.
        sensorInit = SDL_InitSubSystem(SDL_INIT_SENSOR) == 0;
        StartupTrace::Mark("window: SDL sensors up");
        // SDL reads these attributes when it creates the window and the context, so they have to
        // be set before both.
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
        SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
        // The window's own framebuffer only receives the finished frame's colour (the renderer
        // draws into an off-screen frame with its own depth buffer), so it needs none.
        SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
        SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
        Uint32 flags = SDL_WINDOW_OPENGL;
        flags |= options.resizable ? SDL_WINDOW_RESIZABLE : 0;
        flags |= options.highDpi ? SDL_WINDOW_ALLOW_HIGHDPI : 0;
        flags |= options.hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN;
        window = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED,
                                  SDL_WINDOWPOS_CENTERED, options.width, options.height, flags);
        if (!window) {
            Log::Error(std::string("render: cannot open a window: ") + SDL_GetError());
            return false;
        }
        StartupTrace::Mark("window: created");
        context = SDL_GL_CreateContext(window);
        StartupTrace::Mark("window: GL context");
        if (!context) {
            Log::Error(std::string("render: no OpenGL 3.3 core context: ") + SDL_GetError());
            return false;
        }
        SDL_GL_MakeCurrent(window, context);
        SDL_GL_SetSwapInterval(options.vsync ? 1 : 0);
        // The renderer looks up its GL functions through this loader, so the context must exist
        // and be current by now.
        renderer = std::make_unique<GlRenderer>(&SDL_GL_GetProcAddress);
        if (!renderer->Ok())
            return false;
        StartupTrace::Mark("window: renderer ready");
        // Needs the renderer in place, because it passes the size on to it.
        UpdateSize();
        SDL_StopTextInput(); // on until an input field asks for it

        bool hasGyro = false;
        // Takes the first gyroscope found. Testing sensorInit in the condition keeps the sensor
        // list from being queried when the subsystem is down.
        for (int i = 0; sensorInit && i < SDL_NumSensors(); ++i)
            if (SDL_SensorGetDeviceType(i) == SDL_SENSOR_GYRO) {
                gyroDevice = i;
                hasGyro = true;
                break;
            }
        Input::Backend backend;
        // The caret rectangle, cut to whole units, is set before text input starts so that the
        // input method knows where to place its candidate list.
        backend.startTextInput = [](const Rect& caret) {
            SDL_Rect r{int(caret.x), int(caret.y), int(caret.w), int(caret.h)};
            SDL_SetTextInputRect(&r);
            SDL_StartTextInput();
        };
        backend.stopTextInput = [] { SDL_StopTextInput(); };
        // The callback holds a bare pointer to this window and must not be called after the window
        // is gone.
        backend.setGyroEnabled = [this](bool on) { return SetGyro(on); };
        input.SetBackend(std::move(backend), hasGyro);
        input.MakeCurrent();
        return true;
    }

    bool IsHeadless() const override { return false; }

    bool PollEvents() override {
        // Comes before the queue is drained, so that the events below are injected into the new
        // input frame.
        input.BeginFrame();
        SDL_Event e;
        while (SDL_PollEvent(&e))
            Handle(e);
        return !input.QuitRequested();
    }

    void Present() override {
        if (renderer->InFrame())
            renderer->EndFrame();
        // The finished frame lies off-screen, so it has to be ended before this copy, and the copy
        // has to precede the swap.
        renderer->BlitToScreen();
        if (!presented)
            StartupTrace::Mark("window: first frame copied");
        SDL_GL_SwapWindow(window);
        // Sets the flag after the first swap, so both first-frame marks are written once: the
        // earlier test still sees false during that Present.
        if (!std::exchange(presented, true))
            StartupTrace::Mark("window: first frame swapped");
    }

    void WaitForDisplay() override {
        SDL_SysWMinfo info;
        // SDL compares this version with its own to know the layout of the struct, so it must be
        // filled in before the query.
        SDL_VERSION(&info.version);
        // XSync blocks until the X server has processed the requests sent so far; False leaves
        // queued events in place. On other window systems nothing is waited for.
        if (SDL_GetWindowWMInfo(window, &info) && info.subsystem == SDL_SYSWM_X11)
            XSync(info.info.x11.display, False);
    }

    Renderer& GetRenderer() override { return *renderer; }
    Vec2 Size() const override { return logicalSize; }
    float PixelScale() const override { return renderer->PixelScale(); }
    void SetTitle(const std::string& title) override { SDL_SetWindowTitle(window, title.c_str()); }
    bool ToggleFullscreen() override {
        // The desktop flag contains the plain fullscreen bit, so either kind of fullscreen counts
        // as full here.
        bool full = SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN_DESKTOP;
        return SDL_SetWindowFullscreen(window, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP) == 0;
    }

private:
    // Reads both sizes, which differ on a high-DPI display: a 405 x 720 window at scale 2 has an
    // 810 x 1440 drawable.
    void UpdateSize() {
        int w = 0, h = 0, pw = 0, ph = 0;
        SDL_GetWindowSize(window, &w, &h);
        SDL_GL_GetDrawableSize(window, &pw, &ph);
        logicalSize = Vec2{float(w), float(h)};
        renderer->Resize(logicalSize, pw, ph);
    }

    // Returns whether the sensor is open afterwards, so switching off gives false, as does
    // switching on without a device. Switching on twice keeps the sensor already open.
    bool SetGyro(bool on) {
        if (on && !gyroSensor && gyroDevice >= 0)
            gyroSensor = SDL_SensorOpen(gyroDevice);
        if (!on && gyroSensor) {
            SDL_SensorClose(gyroSensor);
            gyroSensor = nullptr;
        }
        // Forgets the last reading, so the pause between off and on does not count as elapsed
        // time.
        lastGyroStamp = 0;
        return gyroSensor != nullptr;
    }

    // Fingers get the smallest free id from 1 up.
    int FingerId(SDL_FingerID finger, bool create) {
        if (auto it = fingers.find(finger); it != fingers.end())
            return it->second;
        // A move or release of a finger whose press was not recorded gets -1, and Handle ignores
        // it.
        if (!create)
            return -1;
        int id = 1;
        // Tries ids upwards until none of the held fingers uses the candidate. With 1 and 3 in
        // use, 1 is taken, 2 is free, and the break leaves before the increment can skip past it.
        for (bool taken = true; taken; ++id) {
            taken = false;
            for (auto& [f, used] : fingers)
                taken = taken || used == id;
            if (!taken)
                break;
        }
        fingers[finger] = id;
        return id;
    }

    void Handle(const SDL_Event& e) {
        switch (e.type) {
        case SDL_QUIT:
        case SDL_APP_TERMINATING:
            input.RequestQuit();
            break;
        case SDL_APP_WILLENTERBACKGROUND:
            input.InjectAppPaused(true);
            break;
        case SDL_APP_DIDENTERFOREGROUND:
            input.InjectAppPaused(false);
            break;
        case SDL_WINDOWEVENT:
            // SDL sends this event for size changes made by the program as well as by the user, so
            // fullscreen switches are covered too.
            if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
                UpdateSize();
            else if (e.window.event == SDL_WINDOWEVENT_CLOSE)
                input.RequestQuit();
            else if (e.window.event == SDL_WINDOWEVENT_MINIMIZED)
                input.InjectAppPaused(true);
            else if (e.window.event == SDL_WINDOWEVENT_RESTORED)
                input.InjectAppPaused(false);
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            // Skips mouse events that SDL derives from touches, since the finger cases report
            // those, and buttons other than the left.
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT)
                break;
            if (e.type == SDL_MOUSEBUTTONDOWN)
                input.InjectPointerDown(kMousePointerId,
                                        Vec2{float(e.button.x), float(e.button.y)});
            else
                input.InjectPointerUp(kMousePointerId, Vec2{float(e.button.x), float(e.button.y)});
            break;
        case SDL_MOUSEMOTION:
            if (e.motion.which == SDL_TOUCH_MOUSEID)
                break;
            // Motion is reported twice, as a hover and as a pointer move, whether or not a button
            // is held.
            input.InjectMouseHover(Vec2{float(e.motion.x), float(e.motion.y)});
            input.InjectPointerMove(kMousePointerId, Vec2{float(e.motion.x), float(e.motion.y)});
            break;
        case SDL_MOUSEWHEEL:
            if (e.wheel.which != SDL_TOUCH_MOUSEID)
                input.InjectWheel(input.MousePosition(), Vec2{e.wheel.preciseX, e.wheel.preciseY});
            break;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            // SDL gives finger positions as fractions of the window: 0.5 across a window 405 wide
            // is 202.5.
            Vec2 p{e.tfinger.x * logicalSize.x, e.tfinger.y * logicalSize.y};
            // A press may create an id; motion and release must find an existing one.
            int id = FingerId(e.tfinger.fingerId, e.type == SDL_FINGERDOWN);
            if (id < 0)
                break;
            if (e.type == SDL_FINGERDOWN)
                input.InjectPointerDown(id, p);
            else if (e.type == SDL_FINGERMOTION)
                input.InjectPointerMove(id, p);
            else {
                input.InjectPointerUp(id, p);
                // Frees the id for the next finger, after the release has gone out under it.
                fingers.erase(e.tfinger.fingerId);
            }
            break;
        }
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            KeyEvent k;
            k.key = MapKey(e.key.keysym.scancode);
            if (k.key == Key::Unknown)
                break;
            k.down = e.type == SDL_KEYDOWN;
            k.repeat = e.key.repeat != 0;
            k.shift = (e.key.keysym.mod & KMOD_SHIFT) != 0;
            k.ctrl = (e.key.keysym.mod & KMOD_CTRL) != 0;
            input.InjectKey(k);
            break;
        }
        case SDL_TEXTINPUT:
            input.InjectText(e.text.text);
            break;
        case SDL_TEXTEDITING:
            input.InjectComposition(e.edit.text, e.edit.start, e.edit.length);
            break;
        case SDL_TEXTEDITING_EXT:
            input.InjectComposition(e.editExt.text ? e.editExt.text : "", e.editExt.start,
                                    e.editExt.length);
            // SDL allocates the text of the extended event and leaves freeing it to the receiver,
            // so this must follow the injection that reads it.
            SDL_free(e.editExt.text);
            break;
        case SDL_SENSORUPDATE:
            // Readings of other sensors are ignored, as are those still queued after the gyroscope
            // was closed.
            if (gyroSensor && e.sensor.which == SDL_SensorGetInstanceID(gyroSensor)) {
                Uint64 stamp = e.sensor.timestamp_us;
                // Seconds since the previous reading: stamps 1000000 and 1010000 give 0.01. The
                // first reading gives 0, and so does a stamp that does not advance, where the
                // unsigned subtraction would otherwise wrap to a huge value.
                double dt = lastGyroStamp && stamp > lastGyroStamp
                                ? double(stamp - lastGyroStamp) / 1e6
                                : 0.0;
                lastGyroStamp = stamp;
                input.InjectGyroReading(Vec3{e.sensor.data[0], e.sensor.data[1], e.sensor.data[2]},
                                        dt);
            }
            break;
        default:
            break;
        }
    }

    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    std::unique_ptr<GlRenderer> renderer;
    Vec2 logicalSize;
    bool sensorInit = false;
    int gyroDevice = -1;
    SDL_Sensor* gyroSensor = nullptr;
    // Microseconds of the last reading; 0 stands for none since the gyroscope was last switched.
    Uint64 lastGyroStamp = 0;
    bool presented = false;
    // Holds the fingers now down, from press to release.
    std::map<SDL_FingerID, int> fingers;
};

} // namespace

// The headless choice is made before SDL is touched. If Open fails, leaving this function destroys
// the half-built window, whose destructor releases what was created, and the caller gets null.
std::unique_ptr<Window> Window::Create(const WindowOptions& options) {
    if (options.headless)
        return CreateHeadless(options);
    auto window = std::make_unique<SdlWindow>();
    if (!window->Open(options))
        return nullptr;
    return window;
}

} // namespace plat
