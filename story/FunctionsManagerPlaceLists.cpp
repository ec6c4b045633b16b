// The places the story sends the player to: the school options and the chosen school, the
// school and library lists (kept in memory and in the save, refreshed at most once a day on
// their own), the closest hospital and the player's city. Every request that a conversation
// waits for answers its message on every outcome, failures included, so no conversation
// waits forever.
#include "foundation/ESCacheMgr.h"
#include "foundation/TimeManager.h"
#include "platform/core/Log.h"
#include "services/BackendAPI.h"
#include "services/BackendRecords.h"
#include "services/LocationServiceMgr.h"
#include "services/ServiceMessages.h"
#include "services/ServiceTextUtility.h"
#include "story/FunctionsManager.h"
#include "story/StoredPosition.h"
#include "story/StoryMessages.h"

#include <charconv>
#include <cmath>

namespace ghostline {

namespace {

// A full day is 86400 seconds, and both automatic checks treat exactly that age as still fresh: a
// list is fetched again from just above 86400 on.
constexpr double DaySeconds = 24 * 3600;

// Seconds since the saved time; a missing time counts as now.
double SecondsSinceSaved(const char* key) {
    // The clock is read once and also serves as the default, so an absent time yields exactly 0
    // seconds and neither age check takes such a list for an old one.
    const plat::DateTime now = TimeManager::CurrentTime();
    return now.SecondsSince(ESCacheMgr::Instance().Load<plat::DateTime>(key, now));
}

// NaN and infinity are refused before the comparison, and the limits themselves pass: 90 with -180
// is accepted, 90.5 with 0 is not.
bool InRange(float lat, float lng) {
    return std::isfinite(lat) && std::isfinite(lng) && std::fabs(lat) <= 90 &&
           std::fabs(lng) <= 180;
}

// A position text split at "," into exactly two decimal numbers, read as 64-bit floats.
std::optional<LatLng> ParseLatLng(const std::string& text) {
    const size_t comma = text.find(',');
    // "12.5,-3.25" goes on to give latitude 12.5 and longitude -3.25, while "12.5" and "1,2,3"
    // both stop here.
    if (comma == std::string::npos || text.find(',', comma + 1) != std::string::npos)
        return std::nullopt;
    LatLng out;
    auto read = [](std::string_view part, double& value) {
        auto [end, ec] = std::from_chars(part.data(), part.data() + part.size(), value);
        // The number has to use up its whole part, since std::from_chars alone would be content
        // with the 12 of "12abc". It skips no leading spaces either, so "12, 3" is refused.
        return ec == std::errc() && end == part.data() + part.size();
    };
    const std::string_view all(text);
    // std::from_chars also reads words such as "nan" and "inf" as numbers, so the range check is
    // needed even after both parts have parsed.
    if (!read(all.substr(0, comma), out.latitude) || !read(all.substr(comma + 1), out.longitude) ||
        !InRange(float(out.latitude), float(out.longitude)))
        return std::nullopt;
    return out;
}

LatLng LatLngOf(const PlaceData& place) {
    return {double(place.lat), double(place.lng)};
}

// Options count from 1. The same n must go to SchoolOptVariable, because the position under this
// key and the name in that variable together describe one school.
std::string SchoolOptKey(int n) {
    return std::string(FunctionsManager::SchoolOptKeyPrefix) + std::to_string(n) +
           FunctionsManager::SchoolOptKeySuffix;
}

std::string SchoolOptVariable(int n) {
    return std::string(StoryMessages::SchoolOptVariablePrefix) + std::to_string(n);
}

// The backend's answer as a record; an error text or an unreadable body is logged and empty.
template <class Record>
std::optional<Record> ReadAnswer(const char* what, const std::optional<std::string>& error,
                                 const std::optional<std::string>& body) {
    // An error wins over a body that comes with it. With neither, the empty text goes to FromJson,
    // so that case ends as an unreadable answer unless the record accepts it.
    if (error) {
        plat::Log::Warning(std::string(what) + ": " + *error);
        return std::nullopt;
    }
    std::string why;
    auto record = Record::FromJson(body.value_or(""), &why);
    if (!record)
        plat::Log::Error(std::string(what) + ": the backend's answer is unreadable: " + why);
    return record;
}

} // namespace

// Both an absent key and a text that does not parse return nothing, but only the second is logged.
// Callers therefore return quietly on an empty result without logging again.
std::optional<LatLng> ParseStoredPosition(const std::string& key) {
    ESCacheMgr& cache = ESCacheMgr::Instance();
    if (!cache.KeyExists(key))
        return std::nullopt;
    const std::string text = cache.Load<std::string>(key, std::string());
    auto position = ParseLatLng(text);
    if (!position)
        plat::Log::Error("story functions: \"" + key + "\" holds no position: \"" + text + "\"");
    return position;
}

void FunctionsManager::SendSequencerMessage(const std::string& message) {
    if (hooks.sendSequencerMessage)
        hooks.sendSequencerMessage(message);
    else
        plat::Log::Warning("story functions: no sequencer connected; " + message + " is not sent");
}

void FunctionsManager::ShowText(const std::string& text) {
    if (hooks.showText)
        hooks.showText(text);
    else
        plat::Log::Info("story functions: no message window; \"" + text + "\" is not shown");
}

// Calls mainLogic before returning when the service is already usable, and otherwise from the
// callback of EnableService, so callers must cope with both timings. A service that cannot be
// enabled and a fix out of range end alike: the location error is shown, then onFailure runs if
// there is one.
void FunctionsManager::WithLocation(std::function<void(const LocInfo&)> mainLogic,
                                    Completion onFailure) {
    // The fix is checked too: a position outside the globe would only be sent on to the
    // backend, whose answer could then not be trusted.
    auto run = [mainLogic, onFailure, token = std::weak_ptr<bool>(alive)](const LocInfo& fix) {
        // Some callers capture this in their main logic, so running it after the object is
        // destroyed would use freed memory. The weak token shows that state; onFailure is not run
        // then either, which leaves nobody to answer.
        if (token.expired())
            return; // the main logic belongs to an object that is gone
        if (!InRange(fix.latitude, fix.longitude)) {
            plat::Log::Error("story functions: the position " +
                             ServiceTextUtility::PositionText(fix.latitude, fix.longitude) +
                             " is out of range; nothing is asked");
            ServiceMessages::ShowErrorMessage(ServiceErrorKind::Location);
            if (onFailure)
                onFailure();
            return;
        }
        mainLogic(fix);
    };
    LocationServiceMgr& location = LocationServiceMgr::Instance();
    if (location.isServiceUsable()) {
        run(location.latestData);
        return;
    }
    location.EnableService([run, onFailure](const std::optional<std::string>& error) {
        if (error) {
            ServiceMessages::ShowErrorMessage(ServiceErrorKind::Location);
            if (onFailure)
                onFailure();
            return;
        }
        run(LocationServiceMgr::Instance().latestData);
    });
}

void FunctionsManager::SetCurPlayerLoc() {
    // Shared by the success path, the backend failure and the location failure. It looks the
    // instance up when it runs instead of capturing this, because it may run long after this
    // method has returned.
    auto locSet = [] {
        if (FunctionsManager* self = GetInstanceDirectly())
            self->SendSequencerMessage(StoryMessages::LocSet);
    };
    WithLocation(
        [locSet](const LocInfo& fix) {
            BackendAPI::Instance().DoGetCurCityReq(
                fix.latitude, fix.longitude,
                [locSet](const std::optional<std::string>& error,
                         const std::optional<std::string>& body) {
                    FunctionsManager* self = GetInstanceDirectly();
                    if (!self)
                        return;
                    // The variable is written before the message goes out, so a conversation
                    // resumed by the message already reads the new city. On failure the variable
                    // keeps its earlier value.
                    if (auto city = ReadAnswer<GetCurCityResponse>("city", error, body))
                        self->SetVariable(StoryMessages::PlayerLocVariable, city->result);
                    else
                        self->ShowMessage(StoryMessages::NetworkErrorMsg,
                                          StoryMessages::GeneralErrorTitle, {});
                    locSet();
                });
        },
        locSet);
}

// Fills up to three numbered options, each a name in a story variable and a position in the save.
// SetMetaSchoolLocFromPlayerOptions later turns the chosen number back into a school.
void FunctionsManager::SetDialogSchoolOptions() {
    auto optionsSet = [] {
        if (FunctionsManager* self = GetInstanceDirectly())
            self->SendSequencerMessage(StoryMessages::SchoolOptSet);
    };
    WithLocation(
        [this, optionsSet](const LocInfo& fix) {
            // The flag is shared with the school and library list fetches, so any of them turns
            // this request away. The message is still sent at once, and the conversation goes on
            // with whatever options were set before.
            if (isUpdatingList) {
                optionsSet();
                return;
            }
            isUpdatingList = true;
            BackendAPI::Instance().DoNearBySearch(
                PlaceType::School, fix.latitude, fix.longitude,
                [optionsSet](const std::optional<std::string>& error,
                             const std::optional<std::string>& body) {
                    FunctionsManager* self = GetInstanceDirectly();
                    if (!self)
                        return;
                    if (auto found =
                            ReadAnswer<NearBySearchResponse>("school options", error, body)) {
                        // Fewer schools set fewer options; older ones beyond them stay.
                        ESCacheMgr& cache = ESCacheMgr::Instance();
                        // With two results, options 1 and 2 are overwritten and option 3 keeps its
                        // earlier name and position; with five, the last two are ignored.
                        for (size_t i = 0; i < found->results.size() && i < 3; ++i) {
                            const PlaceData& school = found->results[i];
                            self->SetVariable(SchoolOptVariable(int(i) + 1), school.name);
                            cache.Save(SchoolOptKey(int(i) + 1),
                                       ServiceTextUtility::PositionText(school.lat, school.lng));
                        }
                    } else {
                        self->ShowMessage(StoryMessages::MapInfoFetchErrorMsg,
                                          StoryMessages::GeneralErrorTitle, {});
                    }
                    // The flag is released and the variable set before the message, so that
                    // whatever the message starts can request a list again and sees the options
                    // marked as set.
                    self->isUpdatingList = false;
                    self->SetVariable(StoryMessages::SchoolOptionsSetVariable, true);
                    optionsSet();
                });
        },
        optionsSet);
}

// Replaces the whole school list with the one chosen option. "2" takes the position and the name
// stored under number 2; any text that is not entirely a number, such as "2a", is logged and
// changes nothing.
void FunctionsManager::SetMetaSchoolLocFromPlayerOptions(const std::string& optionText) {
    int n = 0;
    auto [end, ec] = std::from_chars(optionText.data(), optionText.data() + optionText.size(), n);
    if (ec != std::errc() || end != optionText.data() + optionText.size()) {
        plat::Log::Error("SetMetaSchoolLocFromPlayerOptions: \"" + optionText +
                         "\" is no option number");
        return;
    }
    // This also serves as the bounds check on n: a number without a saved position ends here,
    // before any list or variable has been touched.
    auto position = ParseStoredPosition(SchoolOptKey(n));
    if (!position)
        return; // never offered, or unreadable (logged)
    plat::DynValue name = GetVariable(SchoolOptVariable(n));
    const std::string schoolName =
        std::holds_alternative<std::string>(name) ? std::get<std::string>(name) : std::string();
    // Both vectors are replaced together because they run in parallel: entry i of one belongs to
    // entry i of the other.
    schoolLocList = {*position};
    schoolNames = {schoolName};
    SetVariable(StoryMessages::MarySchoolNameVariable, schoolName);
    ESCacheMgr& cache = ESCacheMgr::Instance();
    cache.Save(MetaSchoolLocationsKey, schoolLocList);
    cache.Save(MetaSchoolNamesKey, schoolNames);
    // While this is true and the list is in memory, UpdateSchoolListIfNeeded returns early, which
    // keeps an automatic refresh from replacing the chosen school with all the schools nearby.
    SetVariable(StoryMessages::MeetMaryAtSchoolVariable, true);
    onSchoolListUpdated.Raise();
}

// Tries memory first, then the save, then the backend. Manual updates come through here too:
// ManualUpdate empties the list and deletes its key beforehand, so both earlier stages are passed
// over and the fetch is reached.
void FunctionsManager::UpdateSchoolListIfNeeded() {
    WithLocation(
        [this](const LocInfo& fix) {
            ESCacheMgr& cache = ESCacheMgr::Instance();
            if (!schoolLocList.empty()) {
                if (GetVariable(StoryMessages::MeetMaryAtSchoolVariable) == plat::DynValue(true))
                    return;
                if (SecondsSinceSaved(MetaSchoolListUpdateTimeKey) <= DaySeconds)
                    return;
            } else if (cache.KeyExists(MetaSchoolLocationsKey)) {
                // A saved list is taken over whatever its age. Only a later call, which finds the
                // list in memory, compares the saved time and may fetch.
                schoolLocList = cache.Load<std::vector<LatLng>>(MetaSchoolLocationsKey, {});
                schoolNames = cache.Load<std::vector<std::string>>(MetaSchoolNamesKey, {});
                onSchoolListUpdated.Raise();
                return;
            }
            if (isUpdatingList)
                return;
            // Set only once a usable position is there, so the failure callback below has no busy
            // flag to release. It clears just the completion message, which would otherwise appear
            // after some later automatic fetch.
            isUpdatingList = true;
            FetchSchoolList(fix);
        },
        [] {
            if (FunctionsManager* self = GetInstanceDirectly())
                self->showUpdateCompleteMsg = false;
        });
}

// Expects isUpdatingList to be set by the caller and releases it as soon as the answer arrives,
// before looking at the outcome, so no path can leave the lists locked.
void FunctionsManager::FetchSchoolList(const LocInfo& fix) {
    BackendAPI::Instance().DoNearBySearch(
        PlaceType::School, fix.latitude, fix.longitude,
        [](const std::optional<std::string>& error, const std::optional<std::string>& body) {
            FunctionsManager* self = GetInstanceDirectly();
            if (!self)
                return;
            self->isUpdatingList = false;
            auto found = ReadAnswer<NearBySearchResponse>("school list", error, body);
            if (!found) {
                // The lists stay as they were; a manual update that failed shows no quota.
                self->showUpdateCompleteMsg = false;
                self->ShowMessage(StoryMessages::MapInfoFetchErrorMsg,
                                  StoryMessages::GeneralErrorTitle, {});
                return;
            }
            // The old lists are dropped only after the answer has proved readable, and are
            // refilled in step so that their indexes keep matching.
            self->schoolLocList.clear();
            self->schoolNames.clear();
            for (const PlaceData& school : found->results) {
                self->schoolLocList.push_back(LatLngOf(school));
                self->schoolNames.push_back(school.name);
            }
            ESCacheMgr& cache = ESCacheMgr::Instance();
            cache.Save(MetaSchoolListUpdateTimeKey, TimeManager::CurrentTime());
            cache.Save(MetaSchoolLocationsKey, self->schoolLocList);
            cache.Save(MetaSchoolNamesKey, self->schoolNames);
            // Only a readable answer is counted, so failed requests use up no quota. Counting must
            // come before ShowRemainingQuota: if the counter stood at 2, it is now 3, and the text
            // shows the quota less 3.
            self->CountFetch(UpdateSchoolCounterKey, ManuallyUpdateSchoolTimeKey);
            self->onSchoolListUpdated.Raise();
            if (self->showUpdateCompleteMsg) {
                self->showUpdateCompleteMsg = false;
                self->ShowRemainingQuota(UpdateSchoolCounterKey);
            }
        });
}

// Fetches when no list is saved or the saved one is more than a day old, and otherwise uses the
// save without any request.
void FunctionsManager::GetListOfLibrary() {
    if (!ESCacheMgr::Instance().KeyExists(LibraryLocationsKey) ||
        SecondsSinceSaved(LibraryListUpdateTimeKey) > DaySeconds)
        UpdateLibraryList();
    else
        LoadListOfLibrary();
}

void FunctionsManager::LoadListOfLibrary() {
    libraryLocList = ESCacheMgr::Instance().Load<std::vector<LatLng>>(LibraryLocationsKey, {});
    onLibraryListUpdated.Raise();
}

void FunctionsManager::UpdateLibraryList() {
    if (isUpdatingList)
        return;
    // Set before the position is known, so a second call made during that wait is turned away. The
    // location failure must therefore release it, unlike in UpdateSchoolListIfNeeded.
    isUpdatingList = true;
    WithLocation([this](const LocInfo& fix) { FetchLibraryList(fix); },
                 [] {
                     if (FunctionsManager* self = GetInstanceDirectly()) {
                         self->isUpdatingList = false;
                         self->showUpdateCompleteMsg = false;
                     }
                 });
}

// May ask twice: an empty answer for libraries switches libType and calls this method again. The
// second empty answer finds book_store already set and ends the search, so the repetition cannot
// go on.
void FunctionsManager::FetchLibraryList(const LocInfo& fix) {
    BackendAPI::Instance().DoNearBySearch(
        libType, fix.latitude, fix.longitude,
        [fix](const std::optional<std::string>& error, const std::optional<std::string>& body) {
            FunctionsManager* self = GetInstanceDirectly();
            if (!self)
                return;
            auto found = ReadAnswer<NearBySearchResponse>("library list", error, body);
            if (!found) {
                self->isUpdatingList = false;
                self->showUpdateCompleteMsg = false;
                self->ShowMessage(StoryMessages::MapInfoFetchErrorMsg,
                                  StoryMessages::GeneralErrorTitle, {});
                return;
            }
            const bool hadPins = !self->libraryLocList.empty();
            self->libraryLocList.clear();
            if (found->results.empty()) {
                if (self->libType == PlaceType::Library) {
                    // Where no library is listed, a book store stands in (until a restart).
                    self->libType = PlaceType::book_store;
                    // Both flags stay set across the second request, so no other list update slips
                    // in between and a manual update still gets its completion message.
                    self->FetchLibraryList(fix);
                    return;
                }
                self->isUpdatingList = false;
                self->showUpdateCompleteMsg = false;
                if (hadPins) // the map drops pins of a list that is gone
                    self->onLibraryListUpdated.Raise();
                return;
            }
            for (const PlaceData& library : found->results)
                self->libraryLocList.push_back(LatLngOf(library));
            ESCacheMgr& cache = ESCacheMgr::Instance();
            cache.Save(LibraryLocationsKey, self->libraryLocList);
            cache.Save(LibraryListUpdateTimeKey, TimeManager::CurrentTime());
            // Reached only with at least one result, so an empty answer neither counts towards the
            // quota nor changes the saved list and its time.
            self->CountFetch(UpdateLibraryCounterKey, ManuallyUpdateLibraryTimeKey);
            self->onLibraryListUpdated.Raise();
            if (self->showUpdateCompleteMsg) {
                self->showUpdateCompleteMsg = false;
                self->ShowRemainingQuota(UpdateLibraryCounterKey);
            }
            // Released last, after the listeners have run: a listener that calls UpdateLibraryList
            // while being notified is turned away.
            self->isUpdatingList = false;
        });
}

void FunctionsManager::ClearLibraryList() {
    libraryLocList.clear();
    // Without this key GetListOfLibrary fetches again, however recent the saved time is. The
    // single position under LibraryLocKey stays, and LibraryPins falls back to it.
    ESCacheMgr::Instance().DeleteKey(LibraryLocationsKey);
    onLibraryListUpdated.Raise();
}

void FunctionsManager::SetLibraryLocForMeeting() {
    // This strict parse serves only as a check and for its log entry; its 64-bit result is
    // dropped, and the text is read a second time below.
    if (!ParseStoredPosition(LibraryLocKey))
        return; // none, or unreadable (logged)
    // Read as the position text was written: 32-bit floats.
    auto library = ServiceTextUtility::ParsePositionText(
        ESCacheMgr::Instance().Load<std::string>(LibraryLocKey, std::string()));
    if (!library)
        return;
    libraryLocList = {{double(library->first), double(library->second)}};
    ESCacheMgr::Instance().Save(LibraryLocationsKey, libraryLocList);
    onLibraryListUpdated.Raise();
}

// The list takes precedence, and the single stored library is used only while the list is empty.
// That fallback is returned without being put into libraryLocList, so the list still counts as
// empty elsewhere.
std::vector<LatLng> FunctionsManager::LibraryPins() const {
    if (!libraryLocList.empty())
        return libraryLocList;
    if (auto library = ParseStoredPosition(LibraryLocKey))
        return {*library};
    return {};
}

void FunctionsManager::SetClosestHospital() {
    auto hospitalSet = [] {
        if (FunctionsManager* self = GetInstanceDirectly())
            self->SendSequencerMessage(StoryMessages::HospitalSet);
    };
    WithLocation(
        [this, hospitalSet](const LocInfo& fix) {
            // The hospital search has its own flag, so it can run alongside a list update. A
            // repeated call sends the message at once without waiting for the search under way.
            if (isSettingClosestHospital) {
                hospitalSet();
                return;
            }
            isSettingClosestHospital = true;
            BackendAPI::Instance().SearchNearestHospital(
                fix.latitude, fix.longitude,
                [hospitalSet](const std::optional<std::string>& error,
                              const std::optional<std::string>& body) {
                    FunctionsManager* self = GetInstanceDirectly();
                    if (!self)
                        return;
                    // A failure is silent: "hospitalName" keeps its old value.
                    if (auto nearest = ReadAnswer<NearestQueryResult>("hospital", error, body)) {
                        const PlaceData& hospital = nearest->result;
                        // Position, name and event are all done before the message at the end, so
                        // a conversation that resumes on it finds the new hospital in place.
                        ESCacheMgr::Instance().Save(
                            HospitalLocKey,
                            ServiceTextUtility::PositionText(hospital.lat, hospital.lng));
                        self->SetVariable(StoryMessages::HospitalNameVariable, hospital.name);
                        self->onHospitalLocUpdated.Raise(LatLngOf(hospital));
                    }
                    self->isSettingClosestHospital = false;
                    hospitalSet();
                });
        },
        hospitalSet);
}

// Clears memory only; the saved lists and their times remain, and the next load can bring them
// back. All three vectors are emptied before the first event, so no listener sees a half-finished
// reset.
void FunctionsManager::ResetPlaceLists() {
    schoolLocList.clear();
    schoolNames.clear();
    libraryLocList.clear();
    onLibraryListUpdated.Raise();
    onSchoolListUpdated.Raise();
}

} // namespace ghostline
