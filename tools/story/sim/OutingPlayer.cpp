/*
 * Works through planned outings as a small state machine driven once a frame. Act starts the first
 * outing not yet done whose variable is true, then hands its steps one by one to Do, which picks
 * the function for the step's kind. A step returns true when it is over, even if it achieved
 * nothing, and false after moving `nextAt` to ask for another try. Only one outing runs at a time,
 * and each is played once.
 */
#include "tools/story/sim/OutingPlayer.h"

#include "media/AREffectManager.h"
#include "phone/HomePageCtrler.h"
#include "phone/MemoryPageCtrler.h"
#include "phone/MemoryVideoCtrler.h"
#include "phone/PhonePages.h"
#include "platform/engine/Engine.h"
#include "school/Collider.h"
#include "school/Locks.h"
#include "school/PlayerController.h"
#include "school/SceneLoading.h"
#include "school/TelePoints.h"
#include "story/FunctionsManager.h"

#include <algorithm>

namespace ghostline::story {

namespace {

constexpr double kBetweenSteps = 10; // story seconds from one step to the next
constexpr double kRetry = 1;         // a scene still loading, a move still under way
constexpr double kEyeRetry = 60;     // the player walks on and presses the eye again

// A missing story manager or hook, or a value that is not a bool, reads as false, so the outing
// just goes on waiting.
bool VariableIsTrue(const std::string& name) {
    FunctionsManager* story = FunctionsManager::GetInstanceDirectly();
    if (!story || !story->hooks.getVariable)
        return false;
    plat::DynValue v = story->hooks.getVariable(name);
    const bool* b = std::get_if<bool>(&v);
    return b && *b;
}

bool InThreeDScene(plat::Engine& engine) {
    const plat::Scene* scene = engine.ActiveScene();
    return scene &&
           (scene->Name() == SceneNames::MainGame || scene->Name() == SceneNames::SpecialCodeGame);
}

// The player's mover once the 3D scene is up and standing still.
MovePosition* ReadyMover() {
    // Null while any link is missing or the player is moving; Lock and Leave then try again later.
    GameManager* gm = GameManager::GetInstanceDirectly();
    MovePosition* mover = gm && gm->player ? gm->player->movPos : nullptr;
    return mover && !mover->isMoving ? mover : nullptr;
}

} // namespace

void OutingPlayer::Act(plat::Engine& engine, MainUI* ui, AREffectManager* cards, double elapsed,
                       bool chatOpen) {
    if (current == kNone) {
        // The open chat matters only for setting out. Once an outing runs, neither the chat nor
        // its variable is looked at again, and `ui` may be null because a step can take place in a
        // 3D scene.
        if (chatOpen || !ui)
            return;
        // If several variables are true, the one listed first goes first; the others wait until it
        // is finished.
        for (size_t i = 0; i < outings.size(); ++i)
            if (!done[i] && VariableIsTrue(outings[i].variable)) {
                current = i;
                step = 0;
                // Setting out takes time as well: an outing begun at 100 s does its first step at
                // 110 s.
                nextAt = elapsed + kBetweenSteps;
                report("sets out (" + outings[i].variable + " is true)");
                return;
            }
        return;
    }
    // The small tolerance stops a time that rounding left just short of `nextAt` from missing its
    // frame.
    if (elapsed + 1e-9 < nextAt)
        return;
    // Read without a check, so an outing must have at least one step.
    const OutingStep& s = outings[current].steps[step];
    if (!Do(s, engine, ui, cards, elapsed))
        return;
    // Only a finished step gets the long pause. On false the step itself must have set `nextAt`,
    // or it would be tried again every frame.
    nextAt = elapsed + kBetweenSteps;
    if (++step == outings[current].steps.size()) {
        done[current] = true;
        current = kNone;
    }
}

// Infinity means nothing is scheduled; an outing still waiting for its variable is not foreseen
// here.
double OutingPlayer::NextTime() const {
    return current == kNone ? std::numeric_limits<double>::infinity() : nextAt;
}

bool OutingPlayer::Do(const OutingStep& s, plat::Engine& engine, MainUI* ui, AREffectManager* cards,
                      double elapsed) {
    switch (s.kind) {
    case OutingStep::Kind::Eye:
        return Eye(ui, elapsed);
    case OutingStep::Kind::Lock:
        return Lock(engine, s.argument, elapsed);
    case OutingStep::Kind::Leave:
        return Leave(engine, elapsed);
    case OutingStep::Kind::Card:
        if (!ui) { // in a 3D scene the phone's camera is not in the player's hands
            nextAt = elapsed + kRetry;
            return false;
        }
        // Counts as done, so a missing camera does not hold up the rest of the outing.
        if (!cards) {
            report("has no camera to hold card " + s.argument + " up to");
            return true;
        }
        report("holds card " + s.argument + " up to the camera");
        // Recognised while the camera view is closed, the card is held back; the eye
        // button (which opens the view) runs it.
        cards->OnImageTargetRecognized(&s.argument);
        cards->ExecutePendingAREffect();
        cards->OnImageLost(&s.argument);
        return true;
    case OutingStep::Kind::Memory:
        if (!ui) {
            nextAt = elapsed + kRetry;
            return false;
        }
        return Memory(ui, s.argument);
    }
    return true;
}

// Needs at least two calls: the first asks whether the school is near and returns false, a later
// one acts on the answer kept in `eye`.
bool OutingPlayer::Eye(MainUI* ui, double elapsed) {
    HomePageCtrler* home = ui ? ui->home : nullptr;
    if (!home || !home->checkIsCloseToSchool || !home->goToMetaSchool) {
        nextAt = elapsed + kRetry;
        return false;
    }
    switch (eye) {
    case EyeState::Idle:
        // What the eye button asks; the player answers yes to the question that follows.
        eye = EyeState::Asking;
        // `eye` is already Asking when the call is made, so an answer given at once is not
        // overwritten. The callback keeps `this`, so the player must outlive a pending check.
        home->checkIsCloseToSchool(
            [this](bool close) { eye = close ? EyeState::Near : EyeState::Far; });
        nextAt = elapsed + kRetry;
        return false;
    case EyeState::Asking:
        nextAt = elapsed + kRetry;
        return false;
    case EyeState::Far:
        if (!farTold)
            report("presses the eye button: no school near; tries again as they walk");
        farTold = true;
        // Back to Idle, so the next try asks afresh after kEyeRetry; farTold keeps the report from
        // repeating on each try.
        eye = EyeState::Idle;
        nextAt = elapsed + kEyeRetry;
        return false;
    case EyeState::Near:
        break;
    }
    // Both are reset so that a later eye step starts with a new check and may report again.
    eye = EyeState::Idle;
    farTold = false;
    report("presses the eye button near the school and goes in");
    home->goToMetaSchool();
    return true;
}

// Waits for a 3D scene and a player standing still, then tries the code on the first locked door
// the engine lists. The step ends after that one try, whether or not the lock opens.
bool OutingPlayer::Lock(plat::Engine& engine, const std::string& code, double elapsed) {
    MovePosition* mover = InThreeDScene(engine) ? ReadyMover() : nullptr;
    if (!mover) {
        nextAt = elapsed + kRetry;
        return false;
    }
    for (TelePt* pt : engine.FindObjectsOfType<TelePt>()) {
        if (!pt->theLock || pt->theLock->isUnlocked())
            continue;
        // A tap on the door shows the keypad; the code goes in as typed.
        mover->MoveToColliderPosition(pt->Owner().GetComponent<Collider>());
        pt->theLock->Submit(code);
        report("taps " + pt->Owner().Name() + " and enters " + code + ": " +
               (pt->theLock->isUnlocked() ? "the lock opens" : "the lock stays shut"));
        return true;
    }
    report("finds no locked door");
    return true;
}

// `exit` is null both when the player is not ready and when the scene has no way out yet, so
// either case is tried again after kRetry.
bool OutingPlayer::Leave(plat::Engine& engine, double elapsed) {
    MovePosition* mover = InThreeDScene(engine) ? ReadyMover() : nullptr;
    SimpleSceneLoader* exit = mover ? engine.FindObjectOfType<SimpleSceneLoader>() : nullptr;
    if (!exit) {
        nextAt = elapsed + kRetry;
        return false;
    }
    report("taps the way out of " + engine.ActiveScene()->Name() + " and answers yes");
    // Has to be in place before the move, so that a question raised by it is answered; 0 is the
    // yes. The replacement stays on this mover afterwards.
    mover->askYesNo = [](const std::string&, std::function<void(int)> answer) { answer(0); };
    mover->MoveToColliderPosition(exit->Owner().GetComponent<Collider>());
    return true;
}

bool OutingPlayer::Memory(MainUI* ui, const std::string& number) {
    MemoryPageCtrler* page = ui->memories;
    // Numbers count from 1, so 0 is refused before `n - 1` can wrap. stoul throws on text without
    // a number, so the argument must begin with digits.
    const size_t n = size_t(std::stoul(number));
    if (!page || n == 0 || n > page->memVideoData.size()) {
        report("finds no memory " + number);
        return true;
    }
    // The covers are the page's view of memVideoData; headless there are none to tap, and
    // the tap does what the cover's button does.
    const MemoryVideoData& data = page->memVideoData[n - 1];
    // The page may have fewer covers than videos; without a cover the lock state is read from the
    // data instead.
    MemoryVideoCtrler* cover = n <= page->instances.size() ? page->instances[n - 1] : nullptr;
    if (cover ? cover->IsLocked() : !data.Unlocked()) {
        report("taps memory " + number + ": still locked");
        return true;
    }
    report("taps memory " + number + " and watches " + data.fileName);
    if (cover)
        cover->OnCoverClicked();
    else
        FunctionsManager::Instance().PlayFullPageVideo(
            FunctionsManager::GetStreamingAssetURL(data.fileName), 0, nullptr, false,
            int(VideoOrientation::Landscape));
    return true;
}

} // namespace ghostline::story
