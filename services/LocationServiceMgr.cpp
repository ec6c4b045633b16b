/*
 * Brings the location provider up when someone needs a position, and reads its last fix into
 * latestData for as long as it runs. Callers queue in waitingForStart while one start-up routine
 * waits for the provider, and the outcome then answers the whole queue. A start that succeeds
 * begins the poll routine before it answers, because the service counts as usable only while both
 * the provider and that routine run. The target position is kept apart from this: it comes from
 * memory, the cache or the backend, and its timestamp only marks whether it is set.
 */
#include "services/LocationServiceMgr.h"

#include "foundation/ESCacheMgr.h"
#include "platform/core/Log.h"
#include "platform/location/LocationProvider.h"
#include "services/BackendAPI.h"
#include "services/BackendRecords.h"
#include "services/HttpUtility.h"
#include "services/ServiceMessages.h"
#include "services/ServiceTextUtility.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace ghostline {

namespace {
plat::LocationProvider& Provider() {
    return plat::LocationProvider::Current();
}
} // namespace

bool LocationServiceMgr::isServiceUsable() const {
    // A running provider whose fix nobody reads would answer every check with a stale
    // position: usable means polled as well.
    return Provider().Status() == plat::LocationStatus::Running && plat::Engine::HasCurrent() &&
           GetEngine().Routines().IsTagRunning(PollRoutineTag);
}

void LocationServiceMgr::Report(const ErrorCallback& callback,
                                const std::optional<std::string>& error) {
    if (callback)
        callback(error);
}

// The callback is queued before anything else, so it is answered even if the start-up finishes at
// once. If a start-up is marked as under way but its routine no longer runs, a new routine takes
// over the queue.
void LocationServiceMgr::EnableService(ErrorCallback callback) {
    waitingForStart.push_back(std::move(callback));
    if (starting && enableRoutine.IsRunning())
        return;
    starting = true;
    // The routine may finish before StartRoutine returns (location turned off, or running).
    plat::RoutineHandle started = StartRoutine(EnableRoutine());
    if (starting)
        enableRoutine = started;
}

void LocationServiceMgr::FinishStart(const std::optional<std::string>& error) {
    // Cleared first: a callback that enables again starts a new start-up.
    starting = false;
    enableRoutine = {};
    // The queue is moved out before the loop, so a callback that enables again adds to a fresh
    // list and not to the one being walked.
    std::vector<ErrorCallback> callbacks = std::exchange(waitingForStart, {});
    for (const ErrorCallback& callback : callbacks)
        Report(callback, error);
}

// Stops the provider before answering, so that a callback which enables again is not cut off by
// this stop.
void LocationServiceMgr::FailStart(const char* error) {
    errorMsg = error;
    Provider().Stop();
    FinishStart(errorMsg);
}

// Reads the fix once right away, so that latestData is filled before the start-up's callbacks use
// it. The Replace rule keeps a single poll routine under the tag.
void LocationServiceMgr::StartPolling() {
    UpdateLocInfo();
    StartRoutine(PollRoutineTag, plat::TagRule::Replace, PollRoutine());
}

plat::Routine LocationServiceMgr::EnableRoutine() {
    plat::LocationProvider& provider = Provider();
    if (provider.Status() == plat::LocationStatus::Running) {
        // The provider can be running while the poll routine is not; then only the polling is
        // started again.
        if (!isServiceUsable())
            StartPolling();
        FinishStart(std::nullopt);
        co_return;
    }
    if (!provider.IsEnabledByUser()) {
        errorMsg = TurnedOffError;
        FinishStart(errorMsg);
        co_return;
    }
    provider.Start(accuracy, updateDistance);
    // Counts one-second waits: a provider that leaves Initializing during the third wait ends the
    // loop with 17 left, and one that never does times out after 20.
    int remaining = InitWaitSeconds;
    // The provider is looked up again after every wait, so the check sees the one current at that
    // moment.
    while (Provider().Status() == plat::LocationStatus::Initializing && remaining > 0) {
        co_await plat::WaitForSeconds(1);
        --remaining;
    }
    plat::LocationStatus status = Provider().Status();
    if (status == plat::LocationStatus::Initializing) {
        FailStart(InitTimeoutError);
        co_return;
    }
    // A service that stopped again by itself did not start either.
    if (status != plat::LocationStatus::Running) {
        FailStart(StartFailedError);
        co_return;
    }
    StartPolling();
    FinishStart(std::nullopt);
}

// Ends by itself when the provider leaves Running, which makes isServiceUsable false, so the next
// EnableService starts over. A changed pollingPeriod takes effect at the next wait.
plat::Routine LocationServiceMgr::PollRoutine() {
    while (Provider().Status() == plat::LocationStatus::Running) {
        UpdateLocInfo();
        co_await plat::WaitForSeconds(pollingPeriod);
    }
}

// Stops the start-up routine before dropping its queue, so nothing is left that could answer.
// latestData keeps the last known position.
void LocationServiceMgr::DisableService() {
    enableRoutine.Stop();
    enableRoutine = {};
    starting = false;
    waitingForStart.clear();
    if (plat::Engine::HasCurrent())
        GetEngine().Routines().StopTag(PollRoutineTag);
    Provider().Stop();
}

bool LocationServiceMgr::UpdateLocInfo() {
    plat::LocationFix fix = Provider().LastFix();
    // Only a strictly newer fix is copied: the same timestamp read twice gives a difference of 0
    // and false.
    if (!(fix.timestamp - latestData.timestamp > 0))
        return false;
    latestData.latitude = float(fix.latitude);
    latestData.longitude = float(fix.longitude);
    latestData.timestamp = fix.timestamp;
    return true;
}

void LocationServiceMgr::SetTargetLocation(ErrorCallback callback, bool forceReset) {
    if (!forceReset) {
        // A timestamp above 0 means that the target is set; it is 1 when set here and -1 after a
        // reset, not a real time.
        if (targetLoc.timestamp > 0) {
            Report(callback, std::nullopt);
            return;
        }
        ESCacheMgr& cache = ESCacheMgr::Instance();
        if (cache.KeyExists(BlackScreenTargetInfoKey)) {
            std::string text = cache.Load<std::string>(BlackScreenTargetInfoKey, "");
            if (auto position = ServiceTextUtility::ParsePositionText(text)) {
                targetLoc.latitude = position->first;
                targetLoc.longitude = position->second;
                targetLoc.timestamp = 1;
                Report(callback, std::nullopt);
                return;
            }
            // A damaged value must not end the black-screen mode: ask the backend again.
            plat::Log::Error(std::string(BlackScreenTargetInfoKey) + " holds no position: \"" +
                             text + "\"");
        }
    }
    // The answer can arrive after this object is gone. alive dies with the object, so the expired
    // check must come before any use of this.
    std::weak_ptr<bool> living = alive;
    BackendAPI::Instance().SearchNearestStore(
        latestData.latitude, latestData.longitude,
        [this, living, callback](const std::optional<std::string>& error,
                                 const std::optional<std::string>& body) {
            if (living.expired())
                return;
            if (error) {
                Report(callback, error);
                return;
            }
            std::string why;
            std::optional<PlaceData> place = PlaceData::FromJson(body.value_or(""), &why);
            if (!place) {
                // Nothing is saved: a made-up target could never be walked to.
                plat::Log::Error("nearest store: the answer is no place: " + why);
                Report(callback, HttpUtility::ServerErrorPrefix + why);
                return;
            }
            targetLoc.latitude = place->lat;
            targetLoc.longitude = place->lng;
            targetLoc.timestamp = 1;
            // Saved so that a later call without forceReset finds the target in the cache when
            // memory holds none.
            ESCacheMgr::Instance().Save(BlackScreenTargetInfoKey,
                                        ServiceTextUtility::PositionText(place->lat, place->lng));
            Report(callback, std::nullopt);
        });
}

// Both places must be cleared: with the cache entry left, the next SetTargetLocation would bring
// the old target back.
void LocationServiceMgr::ResetTargetLoc() {
    targetLoc.timestamp = -1;
    ESCacheMgr::Instance().DeleteKey(BlackScreenTargetInfoKey);
}

bool LocationServiceMgr::isCloseToTargetLoc() {
    if (isServiceUsable())
        return GetDistance(targetLoc.latitude, targetLoc.longitude, latestData.latitude,
                           latestData.longitude) < CloseToTargetKm;
    EnableService([](const std::optional<std::string>& error) {
        if (error)
            ServiceMessages::ShowErrorMessage(ServiceErrorKind::Location);
    });
    return false;
}

// k turns degrees into radians. Two points 0.001 degrees of latitude apart give a c of about
// 0.0000175 and so about 0.111 km, just outside CloseToTargetKm.
float LocationServiceMgr::GetDistance(float lat1, float lon1, float lat2, float lon2) {
    const float k = 0.017453292f;
    float sinLat = std::sin((lat1 - lat2) * k * 0.5f);
    float sinLon = std::sin((lon1 - lon2) * k * 0.5f);
    float a = sinLat * sinLat + sinLon * sinLon * std::cos(lat1 * k) * std::cos(lat2 * k);
    // Rounding can push a just past 1 for nearly opposite points; the root of 1 - a must stay
    // a number.
    a = std::clamp(a, 0.0f, 1.0f);
    float c = 2 * std::atan2(std::sqrt(a), std::sqrt(1 - a));
    return earthRadius * c;
}

// mainLogic may run before this returns or some seconds later, and not at all if the service is
// disabled while starting.
void LocationServiceMgr::CallWithLocation(std::function<void(const LocInfo&)> mainLogic) {
    if (isServiceUsable()) {
        if (mainLogic)
            mainLogic(latestData);
        return;
    }
    std::weak_ptr<bool> living = alive;
    EnableService([this, living, mainLogic](const std::optional<std::string>& error) {
        if (living.expired())
            return;
        if (error) {
            ServiceMessages::ShowErrorMessage(ServiceErrorKind::Location);
            return;
        }
        if (mainLogic)
            mainLogic(latestData);
    });
}

// Resuming starts nothing here; the next call that needs a position does.
void LocationServiceMgr::OnApplicationPause(bool paused) {
    if (paused)
        DisableService();
}

void LocationServiceMgr::OnDisable() {
    DisableService();
}

} // namespace ghostline
