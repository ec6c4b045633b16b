// The phone and the 3D school in a real window under Xvfb and Mesa, driven through the window
// system: the story sends the player into the school, a finger turns the view and taps walk
// the corridor into a classroom, a book is looked at in 3D over the blurred room, the locked
// room's code lock is opened, the school is left for the phone, and the living room is
// entered. Captures of each; GHOSTLINE_PHONE_SHOTS names the folder that keeps them.
#include "PhoneShapedWindowTest.h"
#include "WindowShots.h"

#include "app/WindowHost.h"
#include "app/scene/GameContent.h"
#include "app/scene/MainUIScene.h"
#include "foundation/ESCacheMgr.h"
#include "narrative/DialogVariables.h"
#include "phone/MainUIView.h"
#include "platform/engine/GameObject.h"
#include "platform/fs/Paths.h"
#include "platform/localization/Localization.h"
#include "platform/render/FrameCapture.h"
#include "platform/render/Window.h"
#include "platform/time/Clock.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/InputField.h"
#include "platform/ui/Node.h"
#include "platform/ui/UIAnimation.h"
#include "school/Camera3D.h"
#include "school/CameraEffects.h"
#include "school/Locks.h"
#include "school/PlayerController.h"
#include "school/Raycasters.h"
#include "school/SceneLoading.h"
#include "school/SchoolEntry.h"
#include "school/SchoolScene.h"
#include "school/TelePoints.h"
#include "school/Transform.h"
#include "story/FunctionsManager.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <unistd.h>

// SDL, the GL driver, D-Bus and fontconfig keep some of what they allocate for a window; this
// binary holds only the window test, so the leak check is off here.
extern "C" const char* __asan_default_options() {
    return "detect_leaks=0";
}

namespace ghostline {
namespace {

constexpr double kFrame = 1.0 / 30;
constexpr float kRad = 180 / 3.14159265f;

class SchoolPlayer {
public:
    SchoolPlayer(std::unique_ptr<plat::Window> w, const std::string& dataDir)
        : clock(std::make_shared<plat::ManualClock>(
              plat::DateTime::FromFields(2026, 12, 24, 20, 0, 0))),
          scoped(clock), host(std::move(w)) {
        plat::Paths::SetDataDirOverride(dataDir);
        content = GameContent::Load(std::string(GHOSTLINE_SOURCE_DIR) + "/content");
        for (const std::string& e : content.errors)
            ADD_FAILURE() << e;
        plat::Localization::Shared().SetCurrentLanguage("zh-TW");
        plat::Window& window = host.GetWindow();
        engine.RegisterScene(SceneNames::MainUI, [&](plat::Engine& e, plat::Scene&) {
            MainUIOptions options;
            options.dataDir = dataDir;
            ui = BuildMainUI(e, content, options);
            phoneCanvas = &e.CreateObject("Phone Canvas").AddComponent<plat::ui::Canvas>();
            phoneCanvas->SetScreenSize(window.Size(), window.PixelScale());
            view = BuildMainUIView(*phoneCanvas, *ui);
        });
        SchoolScenesOptions school;
        school.contentDir = std::string(GHOSTLINE_SOURCE_DIR) + "/content";
        school.screenSize = window.Size();
        school.showFailure = [](const std::string& m) { ADD_FAILURE() << m; };
        SchoolEntry::RegisterScenes(engine, school);
        engine.LoadScene(SceneNames::MainUI);
    }
    ~SchoolPlayer() {
        engine.Quit();
        plat::Paths::SetDataDirOverride({});
    }

    plat::Window& Window() { return host.GetWindow(); }

    // The game's frame as the app loop runs it: events, the engine, the phone's view, the
    // drawing (the 3D view under the interface).
    void Run(double seconds) {
        for (double t = 0; t < seconds - 1e-9; t += kFrame) {
            EXPECT_TRUE(host.PollEvents(engine));
            clock->Advance(kFrame);
            engine.Step(kFrame);
            if (view && engine.ActiveScene()->Name() == SceneNames::MainUI)
                view->Update();
            host.Draw(engine);
            host.Present();
        }
    }
    void Frames(int n) { Run(n * kFrame); }

    // A finger through the window system (SDL's touch events, in 0..1 of the window).
    void Finger(Uint32 type, plat::Vec2 at) {
        SDL_Event e{};
        e.type = type;
        e.tfinger.touchId = 1;
        e.tfinger.fingerId = 7;
        e.tfinger.x = at.x / Window().Size().x;
        e.tfinger.y = at.y / Window().Size().y;
        EXPECT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
    }
    void TapScreen(plat::Vec2 at) {
        Finger(SDL_FINGERDOWN, at);
        Frames(1);
        Finger(SDL_FINGERUP, at);
        Frames(1);
    }
    void TapNode(plat::ui::Node& n) {
        plat::ui::Canvas* canvas = n.GetCanvas();
        ASSERT_TRUE(canvas);
        TapScreen(canvas->CanvasToScreen(n.WorldRect().Center()));
        Frames(3);
    }
    // Holds a finger `offset` away from where it came down for `seconds`: the finger look
    // turns the view for as long as it is held.
    void Drag(plat::Vec2 from, plat::Vec2 offset, double seconds) {
        Finger(SDL_FINGERDOWN, from);
        Frames(1);
        Finger(SDL_FINGERMOTION, {from.x + offset.x, from.y + offset.y});
        Run(seconds);
        Finger(SDL_FINGERUP, {from.x + offset.x, from.y + offset.y});
        Frames(1);
    }

    PlayerController& Player() { return *GameManager::Instance().player; }
    Camera3D& Cam() { return *Player().Owner().GetComponent<Camera3D>(); }
    Transform& Object(const char* name) {
        plat::GameObject* o = engine.FindObject(name);
        EXPECT_TRUE(o) << name;
        return TransformOf(*o);
    }
    // Turns the view to a world point by finger look: a drag sideways for the yaw, then
    // the pitch is set straight (the finger's speed makes an exact aim a long search).
    void Look(const plat::Vec3& at) {
        plat::Vec3 d = at - TransformOf(Player().Owner()).Position();
        float yaw = std::atan2(-d.x, -d.z) * kRad;
        float pitch = std::atan2(d.y, std::sqrt(d.x * d.x + d.z * d.z)) * kRad;
        Player().mouseLook->characterTargetRot = QuatAxisAngle({0, 1, 0}, yaw);
        Player().mouseLook->cameraTargetRot = QuatAxisAngle({1, 0, 0}, pitch);
        Frames(2);
    }
    // A tap on a world point once it is in view.
    void TapWorld(const plat::Vec3& at) {
        Look(at);
        plat::Vec3 vp = Cam().WorldToViewportPoint(at);
        ASSERT_GT(vp.z, 0) << "behind the camera";
        TapScreen({vp.x * Cam().screenSize.x, (1 - vp.y) * Cam().screenSize.y});
    }
    plat::Vec3 Rig() { return TransformOf(*Player().cameraParent).Position(); }

    // The frame, kept at half size: textured views make large files at full size.
    void Shot(const std::string& name) {
        Frames(2);
        auto shot = Window().GetRenderer().CaptureFrame();
        ASSERT_TRUE(shot);
        EXPECT_TRUE(plat::WritePng(Half(*shot), testing::ShotPath(name)));
    }
    static plat::Image Half(const plat::Image& in) {
        plat::Image out = plat::Image::Filled(in.width / 2, in.height / 2, 0, 0, 0);
        for (int y = 0; y < out.height; ++y)
            for (int x = 0; x < out.width; ++x)
                for (int c = 0; c < 4; ++c) {
                    int sum = 0;
                    for (int dy = 0; dy < 2; ++dy)
                        for (int dx = 0; dx < 2; ++dx)
                            sum += in.rgba[size_t(((2 * y + dy) * in.width + 2 * x + dx) * 4 + c)];
                    out.rgba[size_t((y * out.width + x) * 4 + c)] = uint8_t((sum + 2) / 4);
                }
        return out;
    }

    std::shared_ptr<plat::ManualClock> clock;
    plat::ScopedClock scoped;
    GameContent content;
    WindowHost host;
    plat::Engine engine;
    std::unique_ptr<MainUI> ui;
    plat::ui::Canvas* phoneCanvas = nullptr;
    std::unique_ptr<MainUIView> view;
};

float Distance(plat::Vec3 a, plat::Vec3 b) {
    plat::Vec3 d = a - b;
    return std::sqrt(plat::Dot(d, d));
}

using SchoolWindow = testsupport::PhoneShapedWindowTest;

} // namespace

TEST_F(SchoolWindow, WalkThroughTheSchoolAndTheLivingRoom) {
    const std::string dataDir = DataDir().string();
    {
        SchoolPlayer s(std::move(window), dataDir);
        s.Run(2);
        // The story's operation takes the player in.
        ASSERT_TRUE(FunctionsManager::Instance().SendToManager(StoryOperations::GoToMetaSchool));
        // The loading overlay covers the switch.
        s.Run(0.8);
        plat::ui::UIElement* overlay = plat::ui::UIElement::Find("Overlay", "Loading");
        ASSERT_TRUE(overlay);
        EXPECT_TRUE(overlay->GetNode().ActiveInHierarchy());
        s.Shot("screen-school-loading.png");
        s.Run(1.7);
        EXPECT_FALSE(overlay->GetNode().ActiveInHierarchy());
        ASSERT_EQ(s.engine.ActiveScene()->Name(), SceneNames::MainGame);
        ASSERT_TRUE(GameManager::GetInstanceDirectly());
        EXPECT_TRUE(ESCacheMgr::Instance().Load<bool>(DialogVariables::isInMetaSchool, false));
        EXPECT_FALSE(s.Player().useGyro);

        // A finger held left of where it came down turns the view left (a positive turn
        // about the vertical), towards the classroom's door.
        Transform& container = TransformOf(*s.Player().cameraParent);
        float yawBefore = EulerOf(container.localRotation).y;
        s.Drag({270, 600}, {-120, 0}, 0.5);
        float turned = EulerOf(container.localRotation).y - yawBefore;
        EXPECT_GT(turned, 5) << "the finger look did not turn left";
        // The door's hint over the view, then the corridor as the player stands in it.
        s.Look(s.Object("ToClassroom").Position());
        s.Frames(3);
        AutoRaycaster& hint = *s.Player().autoRaycaster;
        EXPECT_EQ(hint.shownKind, int(HintKind::Door));
        s.Look({-1.1f, 1.3f, -6.4f});
        s.Frames(3);
        EXPECT_EQ(hint.shownKind, int(HintKind::Door));
        s.Shot("screen-school-corridor.png");

        // Into the classroom through its door (a point one stands on is hidden: the places
        // are taken while they show).
        auto at = [&](const char* name) { return s.Object(name).Position(); };
        const plat::Vec3 classroom = at("Classroom"), corridorMid = at("CorridorMid"),
                         corridorEnd = at("CorridorEnd"), lockedRoom = at("LockedRoom");
        s.TapWorld(s.Object("ToClassroom").Position());
        s.Run(1);
        EXPECT_LT(Distance(s.Rig(), classroom), 1e-3);
        s.Look({-7.4f, 1.2f, -6.5f});
        s.Shot("screen-school-classroom.png");

        // The book on a desk, viewed in 3D over the blurred room; a tap beside it puts it
        // back.
        plat::Vec3 bookAt = s.Object("Book").Position();
        s.TapWorld(bookAt);
        s.Frames(3);
        EXPECT_TRUE(s.Player().IsViewing());
        ScreenBlur& blur = *s.Player().blurry;
        EXPECT_GT(blur.amount, 0);
        EXPECT_LT(
            Distance(s.Object("Book").Position(), TransformOf(*s.Player().placeHolder).Position()),
            0.05f);
        s.Shot("screen-school-item.png");
        s.TapScreen({60, 150});
        s.Frames(3);
        EXPECT_FALSE(s.Player().IsViewing()) << "a tap beside the item did not close the view";
        EXPECT_LT(Distance(s.Object("Book").Position(), bookAt), 1e-3);

        // Back out to the corridor, along it, and to the locked room's code lock.
        s.TapWorld(s.Object("ToCorridorMid").Position());
        s.Run(1);
        EXPECT_LT(Distance(s.Rig(), corridorMid), 1e-3);
        s.TapWorld(corridorEnd);
        s.Run(1);
        EXPECT_LT(Distance(s.Rig(), corridorEnd), 1e-3);
        s.TapWorld(s.Object("ToLockedRoom").Position());
        s.Frames(3);
        plat::GameObject* puzzle = s.engine.FindObject("ToLockedRoom Puzzle");
        ASSERT_TRUE(puzzle) << "no code lock";
        plat::ui::Canvas* canvas = nullptr;
        for (plat::ui::Canvas* c : plat::ui::Canvas::All())
            if (c->Owner().Name() == "School Canvas")
                canvas = c;
        ASSERT_TRUE(canvas);
        plat::ui::Node* panel = canvas->Root().Find("ToLockedRoom Puzzle");
        ASSERT_TRUE(panel && panel->ActiveInHierarchy());
        plat::ui::Node* field = panel->Find("Code");
        ASSERT_TRUE(field);
        s.TapNode(*field);
        SDL_Event text{};
        text.type = SDL_TEXTINPUT;
        std::snprintf(text.text.text, sizeof text.text.text, "%s", "1130");
        EXPECT_EQ(SDL_PushEvent(&text), 1);
        s.Frames(2);
        EXPECT_EQ(field->GetWidget<plat::ui::InputField>()->GetText(), "1130");
        s.Shot("screen-school-lock.png");
        s.TapNode(*panel->Find("Submit"));
        s.Run(1);
        EXPECT_TRUE(ESCacheMgr::Instance().Load<bool>("lockedRoomOpen", false));
        EXPECT_FALSE(panel->ActiveInHierarchy());
        EXPECT_LT(Distance(s.Rig(), lockedRoom), 1e-3);
        EXPECT_TRUE(s.engine.FindObject("SecretBoard"));

        // Out of the room, back to the start and out of the school, with the question first.
        s.TapWorld(s.Object("ToCorridorEnd").Position());
        s.Run(1);
        EXPECT_LT(Distance(s.Rig(), corridorEnd), 1e-3);
        s.TapWorld(s.Object("StartPoint").Position());
        s.Run(1);
        s.TapWorld(s.Object("ExitDoor").Position());
        s.Frames(3);
        plat::ui::Node* question = canvas->Root().Find("Question");
        ASSERT_TRUE(question && question->ActiveInHierarchy()) << "no question before leaving";
        s.TapNode(*question->Find("Yes"));
        s.Run(2.5);
        ASSERT_EQ(s.engine.ActiveScene()->Name(), SceneNames::MainUI);
        EXPECT_FALSE(ESCacheMgr::Instance().Load<bool>(DialogVariables::isInMetaSchool, true));
        EXPECT_TRUE(ESCacheMgr::Instance().Load<bool>("lockedRoomOpen", false));
        ASSERT_TRUE(s.view);

        // The living room behind the special card.
        ASSERT_TRUE(
            FunctionsManager::Instance().SendToManager(StoryOperations::GoToSpecialCodeScene));
        s.Run(2.5);
        ASSERT_EQ(s.engine.ActiveScene()->Name(), SceneNames::SpecialCodeGame);
        s.Look({0, 0.6f, -4.5f});
        s.Shot("screen-school-livingroom.png");
    }
}

} // namespace ghostline
