// The scenes' small components on their own, in an engine with no model: the item-view
// forwarders, proportional sizing, the teleport blend and the start fade frame by frame, and
// the environment loader.
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Node.h"
#include "school/Camera3D.h"
#include "school/CameraEffects.h"
#include "school/EnvItemInfo.h"
#include "school/ItemViewCtrlers.h"
#include "school/PlayerController.h"
#include "school/Raycasters.h"
#include "school/ScaleProportionaly.h"
#include "school/SceneLoading.h"
#include "school/Transform.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace ghostline;

namespace {

// A power of two, so that the timers below add up exactly.
constexpr double kFrame = 1.0 / 32;

// A player rig with the parts the item view switches, and the scene's game manager.
struct Rig {
    // The engine holds the objects; the pointers below refer to components inside it and are valid
    // while the rig lives.
    plat::Engine engine;
    PlayerController* player = nullptr;
    ScreenBlur* blur = nullptr;
    ClickRaycaster* mainRaycaster = nullptr;
    GameManager* gm = nullptr;
    std::vector<std::string> events;

    Rig() {
        plat::GameObject& cam = engine.CreateObject("Player");
        cam.AddComponent<Transform>();
        player = &cam.AddComponent<PlayerController>();
        blur = &cam.AddComponent<ScreenBlur>();
        mainRaycaster = &cam.AddComponent<ClickRaycaster>();
        player->blurry = blur;
        player->mainCamRaycaster = mainRaycaster;
        gm = &engine.CreateObject("GameManager").AddComponent<GameManager>();
        // Set before any step, because this rig has no teleport points or other scene parts to
        // initialise from.
        gm->autoInit = false;
        gm->player = player;
    }
    EnvItemInfo& Item2D(const std::string& name) {
        plat::GameObject& o = engine.CreateObject(name);
        o.AddComponent<Transform>();
        auto& info = o.AddComponent<EnvItemInfo>();
        info.itemType = ItemType::item2D;
        info.item = o.CreateChild(name + " Panel");
        // Hidden at first, so a panel found active later must have been opened by the code under
        // test.
        info.item->SetActive(false);
        // Both callbacks hold the rig's address, so a Rig must not be copied or moved once it has
        // items; the name is captured by value and outlives the call.
        info.onPickedUp = [this, name] { events.push_back("up " + name); };
        info.onPutDown = [this, name] { events.push_back("down " + name); };
        return info;
    }
    void Steps(int n) {
        for (int i = 0; i < n; ++i)
            engine.Step(kFrame);
    }
};

} // namespace

// The buttons hold no reference to the player; they reach it through the game manager that the rig
// created. The test follows one session: open a note, swap to a photo, put it back, leave the
// mode.
TEST(SchoolItemViewCtrler, ButtonsOpenSwapAndCloseTwoDItemsThroughTheScenePlayer) {
    Rig rig;
    ItemViewModeCtrler& buttons =
        rig.engine.CreateObject("Buttons").AddComponent<ItemViewModeCtrler>();
    EnvItemInfo& note = rig.Item2D("Note");
    EnvItemInfo& photo = rig.Item2D("Photo");

    buttons.View2DItem(note);
    EXPECT_TRUE(note.item->ActiveSelf());
    EXPECT_TRUE(rig.player->IsViewing());
    // Opening an item changes three things on the player besides showing the panel: the blur goes
    // up, clicks on the scene are switched off and the head stops turning. Leaving the mode has to
    // undo all three.
    EXPECT_FLOAT_EQ(rig.blur->amount, PlayerController::BlurAmount);
    EXPECT_FALSE(rig.mainRaycaster->IsEnabled());
    EXPECT_FALSE(rig.player->enableHeadRot);

    // Another panel's button puts the first back before the second is picked up.
    buttons.View2DItem(photo);
    EXPECT_FALSE(note.item->ActiveSelf());
    EXPECT_TRUE(photo.item->ActiveSelf());
    // The panels' flags show the end state alone; the log proves the order, with the note put down
    // before the photo is picked up.
    EXPECT_EQ(rig.events, (std::vector<std::string>{"up Note", "down Note", "up Photo"}));

    // Putting back keeps the view mode; closing leaves it.
    buttons.DisableCurItem();
    EXPECT_FALSE(photo.item->ActiveSelf());
    EXPECT_TRUE(rig.player->IsViewing());
    buttons.DisableItemViewMode();
    EXPECT_FALSE(rig.player->IsViewing());
    EXPECT_FLOAT_EQ(rig.blur->amount, 0);
    EXPECT_TRUE(rig.mainRaycaster->IsEnabled());
    EXPECT_TRUE(rig.player->enableHeadRot);
    // After closing, the player must hold no item, or a later put-back would act on an old one.
    EXPECT_EQ(rig.player->ctrlObjInfo.info, nullptr);
}

// Uses a bare engine instead of Rig, since Rig creates a manager. With no manager there is no way
// to a player, so the three calls have to return without touching anything, even for a complete
// item.
TEST(SchoolItemViewCtrler, WithoutAGameManagerTheButtonsDoNothing) {
    plat::Engine engine;
    ItemViewModeCtrler& buttons = engine.CreateObject("Buttons").AddComponent<ItemViewModeCtrler>();
    plat::GameObject& o = engine.CreateObject("Note");
    auto& info = o.AddComponent<EnvItemInfo>();
    info.itemType = ItemType::item2D;
    info.item = o.CreateChild("Panel");
    info.item->SetActive(false);
    buttons.View2DItem(info);
    buttons.DisableCurItem();
    buttons.DisableItemViewMode();
    // The panel was hidden before the calls, so this shows that View2DItem did not open it halfway
    // before finding no player.
    EXPECT_FALSE(info.item->ActiveSelf());
}

TEST(SchoolEnvObjectInteraction, SwitchesTheViewModeWithItsCamera) {
    Rig rig;
    Camera3D& itemCam = rig.engine.CreateObject("Item Camera").AddComponent<Camera3D>();
    auto& forwarder = rig.engine.CreateObject("Interaction").AddComponent<EnvObjectInteraction>();
    forwarder.playerController = rig.player;
    forwarder.viewItemCam = &itemCam;
    // The camera is still enabled when created; the forwarder's first frame is what turns it off.
    rig.Steps(1);
    EXPECT_FALSE(itemCam.IsEnabled()); // off from the start

    // Null is a valid item here: the camera and the view mode switch without one.
    forwarder.View3DItem(nullptr);
    EXPECT_TRUE(itemCam.IsEnabled());
    EXPECT_TRUE(rig.player->IsViewing());
    EXPECT_FLOAT_EQ(rig.blur->amount, PlayerController::BlurAmount);
    forwarder.DisableItemView();
    EXPECT_FALSE(itemCam.IsEnabled());
    EXPECT_FALSE(rig.player->IsViewing());
    // Opens again after a close, this time by the 2D call, to show that both entries switch the
    // camera and the mode.
    forwarder.View2DItem(nullptr);
    EXPECT_TRUE(itemCam.IsEnabled());
    EXPECT_TRUE(rig.player->IsViewing());
}

// Guards the order of start-up and use. The forwarder switches its camera off in its first frame,
// which would blank a view that was opened earlier, so that step has to respect a view already
// open.
TEST(SchoolEnvObjectInteraction, AViewOpenedBeforeTheFirstFrameKeepsItsCamera) {
    Rig rig;
    Camera3D& itemCam = rig.engine.CreateObject("Item Camera").AddComponent<Camera3D>();
    auto& forwarder = rig.engine.CreateObject("Interaction").AddComponent<EnvObjectInteraction>();
    forwarder.playerController = rig.player;
    forwarder.viewItemCam = &itemCam;
    forwarder.View3DItem(nullptr);
    rig.Steps(1);
    EXPECT_TRUE(itemCam.IsEnabled());
}

TEST(SchoolScaleProportionaly, SizesFromTheReferenceAtTheFirstFrameOnly) {
    struct Case {
        bool width, height;
        plat::ui::Vec2 expected;
    };
    // Reference 720 x 1280, element 50 x 30, factors 0.25 and 0.5.
    const Case cases[] = {
        {false, false, {50, 30}},
        {true, false, {180, 30}},
        {false, true, {50, 640}},
        {true, true, {180, 640}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + std::to_string(c.height));
        // A fresh engine for each case, because the component sizes its element a single time.
        plat::Engine engine;
        auto& canvas = engine.CreateObject("Canvas").AddComponent<plat::ui::Canvas>();
        plat::ui::Node& ref = canvas.Root().CreateChild("Reference");
        ref.SetSizeDelta({720, 1280});
        plat::ui::Node& panel = canvas.Root().CreateChild("Panel");
        panel.SetSizeDelta({50, 30});
        auto& scale = panel.AddWidget<ScaleProportionaly>();
        scale.refCanvasTrans = &ref;
        scale.scaleWidth = c.width;
        scale.scaleHeight = c.height;
        // Both factors are set in every case, so the two flags alone decide what changes.
        scale.widthFactor = 0.25f;
        scale.heightFactor = 0.5f;
        EXPECT_EQ(panel.SizeDelta(), (plat::ui::Vec2{50, 30})); // nothing before the frame
        engine.Step(kFrame);
        EXPECT_EQ(panel.SizeDelta(), c.expected);
        // Once only: a later change of the reference leaves the element alone.
        ref.SetSizeDelta({100, 100});
        // If sizing ran again here, the last case would turn into 25 x 50.
        engine.Step(kFrame);
        EXPECT_EQ(panel.SizeDelta(), c.expected);
    }
}

// With rectTrans set, the size goes to that element and the one carrying the widget is left alone.
// No factor is given, so the 40 out of 400 also pins the default widthFactor at 0.1.
TEST(SchoolScaleProportionaly, SizesAnotherElementWhenGivenOne) {
    plat::Engine engine;
    auto& canvas = engine.CreateObject("Canvas").AddComponent<plat::ui::Canvas>();
    plat::ui::Node& ref = canvas.Root().CreateChild("Reference");
    ref.SetSizeDelta({400, 800});
    plat::ui::Node& holder = canvas.Root().CreateChild("Holder");
    holder.SetSizeDelta({10, 10});
    plat::ui::Node& target = canvas.Root().CreateChild("Target");
    target.SetSizeDelta({10, 10});
    auto& scale = holder.AddWidget<ScaleProportionaly>();
    scale.rectTrans = &target;
    scale.refCanvasTrans = &ref;
    scale.scaleWidth = true;
    engine.Step(kFrame);
    EXPECT_EQ(target.SizeDelta(), (plat::ui::Vec2{40, 10}));
    EXPECT_EQ(holder.SizeDelta(), (plat::ui::Vec2{10, 10}));
}

namespace {

// Two cameras and the components that blend between them. The blender and the animator sit on the
// main camera, which shows the new view, while the second camera stands in for the old one.
struct BlendRig {
    plat::Engine engine;
    Camera3D* main = nullptr;
    Camera3D* from = nullptr;
    TwoCameraBlend* blend = nullptr;
    CameraBlendingAnimator* animator = nullptr;

    BlendRig() {
        plat::GameObject& m = engine.CreateObject("Main Camera");
        m.AddComponent<Transform>();
        main = &m.AddComponent<Camera3D>();
        blend = &m.AddComponent<TwoCameraBlend>();
        animator = &m.AddComponent<CameraBlendingAnimator>();
        plat::GameObject& f = engine.CreateObject("Blend From");
        f.AddComponent<Transform>();
        from = &f.AddComponent<Camera3D>();
        // The source camera and the blender start disabled, so the tests can see that starting a
        // transition enables them and that its end disables them again.
        from->SetEnabled(false);
        blend->source = from;
        blend->SetEnabled(false);
        animator->blendFromCam = from;
        animator->blender = blend;
        animator->duration = 0.125f; // four frames
        // Gets the components' first frame out of the way, so the frames counted in the tests
        // belong to the blend alone.
        engine.Step(kFrame);
    }
};

} // namespace

TEST(SchoolCameraBlend, DissolvesFromTheOldViewFrameByFrameAndCallsBackOnce) {
    BlendRig rig;
    TransformOf(rig.main->Owner()).SetPosition({1, 2, 3});
    // Copies the main camera's pose to the source camera. It has to come before the move below:
    // saved afterwards, the blend would start from {9, 2, 3} and show no change of place.
    rig.animator->SaveBlendSrcInfo(*rig.main);
    TransformOf(rig.main->Owner()).SetPosition({9, 2, 3}); // the rig moves
    EXPECT_EQ(TransformOf(rig.from->Owner()).Position(), (plat::Vec3{1, 2, 3}));

    int calls = 0, ignoredCalls = 0;
    rig.animator->StartTransitioning([&] { ++calls; });
    EXPECT_TRUE(rig.animator->isBlending);
    EXPECT_TRUE(rig.blend->IsEnabled());
    EXPECT_TRUE(rig.from->IsEnabled());
    // The factor starts at 1 and falls to 0 as the blend proceeds; it is set by the call itself,
    // before any frame has run.
    EXPECT_FLOAT_EQ(rig.blend->factor, 1);
    // A second start while blending is ignored, and its callback never comes.
    rig.animator->StartTransitioning([&] { ++ignoredCalls; });

    std::vector<float> factors;
    for (int i = 0; i < 4; ++i) {
        rig.engine.Step(kFrame);
        factors.push_back(rig.blend->factor);
        EXPECT_EQ(calls, 0);
    }
    // Each frame takes 1/32 s off 1/8 s, a quarter. These are sums of powers of two, so the floats
    // can be compared exactly.
    EXPECT_EQ(factors, (std::vector<float>{0.75f, 0.5f, 0.25f, 0.f}));
    EXPECT_TRUE(rig.animator->isBlending); // one frame at factor 0 before the end
    // The fifth frame finds the factor at 0, ends the blend, switches both parts off and calls
    // back.
    rig.engine.Step(kFrame);
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(rig.animator->isBlending);
    EXPECT_FALSE(rig.blend->IsEnabled());
    EXPECT_FALSE(rig.from->IsEnabled());
    // One more frame, to show that the callback is not repeated and that the ignored start was not
    // queued for later.
    rig.engine.Step(kFrame);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(ignoredCalls, 0);
}

// A duration of zero is refused outright instead of finishing at once: nothing is enabled and the
// callback is not made. A caller that waits for the callback to go on must therefore give a
// positive duration.
TEST(SchoolCameraBlend, ZeroDurationStartsNothing) {
    BlendRig rig;
    rig.animator->duration = 0;
    int calls = 0;
    rig.animator->StartTransitioning([&] { ++calls; });
    rig.engine.Step(kFrame);
    rig.engine.Step(kFrame);
    EXPECT_FALSE(rig.animator->isBlending);
    EXPECT_FALSE(rig.blend->IsEnabled());
    EXPECT_EQ(calls, 0);
}

TEST(SchoolCameraFade, AlphaFrameByFrame) {
    struct Case {
        const char* name;
        FadeType type;
        bool autoStart;
        // The two "in" cases differ just here: with autoStart the screen is black before the fade
        // begins, without it the screen stays clear and jumps to black at StartFading.
        float beforeFading;        // after the first frame, before StartFading
        std::vector<float> fading; // at the start, then after each frame
    };
    const Case cases[] = {
        {"in, black from the first frame", FadeType::In, true, 1, {1, 0.75f, 0.5f, 0.25f, 0}},
        {"in, clear until it starts", FadeType::In, false, 0, {1, 0.75f, 0.5f, 0.25f, 0}},
        {"out", FadeType::Out, true, 0, {0, 0.25f, 0.5f, 0.75f, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        plat::Engine engine;
        auto& fade = engine.CreateObject("Fade").AddComponent<CameraFade>();
        fade.type = c.type;
        fade.autoStart = c.autoStart;
        // Four frames of 1/32 s, so alpha moves by 0.25 a frame.
        fade.duration = 0.125f;
        engine.Step(kFrame);
        EXPECT_FLOAT_EQ(fade.alpha, c.beforeFading);
        fade.StartFading();
        // Read before the next step, so the first value is what StartFading itself sets.
        std::vector<float> seen{fade.alpha};
        for (int i = 0; i < 4; ++i) {
            engine.Step(kFrame);
            seen.push_back(fade.alpha);
        }
        EXPECT_EQ(seen, c.fading);
        // A frame past the end: unclamped, alpha would go on to -0.25 or 1.25.
        engine.Step(kFrame);
        EXPECT_FLOAT_EQ(fade.alpha, c.fading.back()); // stays at its end
    }
}

TEST(SchoolCameraFade, AutoDestroyRemovesTheFadeAtItsEnd) {
    plat::Engine engine;
    plat::GameObject& o = engine.CreateObject("Fade");
    auto& fade = o.AddComponent<CameraFade>();
    fade.autoDestroy = true;
    fade.duration = 0.125f;
    engine.Step(kFrame);
    fade.StartFading();
    // Three of the four frames: the component must still be there while the fade runs. The fourth
    // removes it.
    for (int i = 0; i < 3; ++i)
        engine.Step(kFrame);
    EXPECT_TRUE(o.GetComponent<CameraFade>());
    engine.Step(kFrame);
    // Asks the object, not the reference taken above, which is no longer valid once the component
    // is removed.
    EXPECT_FALSE(o.GetComponent<CameraFade>());
}

TEST(SchoolMySceneManager, CountsItsListedScenesAndAnnouncesOnceWhenAllHaveArrived) {
    plat::Engine engine;
    std::vector<std::string> built;
    // Makes a scene builder that logs its name. The log is captured by reference and must outlive
    // the engine's use of the builders.
    auto record = [&built](const char* name) {
        return [&built, name](plat::Engine&, plat::Scene&) { built.push_back(name); };
    };
    // The corridor brings a scene of its own that is not in the list.
    engine.RegisterScene("Corridor", [&built](plat::Engine& e, plat::Scene&) {
        built.push_back("Corridor");
        e.LoadScene("Elsewhere", plat::LoadSceneMode::Additive);
    });
    engine.RegisterScene("Classrooms", record("Classrooms"));
    engine.RegisterScene("Elsewhere", record("Elsewhere"));
    // The manager is created by the scene's own builder. LoadScene runs that builder at once,
    // which is why the manager can be found below before any step.
    engine.RegisterScene("School", [](plat::Engine& e, plat::Scene&) {
        auto& m = e.CreateObject("Environment").AddComponent<MySceneManager>();
        m.hasList = true;
        m.sceneDataList = {{"Corridor", plat::LoadSceneMode::Additive},
                           {"Classrooms", plat::LoadSceneMode::Additive}};
    });
    engine.LoadScene("School");
    MySceneManager* manager = engine.FindObjectOfType<MySceneManager>();
    ASSERT_TRUE(manager);
    int announced = 0;
    size_t builtWhenAnnounced = 0;
    // Subscribed before the first step, because the announcement comes within it.
    manager->allScenesLoaded.Subscribe([&] {
        ++announced;
        builtWhenAnnounced = built.size();
    });

    engine.Step(kFrame); // the manager's first frame asks for its scenes; they load at its end
    // A load asked for inside a builder runs before the next listed scene, so the unlisted scene
    // arrives second.
    EXPECT_EQ(built, (std::vector<std::string>{"Corridor", "Elsewhere", "Classrooms"}));
    EXPECT_EQ(manager->numScenesLoaded, 2);
    EXPECT_EQ(announced, 1);
    // After Corridor and Elsewhere two scenes have arrived, the same number as the list has. A
    // count that ignored names would announce there, with 2 built instead of 3.
    EXPECT_EQ(builtWhenAnnounced, 3u);                 // not before the last listed one
    EXPECT_EQ(engine.ActiveScene()->Name(), "School"); // additive scenes leave it

    engine.LoadScene("Classrooms", plat::LoadSceneMode::Additive); // after the end: not heard
    engine.Step(kFrame);
    EXPECT_EQ(manager->numScenesLoaded, 2);
    EXPECT_EQ(announced, 1);
}

// The list is filled but hasList stays at its default, so the flag decides, not the list's
// contents. Two frames are run because the listed scenes would be requested in the first.
TEST(SchoolMySceneManager, WithoutAListItLoadsNothingAndNeverAnnounces) {
    plat::Engine engine;
    int loads = 0;
    engine.RegisterScene("Corridor", [&](plat::Engine&, plat::Scene&) { ++loads; });
    auto& manager = engine.CreateObject("Environment").AddComponent<MySceneManager>();
    manager.sceneDataList = {{"Corridor", plat::LoadSceneMode::Additive}};
    int announced = 0;
    manager.allScenesLoaded.Subscribe([&] { ++announced; });
    engine.Step(kFrame);
    engine.Step(kFrame);
    EXPECT_EQ(loads, 0);
    EXPECT_EQ(announced, 0);
}
