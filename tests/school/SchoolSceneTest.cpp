/*
 * Runs the real school scenes in an engine, without a window, and plays them through injected
 * pointer and gyroscope input. The fixture gives each test its own data folder, registers the
 * scenes and enters one through the SceneAsyncLoader, then keeps pointers to that scene's game
 * manager and player. Tests call Register, then Enter, and after that Aim, Tap and Steps. Saved
 * state goes through ESCacheMgr, which the scenes and the tests share, so a test can prepare it or
 * read the result.
 */
#include "foundation/ESCacheMgr.h"
#include "narrative/DialogVariables.h"
#include "platform/engine/Engine.h"
#include "platform/fs/Paths.h"
#include "platform/input/GyroReplay.h"
#include "platform/input/Input.h"
#include "platform/prefs/Preferences.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Node.h"
#include "school/Camera3D.h"
#include "school/CameraEffects.h"
#include "school/EnvItemInfo.h"
#include "school/Locks.h"
#include "school/PlayerController.h"
#include "school/Raycasters.h"
#include "school/SceneLoading.h"
#include "school/SchoolEntry.h"
#include "school/TelePoints.h"
#include "school/Transform.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

using namespace ghostline;

namespace {

// Turns radians into degrees, which QuatAxisAngle takes.
constexpr float kRad = 180 / 3.14159265f;

// Shared set-up for tests that need a whole scene. gm and player point into the scene entered
// last; once another scene replaces it they must not be used until Enter sets them again.
class SchoolSceneTest : public ::testing::Test {
protected:
    SchoolSceneTest() {
        // The process id and the test's name keep runs side by side from sharing saved state.
        dataDir = std::filesystem::temp_directory_path() /
                  ("ghostline-school-" + std::to_string(::getpid()) + "-" +
                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(dataDir);
        plat::Paths::SetDataDirOverride(dataDir.string());
        input.MakeCurrent();
    }
    ~SchoolSceneTest() override {
        plat::Paths::SetDataDirOverride({});
        std::filesystem::remove_all(dataDir);
    }

    // The default is the content in the source tree; a test can pass another folder to see a load
    // fail. Failure messages are collected instead of shown.
    void Register(const std::string& contentDir = GHOSTLINE_SOURCE_DIR "/content") {
        SchoolScenesOptions options;
        options.contentDir = contentDir;
        options.showFailure = [this](const std::string& m) { failures.push_back(m); };
        SchoolEntry::RegisterScenes(engine, options);
    }
    // BeginFrame follows the engine's step, so input injected before the call is still there for
    // the first step.
    void Steps(int n) {
        for (int i = 0; i < n; ++i) {
            engine.Step(1.0 / 30);
            input.BeginFrame();
        }
    }
    void Enter(const char* scene) {
        SceneAsyncLoader::Instance().LoadScene(scene, plat::LoadSceneMode::Single);
        // 45 frames are 1.5 s, which leaves half a second after the delay.
        Steps(45); // the loader's 1 s delay, the load, the first frames
        ASSERT_EQ(engine.ActiveScene()->Name(), scene);
        gm = GameManager::GetInstanceDirectly();
        ASSERT_TRUE(gm);
        player = gm->player;
    }
    // The object has to be visible to FindObject. The marker the player stands on is hidden and
    // not found, so tests read a marker's position before going there.
    Transform& Object(const char* name) {
        plat::GameObject* o = engine.FindObject(name);
        EXPECT_TRUE(o) << name;
        return TransformOf(*o);
    }
    Camera3D& Cam() { return *player->Owner().GetComponent<Camera3D>(); }
    // Points the view at a world point through the finger look's targets.
    void Aim(const plat::Vec3& at) {
        plat::Vec3 d = at - TransformOf(player->Owner()).Position();
        // Yaw 0 looks along -z and grows to the left: a target straight along -x gives atan2(1,
        // 0), which is 90 degrees.
        float yaw = std::atan2(-d.x, -d.z) * kRad;
        float pitch = std::atan2(d.y, std::sqrt(d.x * d.x + d.z * d.z)) * kRad;
        player->mouseLook->characterTargetRot = QuatAxisAngle({0, 1, 0}, yaw);
        player->mouseLook->cameraTargetRot = QuatAxisAngle({1, 0, 0}, pitch);
        // The look applies its targets during a frame; without this step the camera would still
        // face the old way when Tap projects the point.
        Steps(1);
    }
    void Tap(const plat::Vec3& at) {
        Aim(at);
        plat::Vec3 vp = Cam().WorldToViewportPoint(at);
        // Viewport y grows upwards and pointer y downwards, hence 1 - y.
        plat::Vec2 p{vp.x * Cam().screenSize.x, (1 - vp.y) * Cam().screenSize.y};
        input.InjectPointerDown(plat::kMousePointerId, p);
        // Press and release fall in separate frames, so the scene sees the pointer held for one.
        Steps(1);
        input.InjectPointerUp(plat::kMousePointerId, p);
        Steps(1);
    }
    // The container that teleporting moves, not the camera's own object, from which Aim measures.
    plat::Vec3 RigPosition() { return TransformOf(*player->cameraParent).Position(); }

    std::filesystem::path dataDir;
    plat::Input input;
    plat::Engine engine;
    GameManager* gm = nullptr;
    PlayerController* player = nullptr;
    std::vector<std::string> failures;
};

float Distance(plat::Vec3 a, plat::Vec3 b) {
    plat::Vec3 d = a - b;
    return std::sqrt(plat::Dot(d, d));
}

} // namespace

TEST_F(SchoolSceneTest, EnteringPutsThePlayerAtTheStartAndRecordsBeingInside) {
    Register();
    Enter(SceneNames::MainGame);
    EXPECT_TRUE(gm->initialised);
    ASSERT_TRUE(gm->initialPt);
    EXPECT_EQ(gm->initialPt->Owner().Name(), "StartPoint");
    EXPECT_LT(Distance(RigPosition(), gm->initialPt->target->Position()), 1e-3);
    EXPECT_FALSE(engine.FindObject("StartPoint")); // the marker one stands on is hidden
    // The fallback is false, so true can come from nothing but a saved value.
    EXPECT_TRUE(ESCacheMgr::Instance().Load<bool>(DialogVariables::isInMetaSchool, false));
    EXPECT_FALSE(player->useGyro); // no gyroscope here: the finger look
}

TEST_F(SchoolSceneTest, CentreRayShowsTheHintOverADoorAndHidesItElsewhere) {
    Register();
    Enter(SceneNames::MainGame);
    AutoRaycaster& hint = *player->autoRaycaster;
    Aim(Object("ExitDoor").Position());
    Steps(2);
    EXPECT_EQ(hint.shownKind, int(HintKind::Exit));
    EXPECT_TRUE(hint.indicatorDisplay->ActiveSelf());
    Aim(Object("Notice").Position()); // a board without a tag
    Steps(2);
    // -1 means that no hint is shown.
    EXPECT_EQ(hint.shownKind, -1);
    EXPECT_FALSE(hint.indicatorDisplay->ActiveSelf());
    Aim(Object("ToClassroom").Position());
    Steps(2);
    EXPECT_EQ(hint.shownKind, int(HintKind::Door));
}

TEST_F(SchoolSceneTest, TapOnAPointMovesTheRigAndTapsDuringTheMoveAreIgnored) {
    Register();
    Enter(SceneNames::MainGame);
    MovePosition& move = *player->movPos;
    // Read now, because the marker is hidden once the player stands on it.
    plat::Vec3 mid = Object("CorridorMid").Position();
    Tap(mid);
    // The rig has already jumped while isMoving is still set: what takes time is the blend of the
    // view, and taps are ignored until it ends.
    EXPECT_TRUE(move.isMoving);
    EXPECT_LT(Distance(RigPosition(), mid), 1e-3);
    EXPECT_TRUE(engine.FindObject("StartPoint")); // shown again once left
    EXPECT_FALSE(engine.FindObject("CorridorMid"));
    Tap(Object("CorridorEnd").Position()); // during the blend
    EXPECT_LT(Distance(RigPosition(), mid), 1e-3);
    // One second, enough for the blend to finish.
    Steps(30);
    EXPECT_FALSE(move.isMoving);
    // The door's point is named after the classroom's destination, which it leads to.
    plat::Vec3 classroom = Object("Classroom").Position();
    Tap(Object("ToClassroom").Position());
    EXPECT_LT(Distance(RigPosition(), classroom), 1e-3);
}

// A finger look that ends over a point is a turn of the view, not a tap on the point.
TEST_F(SchoolSceneTest, AShortDragEndingOverAPointTurnsTheViewWithoutMoving) {
    Register();
    Enter(SceneNames::MainGame);
    plat::Vec3 start = RigPosition();
    Aim(Object("CorridorMid").Position());
    plat::Vec3 vp = Cam().WorldToViewportPoint(Object("CorridorMid").Position());
    plat::Vec2 over{vp.x * Cam().screenSize.x, (1 - vp.y) * Cam().screenSize.y};
    // The press starts 80 pixels to the right of the point and the release is exactly on it.
    // Judged by the release alone this would be a tap, so the distance travelled has to rule it
    // out.
    input.InjectPointerDown(plat::kMousePointerId, {over.x + 80, over.y});
    Steps(1);
    input.InjectPointerMove(plat::kMousePointerId, over);
    Steps(3); // well under the longest tap
    input.InjectPointerUp(plat::kMousePointerId, over);
    Steps(2);
    EXPECT_FALSE(player->movPos->isMoving);
    EXPECT_LT(Distance(RigPosition(), start), 1e-3);
    // The same press without the travel is a tap.
    input.InjectPointerDown(plat::kMousePointerId, over);
    Steps(1);
    input.InjectPointerUp(plat::kMousePointerId, over);
    Steps(1);
    EXPECT_TRUE(player->movPos->isMoving);
}

// Each room entered through a door has a way back: the door seen from inside leads out.
TEST_F(SchoolSceneTest, TheDoorSeenFromInsideARoomLeadsBackToTheCorridor) {
    Register();
    Enter(SceneNames::MainGame);
    // Both positions are read while their markers are visible; the cases use them later, when one
    // may be hidden.
    plat::Vec3 mid = Object("CorridorMid").Position(), end = Object("CorridorEnd").Position();
    // The state key of the locked room's lock. Saved as true, it lets the door lead in without the
    // puzzle.
    ESCacheMgr::Instance().Save("lockedRoomOpen", true);
    struct Case {
        const char* from; // reached first
        const char* door; // the door's point tapped from outside
        plat::Vec3 doorAt;
        plat::Vec3 back; // where the door leads from inside
    } cases[] = {
        {"CorridorMid", "ToClassroom", Object("ToClassroom").Position(), mid},
        {"CorridorEnd", "ToLockedRoom", Object("ToLockedRoom").Position(), end},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.door);
        // If the player already stands on the starting point its marker cannot be found, so the
        // tap goes to the known position instead.
        Tap(engine.FindObject(c.from) ? Object(c.from).Position() : c.back);
        Steps(30);
        Tap(c.doorAt);
        Steps(30);
        plat::Vec3 inside = RigPosition();
        // Without this, a door that did nothing would pass the last check, as the rig would still
        // be at c.back.
        ASSERT_GT(Distance(inside, c.back), 2.f) << "the door did not lead in";
        // The same spot as before, now seen from the other side, has to lead out.
        Tap(c.doorAt);
        Steps(30);
        EXPECT_LT(Distance(RigPosition(), c.back), 1e-3) << "no way back out";
    }
}

// A book looked at in 3D: brought before the camera in its viewing pose as seen from the
// camera, the scene blurred and still; a tap beside it puts it back and frees the look.
TEST_F(SchoolSceneTest, ThreeDItemViewFacesTheCameraAndATapBesideItPutsItBack) {
    Register();
    Enter(SceneNames::MainGame);
    Tap(Object("ToClassroom").Position());
    Steps(30);
    Transform& book = Object("Book");
    // The pose is noted before the item is picked up, as it is moved in front of the camera and
    // must return exactly here.
    const plat::Vec3 bookAt = book.Position();
    const plat::Quat bookRot = book.Rotation();
    Tap(bookAt);
    ASSERT_TRUE(player->IsViewing());
    EXPECT_GT(player->blurry->amount, 0);
    EXPECT_FALSE(player->enableHeadRot);
    Transform& holder = TransformOf(*player->placeHolder);
    EXPECT_LT(Distance(book.Position(), holder.Position()), 1e-3);
    // The viewing pose (70 degrees about x) is taken in the camera's frame: the book's
    // up axis ends where the camera's own turned axis points.
    plat::Vec3 want = Rotate(holder.Rotation(), Rotate(QuatAxisAngle({1, 0, 0}, 70), {0, 1, 0}));
    // Turned axes are compared rather than quaternions, since q and -q are the same rotation.
    EXPECT_LT(Distance(Rotate(book.Rotation(), {0, 1, 0}), want), 1e-3);
    // Near the top left corner of the screen, clear of the book held before the camera.
    input.InjectPointerDown(plat::kMousePointerId, {30, 60});
    Steps(1);
    input.InjectPointerUp(plat::kMousePointerId, {30, 60});
    Steps(1);
    EXPECT_FALSE(player->IsViewing());
    EXPECT_TRUE(player->enableHeadRot);
    EXPECT_LT(Distance(book.Position(), bookAt), 1e-3);
    EXPECT_LT(Distance(Rotate(book.Rotation(), {0, 1, 0}), Rotate(bookRot, {0, 1, 0})), 1e-3);
}

TEST_F(SchoolSceneTest, ExitAsksFirstAndLeavingReturnsToThePhoneKeepingKeptObjects) {
    Register();
    Enter(SceneNames::MainGame);
    std::vector<std::string> asked;
    std::function<void(int)> answer;
    // Keeps the callback instead of answering, so the question stays open and the frozen state
    // behind it can be checked.
    player->movPos->askYesNo = [&](const std::string& key, std::function<void(int)> cb) {
        asked.push_back(key);
        answer = std::move(cb);
    };
    Tap(Object("ExitDoor").Position());
    ASSERT_EQ(asked, std::vector<std::string>{MovePosition::LeaveSchoolQuestion});
    EXPECT_TRUE(player->IsViewing()); // frozen behind the question
    // 1 is no: the view is freed and the scene stays. The second tap shows that the question can
    // be asked again.
    answer(1);
    EXPECT_FALSE(player->IsViewing());
    EXPECT_TRUE(player->enableHeadRot);
    EXPECT_EQ(engine.ActiveScene()->Name(), SceneNames::MainGame);

    Tap(Object("ExitDoor").Position());
    ASSERT_EQ(asked.size(), 2u);
    // Remembered to compare after the switch: the loader has to be the same object, not a new one
    // at the phone.
    SceneAsyncLoader* loader = &SceneAsyncLoader::Instance();
    // 0 is yes. The points are closed and the flag is cleared at once, before the loader's delay
    // has passed.
    answer(0);
    EXPECT_FALSE(gm->canTriggerTelePtEvent);
    // The fallback is true here, so false proves that the value was written.
    EXPECT_FALSE(ESCacheMgr::Instance().Load<bool>(DialogVariables::isInMetaSchool, true));
    Steps(45);
    EXPECT_EQ(engine.ActiveScene()->Name(), SceneNames::MainUI);
    EXPECT_EQ(SceneAsyncLoader::GetInstanceDirectly(), loader); // kept across the switch
    EXPECT_FALSE(GameManager::GetInstanceDirectly());           // the school's are gone
    EXPECT_FALSE(engine.FindObject("ExitDoor"));
}

TEST_F(SchoolSceneTest, LockOpensOnlyForItsCodeSavesItsStateAndSwitchesItsCondition) {
    Register();
    Enter(SceneNames::MainGame);
    // The lock sits on the door's point itself, so a tap there opens the puzzle until the lock is
    // open.
    Lock& lock = *engine.FindObject("ToLockedRoom")->GetComponent<Lock>();
    EXPECT_FALSE(lock.isUnlocked());
    EXPECT_FALSE(engine.FindObject("SecretBoard")); // shown only once the room is open
    plat::Vec3 start = RigPosition(), room = Object("LockedRoom").Position();
    Tap(Object("ToLockedRoom").Position());
    EXPECT_TRUE(player->IsViewing()); // the puzzle, not a move
    EXPECT_LT(Distance(RigPosition(), start), 1e-3);
    // One digit off: nothing may be saved.
    lock.Submit("1131");
    EXPECT_FALSE(ESCacheMgr::Instance().Load<bool>("lockedRoomOpen", false));
    // Blanks around the code are trimmed. Success does everything at once, with no frame in
    // between: it saves the state, shows the board, closes the puzzle and moves the rig into the
    // room.
    lock.Submit(" 1130 ");
    EXPECT_TRUE(ESCacheMgr::Instance().Load<bool>("lockedRoomOpen", false));
    EXPECT_TRUE(lock.isUnlocked());
    EXPECT_TRUE(engine.FindObject("SecretBoard"));
    EXPECT_FALSE(player->IsViewing());
    EXPECT_LT(Distance(RigPosition(), room), 1e-3);
}

TEST(SchoolLock, CodeMatchesTrimmedAndCaseSensitive) {
    Lock lock;
    lock.lockKey = "Ab12";
    // Blanks are dropped at the ends alone: "Ab1 2" fails because of the one inside. Letter case
    // counts, and an empty entry does not open the lock.
    struct Case {
        const char* text;
        bool matches;
    } cases[] = {{"Ab12", true},  {"  Ab12\t", true}, {"xAb12", false},
                 {"ab12", false}, {"", false},        {"Ab1 2", false}};
    for (const Case& c : cases)
        EXPECT_EQ(lock.isKeyMatched(c.text), c.matches) << "'" << c.text << "'";
}

TEST_F(SchoolSceneTest, SavedInsideAtStartGoesBackIntoTheSchool) {
    Register();
    // With nothing saved the call declines and starts no load; the same call with the flag set
    // does.
    EXPECT_FALSE(SchoolEntry::ResumeIfInSchool());
    ESCacheMgr::Instance().Save(DialogVariables::isInMetaSchool, true);
    EXPECT_TRUE(SchoolEntry::ResumeIfInSchool());
    Steps(45);
    EXPECT_EQ(engine.ActiveScene()->Name(), SceneNames::MainGame);
}

// The living room shares the player and the leaving question with the school, but the flag that
// sends a player back in at the next start belongs to the school alone, so neither entering nor
// leaving may set it.
TEST_F(SchoolSceneTest, LivingRoomLeavesTheSchoolFlagAlone) {
    Register();
    Enter(SceneNames::SpecialCodeGame);
    EXPECT_TRUE(gm->initialised);
    EXPECT_FALSE(ESCacheMgr::Instance().Load<bool>(DialogVariables::isInMetaSchool, false));
    std::string asked;
    player->movPos->askYesNo = [&](const std::string& key, std::function<void(int)> cb) {
        asked = key;
        // Answers yes from within the question itself, so leaving must also work when the reply
        // comes before askYesNo has returned.
        cb(0);
    };
    Tap(Object("Door").Position());
    EXPECT_EQ(asked, MovePosition::LeaveLivingRoomQuestion);
    Steps(45);
    EXPECT_EQ(engine.ActiveScene()->Name(), SceneNames::MainUI);
    EXPECT_FALSE(ESCacheMgr::Instance().Load<bool>(DialogVariables::isInMetaSchool, false));
}

TEST_F(SchoolSceneTest, ASceneThatCannotLoadReturnsToThePhoneWithAMessage) {
    // A folder that was not created, so the model file cannot be found.
    Register((dataDir / "no-content").string());
    SceneAsyncLoader::Instance().LoadScene(SceneNames::MainGame, plat::LoadSceneMode::Single);
    Steps(45);
    EXPECT_EQ(engine.ActiveScene()->Name(), SceneNames::MainUI);
    // Exactly one message: the failure is neither swallowed nor reported twice.
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_NE(failures[0].find("school.glb: the file is missing"), std::string::npos)
        << failures[0];
}

// The scene's windows: their controls lie inside the window and apart from one another, so
// no caption is covered by its neighbour.
TEST_F(SchoolSceneTest, PanelControlsLieInsideTheirPanelAndApart) {
    Register();
    Enter(SceneNames::MainGame);
    plat::ui::Canvas* canvas = nullptr;
    for (plat::ui::Canvas* c : plat::ui::Canvas::All())
        if (c->Owner().Name() == "School Canvas")
            canvas = c;
    ASSERT_TRUE(canvas);
    for (const char* name : {"ToLockedRoom Puzzle", "Question"}) {
        SCOPED_TRACE(name);
        plat::ui::Node* panel = canvas->Root().Find(name);
        ASSERT_TRUE(panel);
        // Converts to plat::Rect, which offers the Intersect and Empty used below.
        auto rectOf = [](const plat::ui::Node& n) {
            plat::ui::Rect r = n.WorldRect();
            return plat::Rect{r.x, r.y, r.width, r.height};
        };
        const plat::Rect outer = rectOf(*panel);
        std::vector<plat::Rect> controls;
        // The names of both windows together; those a window lacks are skipped.
        for (const char* child : {"Code", "Submit", "Cancel", "Yes", "No"})
            if (plat::ui::Node* n = panel->Find(child))
                controls.push_back(rectOf(*n));
        // With fewer than two controls the loop below would compare nothing and pass.
        ASSERT_GE(controls.size(), 2u);
        for (size_t i = 0; i < controls.size(); ++i) {
            // A rectangle cut by the window equals itself exactly when it lies wholly inside.
            EXPECT_EQ(controls[i].Intersect(outer), controls[i]) << "control " << i << " spills";
            for (size_t j = i + 1; j < controls.size(); ++j)
                EXPECT_TRUE(controls[i].Intersect(controls[j]).Empty())
                    << "controls " << i << " and " << j << " overlap";
        }
    }
}

// A replayed gyroscope drives the look: its yaw turns the rig's container and its pitch the
// camera; with "NoGyro" set the finger look is used even though a gyroscope is there.
TEST_F(SchoolSceneTest, ReplayedGyroscopeTurnsTheViewUnlessNoGyroIsSet) {
    std::string error;
    // Half a second turning left at 90 degrees a second, then tilting up at 40 a second.
    auto replay = plat::GyroReplay::Parse("0.5 0 1.5707963 0\n0.5 0.6981317 0 0\n", "turn", error);
    ASSERT_TRUE(replay) << error;
    // Attached before the scene is entered, because the player's choice of gyroscope or finger
    // look is read right after entering.
    replay->Attach(input);
    Register();
    struct Case {
        int noGyro;
        bool gyro;
    } cases[] = {{0, true}, {1, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.noGyro);
        plat::Preferences::Shared().SetInt(PlayerController::NoGyroPref, c.noGyro);
        Enter(SceneNames::MainGame);
        EXPECT_EQ(player->useGyro, c.gyro);
        if (!c.gyro)
            continue;
        // A copy, so advancing it leaves the parsed replay at its beginning.
        plat::GyroReplay r = *replay;
        // One second covers both parts of the replay: 0.5 s at 90 degrees gives a yaw of 45, and
        // 0.5 s at 40 gives a pitch of 20.
        for (int i = 0; i < 30; ++i) {
            r.Advance(input, 1.0 / 30);
            Steps(1);
        }
        Transform& container = TransformOf(*player->cameraParent);
        EXPECT_NEAR(EulerOf(container.localRotation).y, 45, 0.5);
        EXPECT_NEAR(EulerOf(TransformOf(player->Owner()).localRotation).x, 20, 0.5);
        // The centre of the view has turned with it: left and up of straight ahead.
        plat::Vec3 f = TransformOf(player->Owner()).Forward();
        // The exact direction is about (-0.66, 0.34, -0.66), so these limits leave room while
        // still catching a wrong sign.
        EXPECT_LT(f.x, -0.5f);
        EXPECT_GT(f.y, 0.2f);
        // Back to the phone, so the next case enters the school anew with the changed preference.
        SceneAsyncLoader::Instance().LoadScene(SceneNames::MainUI, plat::LoadSceneMode::Single);
        Steps(45);
    }
    // The preferences are shared beyond this fixture, and a value left behind would switch the
    // gyroscope off elsewhere.
    plat::Preferences::Shared().DeleteKey(PlayerController::NoGyroPref);
}

TEST_F(SchoolSceneTest, TwoDItemClosesByItsButtonAndNotByATapBeside) {
    Register();
    Enter(SceneNames::MainGame);
    Tap(Object("ToClassroom").Position());
    Steps(30);
    Tap(Object("Note").Position());
    ASSERT_TRUE(player->IsViewing());
    plat::GameObject* note = engine.FindObject("Note");
    ASSERT_TRUE(note);
    EnvItemInfo* info = note->GetComponent<EnvItemInfo>();
    ASSERT_TRUE(info && info->item);
    EXPECT_TRUE(info->item->ActiveSelf());
    plat::ui::Node* close = nullptr;
    for (plat::ui::Canvas* c : plat::ui::Canvas::All())
        if (c->Owner().Name() == "School Canvas")
            close = c->Root().Find("Close Item View");
    ASSERT_TRUE(close && close->ActiveInHierarchy());

    // The closing area beside a viewed item serves 3D items only.
    input.InjectPointerDown(plat::kMousePointerId, {30, 60});
    Steps(1);
    input.InjectPointerUp(plat::kMousePointerId, {30, 60});
    Steps(1);
    EXPECT_TRUE(player->IsViewing());

    // Pressed directly, without a pointer, so the check does not depend on where the button lies
    // on the screen.
    close->GetWidget<plat::ui::Button>()->Press();
    Steps(1);
    EXPECT_FALSE(player->IsViewing());
    EXPECT_FALSE(info->item->ActiveSelf());
    // The button hides together with the item, so it is not left over the scene.
    EXPECT_FALSE(close->ActiveSelf());
    EXPECT_TRUE(player->enableHeadRot);
}
