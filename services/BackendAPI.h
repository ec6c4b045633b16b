// The client of the game's own web service, which answers questions about real places around
// a coordinate. Every operation sends one request bound to this object and hands the raw
// outcome to the caller's callback; the callers parse the body (see BackendRecords.h).
// Disabling the object cancels every request it started; their callbacks never run.
//
// Without a server address in the settings the game's own places service is used (see
// services/OfflineServices.h); with neither, nothing is sent: every operation answers
// "no backend", and the start-up log says so.
#pragma once

#include "foundation/SceneSingleton.h"
#include "services/BackendConfig.h"
#include "services/HttpUtility.h"

#include <functional>
#include <string>

namespace ghostline {

class BackendAPI : public SceneSingleton<BackendAPI> {
public:
    static constexpr const char* TraditionalChineseCode = "zh-TW";
    static constexpr const char* EnglishSuffix = "&language=en";
    static constexpr const char* HospitalWord = "hospital";
    // The error text of every operation while no server address is set.
    static constexpr const char* NoBackendError = "no backend";

    // Read from the settings file when the object awakes with no server address set.
    BackendConfig backendConfig;

    bool HasBackend() const { return !backendConfig.serverDomain.empty(); }

    // The address used when the settings name no server (the game's own places service);
    // empty for none.
    static void SetDefaultServerDomain(const std::string& domain);
    static std::string DefaultServerDomain();

    void DoNearBySearch(PlaceType placeType, float lat, float lng, HttpResultCallback callback);
    void DoCheckTypeReq(PlaceType placeType, float lat, float lng, HttpResultCallback callback);
    void SearchNearestStore(float lat, float lng, HttpResultCallback callback);
    void SearchNearestHospital(float lat, float lng, HttpResultCallback callback);
    void DoGetCurCityReq(float lat, float lng, HttpResultCallback callback);
    void ScheduleLocationPush(const std::string& deviceID, const std::string& location,
                              const std::string& timeStr, const std::string& message,
                              HttpResultCallback callback);
    void TestPushNotification(HttpResultCallback callback);

    // The request addresses, exactly as sent.
    std::string NearBySearchUri(PlaceType placeType, float lat, float lng) const;
    std::string CheckTypeUri(PlaceType placeType, float lat, float lng) const;
    std::string NearestStoreUri(float lat, float lng) const;
    std::string NearestHospitalUri(float lat, float lng) const;
    std::string CurCityUri(float lat, float lng) const;
    std::string ScheduleUri() const {
        return backendConfig.serverDomain + backendConfig.scheduleRoute;
    }
    std::string TestPushUri() const {
        return backendConfig.serverDomain + backendConfig.testPushRoute;
    }
    static HttpForm ScheduleForm(const std::string& deviceID, const std::string& location,
                                 const std::string& timeStr, const std::string& message);

    // Where the current language code comes from (the localization layer installs it); the
    // game's own language, "zh-TW", until then.
    static void SetLanguageCodeSource(std::function<std::string()> source);
    static std::string CurrentLanguageCode();
    // Where the device's unique identifier comes from; by default a stable identifier derived
    // from the machine's id.
    static void SetDeviceIdSource(std::function<std::string()> source);
    static std::string DeviceUniqueIdentifier();

protected:
    void Awake() override;
    void OnDisable() override;

private:
    // Starts the request made by `request`, or answers "no backend" without one.
    void Send(const std::function<plat::Routine()>& request, HttpResultCallback callback);
};

} // namespace ghostline
