/*
 * Turns marked scene objects into places the player can be moved to, and turns taps into moves,
 * unlocking or leaving. The manager first gathers the points and resolves each one's target; the
 * mover then takes tapped colliders, shifts the controlled transform to the target and tells the
 * manager which point is current. That current point is shared state: its target object is
 * switched off while it is current, and the arrival step reads it to find the event to run.
 * Initialise the manager before any lookup by position, since that searches its list.
 */
#include "school/TelePoints.h"

#include "foundation/ESCacheMgr.h"
#include "narrative/DialogSysUtility.h"
#include "narrative/DialogVariableLoaderAndSaver.h"
#include "narrative/DialogVariables.h"
#include "phone/UIUtility.h"
#include "platform/core/Log.h"
#include "school/Camera3D.h"
#include "school/CameraEffects.h"
#include "school/Collider.h"
#include "school/Locks.h"
#include "school/MeshRenderer.h"
#include "school/PlayerController.h"
#include "school/Raycasters.h"
#include "school/SceneLoading.h"
#include "school/Transform.h"

#include <limits>
#include <map>
#include <regex>

namespace ghostline {

namespace {

// Walks depth first, starting with the object itself. An inactive object ends the walk for its
// whole subtree, so points below it are neither listed nor given a target.
void CollectPoints(plat::GameObject& object, std::vector<TelePt*>& out) {
    if (!object.ActiveSelf())
        return;
    if (TelePt* pt = object.GetComponent<TelePt>())
        out.push_back(pt);
    for (plat::GameObject* child : object.Children())
        CollectPoints(*child, out);
}

} // namespace

void TelePt::MoveToThisPt() {
    if (GameManager* gm = GameManager::GetInstanceDirectly(); gm && gm->player)
        gm->player->MoveToPt(*this, false);
}

// Rebuilds everything from the scene, so it can be repeated. Without a tagged root the lists stay
// empty and no point is current.
void TelePointsManager::Init() {
    telePts.clear();
    roots.clear();
    curPt = nullptr;
    for (Transform* t : GetEngine().FindObjectsOfType<Transform>())
        if (t->tag == RootTag)
            roots.push_back(&t->Owner());
    if (roots.empty())
        return;
    // Destinations of all roots are collected before any point is resolved, so a point may lead to
    // a destination under another root. If two destinations share a name, the later one replaces
    // the earlier.
    std::map<std::string, Transform*, std::less<>> destinations;
    for (plat::GameObject* root : roots)
        for (plat::GameObject* child : root->Children())
            if (child->Name().rfind("To", 0) != 0)
                destinations[child->Name()] = &TransformOf(*child);
    // Captures the word characters after "To": "ToHall" gives "Hall", and "ToHall (1)" gives
    // "Hall" too, as the match stops at the space.
    static const std::regex toName("^To(\\w+)");
    for (plat::GameObject* root : roots) {
        std::vector<TelePt*> found;
        CollectPoints(*root, found);
        for (TelePt* pt : found) {
            std::smatch m;
            const std::string& name = pt->Owner().Name();
            auto it = std::regex_search(name, m, toName) ? destinations.find(m[1].str())
                                                         : destinations.end();
            // A point without a matching destination targets its own transform, so target is set
            // for every listed point.
            pt->target = it != destinations.end() ? it->second : &TransformOf(pt->Owner());
            telePts.push_back(pt);
        }
    }
    if (hideDebugRenderer)
        for (TelePt* pt : telePts)
            if (MeshRenderer* r = pt->Owner().GetComponent<MeshRenderer>())
                r->SetEnabled(false);
}

void TelePointsManager::SetCurLocation(TelePt& pt) {
    // The old target is switched on before the new one is switched off. In the other order, two
    // points sharing a target, or a repeated move to the same point, would leave it on.
    if (curPt && curPt->target)
        curPt->target->Owner().SetActive(true);
    curPt = &pt;
    if (pt.target)
        pt.target->Owner().SetActive(false);
}

// Only marks the nearest point as current; the player is not moved and no arrival event runs.
// Distances are compared squared, which gives the same order without a square root, and on a tie
// the point listed first wins.
void TelePointsManager::SetPtBasedOnPos(const plat::Vec3& world) {
    float best = std::numeric_limits<float>::max();
    TelePt* nearest = nullptr;
    for (TelePt* pt : telePts) {
        if (!pt->target)
            continue;
        plat::Vec3 d = pt->target->Position() - world;
        float dist = plat::Dot(d, d);
        if (dist < best) {
            best = dist;
            nearest = pt;
        }
    }
    if (!nearest)
        return;
    curPt = nearest;
    curPt->target->Owner().SetActive(false);
}

void RendererHider::Start() {
    if (TelePointsManager* m = TelePointsManager::GetInstanceDirectly(); m && m->hideDebugRenderer)
        if (MeshRenderer* r = Owner().GetComponent<MeshRenderer>())
            r->SetEnabled(false);
}

TelePointsManager& MovePosition::Points() {
    return telePointsManager ? *telePointsManager : TelePointsManager::Instance();
}

void MovePosition::Init() {
    // Binds taps to this object: the callback holds a raw this, so the mover must live as long as
    // the raycaster can fire.
    if (ClickRaycaster* raycaster = Owner().GetComponent<ClickRaycaster>())
        raycaster->ListenToOnRaycastedEvent([this](Collider* c) { MoveToColliderPosition(c); });
    if (!transitioner)
        transitioner = Owner().GetComponent<CameraBlendingAnimator>();
    if (!mainCam)
        mainCam = Owner().GetComponent<Camera3D>();
}

// An immediate move skips the sound, the blend and isMoving, and runs the event before returning.
// Otherwise the event waits for the transition to end.
void MovePosition::MoveToPt(TelePt& telePt, bool immediate) {
    if (!ctrlTrans || !telePt.target)
        return;
    if (immediate) {
        ctrlTrans->SetPosition(telePt.target->Position());
        Points().SetCurLocation(telePt);
        if (telePt.moveToPtEvent)
            telePt.moveToPtEvent();
        return;
    }
    if (movingSE)
        movingSE();
    // From here until OnArrived, MoveToColliderPosition ignores taps.
    isMoving = true;
    // The blend source has to be saved before the position changes, while the camera still shows
    // the old place.
    if (transitioner && mainCam)
        transitioner->SaveBlendSrcInfo(*mainCam);
    ctrlTrans->SetPosition(telePt.target->Position());
    // Must come before OnArrived, which takes the event from the current point.
    Points().SetCurLocation(telePt);
    if (transitioner)
        transitioner->StartTransitioning([this] { OnArrived(); });
    else
        OnArrived();
}

void MovePosition::OnArrived() {
    if (TelePt* pt = Points().curPt; pt && pt->moveToPtEvent)
        pt->moveToPtEvent();
    // Cleared after the event, so a tap handled during the event is still ignored.
    isMoving = false;
}

void MovePosition::MoveToColliderPosition(Collider* collider) {
    if (isMoving || !collider)
        return;
    plat::GameObject& object = collider->Owner();
    // A teleport point takes precedence over an exit on the same object. With a lock set, the tap
    // goes to the lock and no move starts here.
    if (TelePt* pt = object.GetComponent<TelePt>()) {
        if (pt->theLock)
            pt->theLock->Unlock();
        else
            MoveToPt(*pt, false);
        return;
    }
    SimpleSceneLoader* exit = object.GetComponent<SimpleSceneLoader>();
    if (!exit)
        return;
    GameManager* gm = gameManager ? gameManager : GameManager::GetInstanceDirectly();
    PlayerController* player = gm ? gm->player : nullptr;
    // Item view mode is held while the question is open; answering no ends it, answering yes
    // leaves it on as the scene goes.
    if (player)
        player->SetItemViewMode(true);
    std::string key = GameManager::isInMetaSchool() ? LeaveSchoolQuestion : LeaveLivingRoomQuestion;
    // Pointers are captured by value because the answer can arrive after this method has returned.
    auto answer = [this, gm, player, exit](int choice) {
        if (choice == 0) {
            if (gm)
                gm->canTriggerTelePtEvent = false;
            LeaveSchool(exit);
        } else if (player) {
            player->SetItemViewMode(false);
        }
    };
    if (askYesNo)
        askYesNo(key, answer);
    else
        UIUtility::ShowYesNoDialog(key, answer);
}

void MovePosition::LeaveSchool(SimpleSceneLoader*) {
    if (GameManager::isInMetaSchool()) {
        // Both flags are written before SaveData, so the saver runs with the new values in place,
        // and the scene load is requested last.
        ESCacheMgr::Instance().Save(DialogVariables::isInMetaSchool, false);
        if (plat::LuaEnvironment* lua = DialogSysUtility::Lua())
            lua->SetVariable(DialogVariables::chapter2Start, true);
    }
    GameManager* gm = gameManager ? gameManager : GameManager::GetInstanceDirectly();
    if (gm && gm->saver)
        gm->saver->SaveData();
    SceneAsyncLoader::Instance().LoadScene(SceneNames::MainUI, plat::LoadSceneMode::Single);
}

} // namespace ghostline
