// Teleport points and the moves between them. The points and their destinations are found
// by a naming rule: each object tagged "TelePoints" is a root; its direct children whose names
// do not begin with "To" are destinations; a point named "To<Name>" puts the player at the
// destination <Name>, any other point at itself.
#pragma once

#include "foundation/SceneSingleton.h"
#include "platform/engine/Component.h"
#include "platform/render/Math3D.h"

#include <functional>
#include <string>
#include <vector>

namespace ghostline {

class AudioCue;
class Camera3D;
class Collider;
class GameManager;
class Lock;
class SimpleSceneLoader;
class Transform;
class Transitioner;

class TelePt : public plat::Component {
public:
    Transform* target = nullptr;
    Lock* theLock = nullptr;
    std::function<void()> moveToPtEvent;

    // Moves the player here with a transition.
    void MoveToThisPt();
};

class TelePointsManager : public SceneSingleton<TelePointsManager> {
public:
    static constexpr const char* RootTag = "TelePoints";
    std::vector<TelePt*> telePts;
    bool hideDebugRenderer = true;
    std::vector<plat::GameObject*> roots;
    TelePt* curPt = nullptr;

    void Init();
    void SetCurLocation(TelePt& pt);
    void SetPtBasedOnPos(const plat::Vec3& world);
};

// Hides a marker mesh that only helps building the scene.
class RendererHider : public plat::Component {
protected:
    void Start() override;
};

class MovePosition : public plat::Component {
public:
    static constexpr const char* LeaveSchoolQuestion = "LeaveSchoolQuestion";
    static constexpr const char* LeaveLivingRoomQuestion = "LeaveLivingRoomQuestion";

    Camera3D* mainCam = nullptr;
    TelePointsManager* telePointsManager = nullptr;
    Transform* ctrlTrans = nullptr;
    std::function<void()> movingSE; // restarts the footstep sound
    GameManager* gameManager = nullptr;
    Transitioner* transitioner = nullptr;
    bool isMoving = false;
    // The yes/no question (0 = yes); empty: the phone's message window.
    std::function<void(const std::string& key, std::function<void(int)> answer)> askYesNo;

    void Init();
    void MoveToPt(TelePt& telePt, bool immediate);
    void MoveToColliderPosition(Collider* collider);
    void LeaveSchool(SimpleSceneLoader* exit);

private:
    void OnArrived();
    TelePointsManager& Points();
};

} // namespace ghostline
