// Owns the player's position for the whole game: starts the device's location service on
// demand (location turned on, first fix within 20 s), keeps the latest fix fresh by polling
// every `pollingPeriod` seconds under "LSVPollRoutine", stops the service when the app is
// paused or this object is disabled, and holds the black-screen target (the nearest store,
// asked of the backend once and remembered under "blackScreenTargetInfo").
//
// The provider is the one installed in plat::LocationProvider (see LocationProviderSetup).
#pragma once

#include "foundation/SceneSingleton.h"
#include "services/LocInfo.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ghostline {

class LocationServiceMgr : public SceneSingleton<LocationServiceMgr> {
public:
    static constexpr const char* BlackScreenTargetInfoKey = "blackScreenTargetInfo";
    static constexpr const char* PollRoutineTag = "LSVPollRoutine";
    static constexpr const char* TurnedOffError = "位置查詢服務未被啟動";
    static constexpr const char* InitTimeoutError = "位置服務初始化超時";
    static constexpr const char* StartFailedError = "位置服務啟動失敗";
    static constexpr float earthRadius = 6371; // kilometres
    static constexpr int InitWaitSeconds = 20;
    static constexpr float CloseToTargetKm = 0.1f;

    float accuracy = 10;       // metres, passed to the location service
    float updateDistance = 10; // metres, passed to the location service
    float pollingPeriod = 5;   // seconds between two reads of the last fix
    LocInfo latestData;
    LocInfo targetLoc;
    std::optional<std::string> errorMsg; // the last start-up error

    // Called with an error text, or empty on success.
    using ErrorCallback = std::function<void(const std::optional<std::string>& error)>;

    // True while the location service runs and its fix is being polled into latestData.
    bool isServiceUsable() const;
    // Starts the service unless it is usable. One start-up runs at a time: a call made while
    // one is under way waits for that one's outcome, so every caller is answered once (unless
    // the service is disabled first) and checks made during a slow start add no attempts.
    void EnableService(ErrorCallback callback);
    // Cancels the enable and poll routines (their callbacks never run) and stops the service.
    void DisableService();
    // Copies the service's last fix into latestData when it is newer; true when it did.
    bool UpdateLocInfo();

    // Makes sure targetLoc is set: from memory, from the save cache, or (and always with
    // forceReset) from the backend's nearest store. An answer that is no place with both
    // coordinates is an error ("server error:" and what was wrong); nothing is set or saved.
    void SetTargetLocation(ErrorCallback callback, bool forceReset);
    void ResetTargetLoc();
    const LocInfo& TargetLoc() const { return targetLoc; }
    // Within 0.1 km of the target (strictly); when the service is not running it is started
    // (an error shows the location error message) and the answer is false.
    bool isCloseToTargetLoc();

    // Haversine distance in kilometres on a sphere of radius 6371 km, in 32-bit floats.
    static float GetDistance(float lat1, float lon1, float lat2, float lon2);

    // The location-gated call: runs mainLogic with latestData at once when the service runs;
    // otherwise enables it and runs mainLogic on success, or shows the location error message.
    void CallWithLocation(std::function<void(const LocInfo&)> mainLogic);

protected:
    void OnApplicationPause(bool paused) override;
    void OnDisable() override;

private:
    plat::Routine EnableRoutine();
    plat::Routine PollRoutine();
    void StartPolling();
    // Ends the start-up under way: answers everyone waiting for it.
    void FinishStart(const std::optional<std::string>& error);
    // A start that did not come up: the service is stopped, so that a fix arriving late is
    // not mistaken for a running service; the next start begins afresh.
    void FailStart(const char* error);
    void Report(const ErrorCallback& callback, const std::optional<std::string>& error);

    plat::RoutineHandle enableRoutine;
    bool starting = false;                      // a start-up is under way
    std::vector<ErrorCallback> waitingForStart; // in call order
    std::shared_ptr<bool> alive = std::make_shared<bool>(true);
};

} // namespace ghostline
