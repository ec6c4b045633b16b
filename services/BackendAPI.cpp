/*
 * Builds the addresses and forms for the place service and starts each request as a routine owned
 * by this object. Awake settles the server address first; from then on every operation passes
 * through Send, which either starts the HTTP request or answers with the no-backend error. The
 * default address, language source and device id source are static, shared by all instances and
 * usable before one exists. The default address is only read on waking, whereas the two sources
 * are asked whenever their value is needed.
 */
#include "services/BackendAPI.h"

#include "platform/core/Log.h"
#include "services/ServiceTextUtility.h"

#include <cstdio>
#include <fstream>

namespace ghostline {

namespace {

// Held as a function-local static, like the two below, so it is constructed on first use and a
// setter may run during static initialisation.
std::function<std::string()>& LanguageSource() {
    static std::function<std::string()> source;
    return source;
}

std::string& DefaultDomain() {
    static std::string domain;
    return domain;
}

std::function<std::string()>& DeviceIdSource() {
    static std::function<std::string()> source;
    return source;
}

// The machine id must not leave the device as it is: it is hashed with this program's name
// (64-bit FNV-1a twice, with two seeds) into a stable 32-digit identifier.
std::string HashedMachineId() {
    std::string id;
    // The second path is tried only if the first is missing or starts with an empty line. getline
    // drops the newline, so it never enters the hash.
    for (const char* path : {"/etc/machine-id", "/var/lib/dbus/machine-id"}) {
        std::ifstream in(path);
        if (in && std::getline(in, id) && !id.empty())
            break;
    }
    // Devices without a readable machine id all get this same text, unhashed.
    if (id.empty())
        return "unknown-device";
    auto fnv = [](const std::string& text, uint64_t seed) {
        uint64_t h = seed;
        // The bytes must be unsigned: a signed char of 0x80 or more would be sign-extended and
        // flip the upper bits of h. The multiplication is meant to wrap at 64 bits.
        for (unsigned char c : text) {
            h ^= c;
            h *= 1099511628211ull;
        }
        return h;
    };
    std::string salted = "ghostline-device:" + id;
    // Two 64-bit values of 16 hex digits each, zero-padded, plus the terminating null.
    char out[33];
    std::snprintf(out, sizeof out, "%016llx%016llx",
                  (unsigned long long)fnv(salted, 14695981039346656037ull),
                  (unsigned long long)fnv(salted, 0x9e3779b97f4a7c15ull));
    return out;
}

std::string Coord(float v) {
    return ServiceTextUtility::FloatText(v);
}

} // namespace

void BackendAPI::Awake() {
    if (!SingletonAwake())
        return;
    // An address set before waking is kept and the settings file is not read. Otherwise the file
    // comes first and the default domain fills in only when the file names none.
    if (backendConfig.serverDomain.empty()) {
        backendConfig = BackendConfig::FromSettingsFile();
        if (backendConfig.serverDomain.empty() && !DefaultDomain().empty()) {
            // Copied here, so a default domain set after this point does not reach this object.
            backendConfig.serverDomain = DefaultDomain();
            plat::Log::Info("backend: the game's own places service at " + DefaultDomain());
            return;
        }
    }
    if (!HasBackend())
        plat::Log::Warning(
            "backend: no backend is set (settings/backend.json has no serverDomain): place "
            "checks, place lists and the nearest store send nothing and answer \"no backend\"");
    else
        plat::Log::Info("backend: " + backendConfig.serverDomain);
}

void BackendAPI::OnDisable() {
    // Stops pending no-backend answers as well as real requests, as both run as routines here.
    StopAllRoutines();
}

namespace {
// The callback is taken by value so that it lives in the coroutine's frame; a reference could
// dangle by the time the routine runs. An empty callback is allowed.
plat::Routine AnswerNoBackend(HttpResultCallback callback) {
    if (callback)
        callback(std::string(BackendAPI::NoBackendError), std::nullopt);
    co_return;
}
} // namespace

// Calls request before returning and does not keep it, which is why the callers' lambdas may
// capture their arguments by reference. Storing it for later would leave those references
// dangling. The callback is passed separately because request is never called without a backend.
void BackendAPI::Send(const std::function<plat::Routine()>& request, HttpResultCallback callback) {
    // Answered through a routine like a request, so that disabling this object cancels it too.
    // StartRoutine logs when this object cannot run routines.
    if (!HasBackend())
        StartRoutine(AnswerNoBackend(std::move(callback)));
    else
        StartRoutine(request());
}

// The values fill the route's text in the order type, latitude, longitude; a route in the settings
// has to expect that order.
std::string BackendAPI::NearBySearchUri(PlaceType placeType, float lat, float lng) const {
    return backendConfig.serverDomain +
           ServiceTextUtility::Format(
               backendConfig.nearBySearchRoute,
               {std::string(BackendConfig::PlaceTypeName(placeType)), Coord(lat), Coord(lng)});
}

std::string BackendAPI::CheckTypeUri(PlaceType placeType, float lat, float lng) const {
    return backendConfig.serverDomain +
           ServiceTextUtility::Format(
               backendConfig.checkTypeRoute,
               {std::string(BackendConfig::PlaceTypeName(placeType)), Coord(lat), Coord(lng)});
}

std::string BackendAPI::NearestStoreUri(float lat, float lng) const {
    return backendConfig.serverDomain +
           ServiceTextUtility::Format(backendConfig.searchNearestStoreRoute,
                                      {Coord(lat), Coord(lng)});
}

std::string BackendAPI::NearestHospitalUri(float lat, float lng) const {
    // Uses the general nearest-place route, with the fixed search word as its first value.
    return backendConfig.serverDomain +
           ServiceTextUtility::Format(backendConfig.nearestQueryRoute,
                                      {HospitalWord, Coord(lat), Coord(lng)});
}

std::string BackendAPI::CurCityUri(float lat, float lng) const {
    std::string uri =
        backendConfig.serverDomain +
        ServiceTextUtility::Format(backendConfig.getCurCityRoute, {Coord(lat), Coord(lng)});
    // Any code other than "zh-TW" asks for English, so "ja" does too. The suffix begins with "&",
    // so the route must already contain a query.
    if (CurrentLanguageCode() != TraditionalChineseCode)
        uri += EnglishSuffix;
    return uri;
}

HttpForm BackendAPI::ScheduleForm(const std::string& deviceID, const std::string& location,
                                  const std::string& timeStr, const std::string& message) {
    // The keys are the field names sent to the service, and event_type is fixed. The time text is
    // passed on as given, without a check of its format.
    return {{"device_id", deviceID},
            {"event_type", "library"},
            {"location", location},
            {"schedule", timeStr},
            {"message", message}};
}

void BackendAPI::DoNearBySearch(PlaceType placeType, float lat, float lng,
                                HttpResultCallback callback) {
    // The callback goes in twice, once for the request and once for the no-backend answer; only
    // one of the two paths is started. The other operations follow the same pattern.
    Send(
        [&] { return HttpUtility::SendGetRequest(NearBySearchUri(placeType, lat, lng), callback); },
        callback);
}

void BackendAPI::DoCheckTypeReq(PlaceType placeType, float lat, float lng,
                                HttpResultCallback callback) {
    Send([&] { return HttpUtility::SendGetRequest(CheckTypeUri(placeType, lat, lng), callback); },
         callback);
}

void BackendAPI::SearchNearestStore(float lat, float lng, HttpResultCallback callback) {
    Send([&] { return HttpUtility::SendGetRequest(NearestStoreUri(lat, lng), callback); },
         callback);
}

void BackendAPI::SearchNearestHospital(float lat, float lng, HttpResultCallback callback) {
    Send([&] { return HttpUtility::SendGetRequest(NearestHospitalUri(lat, lng), callback); },
         callback);
}

void BackendAPI::DoGetCurCityReq(float lat, float lng, HttpResultCallback callback) {
    Send([&] { return HttpUtility::SendGetRequest(CurCityUri(lat, lng), callback); }, callback);
}

void BackendAPI::ScheduleLocationPush(const std::string& deviceID, const std::string& location,
                                      const std::string& timeStr, const std::string& message,
                                      HttpResultCallback callback) {
    // Sent as a POST form, unlike the place queries, which carry their values in the address.
    Send(
        [&] {
            return HttpUtility::SendPostRequestWithForm(
                ScheduleUri(), ScheduleForm(deviceID, location, timeStr, message), callback);
        },
        callback);
}

void BackendAPI::TestPushNotification(HttpResultCallback callback) {
    Send(
        [&] {
            // Identifies the device by the same id that DeviceUniqueIdentifier gives other
            // callers.
            return HttpUtility::SendPostRequestWithForm(
                TestPushUri(), {{"device_id", DeviceUniqueIdentifier()}}, callback);
        },
        callback);
}

void BackendAPI::SetDefaultServerDomain(const std::string& domain) {
    DefaultDomain() = domain;
}

std::string BackendAPI::DefaultServerDomain() {
    return DefaultDomain();
}

// Passing an empty function brings back the default language.
void BackendAPI::SetLanguageCodeSource(std::function<std::string()> source) {
    LanguageSource() = std::move(source);
}

std::string BackendAPI::CurrentLanguageCode() {
    // The source is asked on each call, so a language change applies from the next address built.
    return LanguageSource() ? LanguageSource()() : std::string(TraditionalChineseCode);
}

void BackendAPI::SetDeviceIdSource(std::function<std::string()> source) {
    DeviceIdSource() = std::move(source);
}

std::string BackendAPI::DeviceUniqueIdentifier() {
    // An installed source wins even after the hash has been computed. The hash is made once, on
    // the first call without a source, and then kept for the whole run.
    if (DeviceIdSource())
        return DeviceIdSource()();
    static const std::string hashed = HashedMachineId();
    return hashed;
}

} // namespace ghostline
