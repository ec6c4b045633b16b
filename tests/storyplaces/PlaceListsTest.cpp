// The school and library lists, the school options, the hospital and the city against a
// loopback backend, with the manual clock and a position the test sets.
#include "tests/storyplaces/StoryPlacesFixture.h"

#include "foundation/TimeManager.h"
#include "story/StoryOperations.h"

using namespace ghostline;
using namespace ghostline::test;

namespace {

constexpr const char* kNearby = "/nearby";
// The two answers share no school, so anything left over from the first list shows up beside the
// second.
const std::string kSchoolsA =
    StoryPlacesTest::Places({{"North High", {25.001f, 121.5f}}, {"East High", {25.0f, 121.502f}}});
const std::string kSchoolsB = StoryPlacesTest::Places({{"River School", {25.003f, 121.497f}}});

// Takes floats and widens them, so 25.003f becomes float's nearest value and not the double
// 25.003. A test that expects the double has to write out its LatLng values itself.
std::vector<LatLng> LatLngs(std::initializer_list<std::pair<float, float>> places) {
    std::vector<LatLng> out;
    for (auto [lat, lng] : places)
        out.push_back({double(lat), double(lng)});
    return out;
}

} // namespace

// Follows the automatic refresh through time with the manual clock. A list up to a day old is
// kept, a saved one is loaded in place of a request, an older one is fetched again, and after the
// choice of a school it is not refreshed at all.
TEST_F(StoryPlacesTest, TheSchoolListIsFetchedAtMostOnceADayOnItsOwn) {
    SetReply(kNearby, {200, kSchoolsA});
    int updates = 0;
    story->onSchoolListUpdated.Subscribe([&] { ++updates; });

    story->SendToManager(StoryOperations::UpdateSchoolListIfNeeded);
    ASSERT_TRUE(WaitForRequests(kNearby, 1));
    EXPECT_EQ(story->schoolNames, (std::vector<std::string>{"North High", "East High"}));
    EXPECT_EQ(Cache().Load<int32_t>(FunctionsManager::UpdateSchoolCounterKey, 0), 1);
    EXPECT_EQ(updates, 1);
    EXPECT_NE(Targets().back().find("type=School&lat=25&lng=121.5"), std::string::npos);

    // Within the day nothing is asked; exactly a day later neither.
    clock->Advance(24 * 3600);
    // The age is now exactly 86400 seconds, which still counts as within the day; the limit is
    // passed one second later.
    story->UpdateSchoolListIfNeeded();
    // There is no event to wait for when nothing should happen, so a few frames give an unwanted
    // request time to arrive.
    Frames(5);
    EXPECT_EQ(Requests(kNearby), 1);

    // A restart reads the saved list without asking.
    story->schoolLocList.clear();
    story->schoolNames.clear();
    story->UpdateSchoolListIfNeeded();
    // The saved list is loaded within the call, so nothing has to be waited for, and the map is
    // told just as after a fetch.
    EXPECT_EQ(story->schoolNames.size(), 2u);
    EXPECT_EQ(updates, 2);
    Frames(5);
    EXPECT_EQ(Requests(kNearby), 1);

    // Past the day it is fetched again, and counted.
    clock->Advance(1);
    SetReply(kNearby, {200, kSchoolsB});
    story->UpdateSchoolListIfNeeded();
    ASSERT_TRUE(WaitForRequests(kNearby, 2));
    EXPECT_EQ(story->schoolNames, (std::vector<std::string>{"River School"}));
    EXPECT_EQ(Cache().Load<int32_t>(FunctionsManager::UpdateSchoolCounterKey, 0), 2);

    // Once Mary's school is chosen, the list stays.
    variables[StoryMessages::MeetMaryAtSchoolVariable] = true;
    // Three days would be more than enough for another fetch, so it is the variable that holds it
    // back.
    clock->Advance(3 * 24 * 3600);
    story->UpdateSchoolListIfNeeded();
    Frames(5);
    EXPECT_EQ(Requests(kNearby), 2);
    EXPECT_TRUE(windows.empty());
}

TEST_F(StoryPlacesTest, ASecondSchoolListLeavesOnlyItsOwnPins) {
    // The map redraws its pins from the list each time it is told.
    std::vector<LatLng> pins;
    // Copies the list at the moment of the event, so the test sees what the map would draw and not
    // what the list holds later.
    story->onSchoolListUpdated.Subscribe([&] { pins = story->schoolLocList; });
    SetReply(kNearby, {200, kSchoolsA});
    story->UpdateSchoolMaunally();
    ASSERT_TRUE(WaitForRequests(kNearby, 1));
    ASSERT_EQ(pins.size(), 2u);

    SetReply(kNearby, {200, kSchoolsB});
    story->UpdateSchoolMaunally();
    ASSERT_TRUE(WaitForRequests(kNearby, 2));
    // One pin and not three: the new answer replaces the list instead of being added to it.
    EXPECT_EQ(pins, LatLngs({{25.003f, 121.497f}}));
    // Locations and names are saved under separate keys and belong together by position, so both
    // must be replaced.
    EXPECT_EQ(Cache().Load<std::vector<LatLng>>(FunctionsManager::MetaSchoolLocationsKey, {}),
              pins);
    EXPECT_EQ(Cache().Load<std::vector<std::string>>(FunctionsManager::MetaSchoolNamesKey, {}),
              std::vector<std::string>{"River School"});
}

// The quota is three fetches in a window of a day, and automatic ones use it up too. Here the
// automatic fetch makes the count 1, the manual ones make it 2 and 3, with 1 and then 0 left, and
// the next manual one is refused.
TEST_F(StoryPlacesTest, ManualUpdatesKeepToTheDailyQuotaThatAutomaticFetchesCount) {
    SetReply(kNearby, {200, kSchoolsA});
    const plat::DateTime start = clock->Now();
    story->UpdateSchoolListIfNeeded(); // automatic: counts, shows nothing
    ASSERT_TRUE(WaitForRequests(kNearby, 1));
    EXPECT_TRUE(windows.empty());
    // The window's start is saved under a key named for manual updates, but an automatic fetch
    // sets it as well.
    EXPECT_EQ(Cache().Load<plat::DateTime>(FunctionsManager::ManuallyUpdateSchoolTimeKey), start);

    // One hour on, the list is still fresh, yet a manual update fetches it anyway; it heeds the
    // quota and not the age of the list.
    clock->Advance(3600);
    story->UpdateSchoolMaunally();
    ASSERT_TRUE(WaitForRequests(kNearby, 2));
    story->UpdateSchoolMaunally();
    ASSERT_TRUE(WaitForRequests(kNearby, 3));
    EXPECT_EQ(windows, (std::vector<std::string>{"Updated. 1 updates left today.",
                                                 "Updated. 0 updates left today."}));
    // The window still starts at the first fetch.
    EXPECT_EQ(Cache().Load<plat::DateTime>(FunctionsManager::ManuallyUpdateSchoolTimeKey), start);

    windows.clear();
    story->UpdateSchoolMaunally();
    Frames(5);
    EXPECT_EQ(windows, std::vector<std::string>{StoryMessages::UpdateQuotaExceed});
    // The refusal comes before any request is sent, so the backend still has three.
    EXPECT_EQ(Requests(kNearby), 3);
    EXPECT_EQ(story->schoolNames.size(), 2u); // the refused update leaves the list

    // The daily refresh is never refused by the quota.
    clock->Advance(24 * 3600 + 1);
    story->UpdateSchoolListIfNeeded();
    ASSERT_TRUE(WaitForRequests(kNearby, 4));
    // The count goes to 4, past the quota of three, and the old window goes on: an automatic fetch
    // does not start a new one even though its day is over.
    EXPECT_EQ(Cache().Load<int32_t>(FunctionsManager::UpdateSchoolCounterKey, 0), 4);

    // More than a day after the window began, the next manual update starts a new one.
    windows.clear();
    story->UpdateSchoolMaunally();
    ASSERT_TRUE(WaitForRequests(kNearby, 5));
    // The manual update finds the window older than a day, sets the count back and then counts
    // itself, so it is 1 and two updates are left.
    EXPECT_EQ(Cache().Load<int32_t>(FunctionsManager::UpdateSchoolCounterKey, 0), 1);
    EXPECT_EQ(Cache().Load<plat::DateTime>(FunctionsManager::ManuallyUpdateSchoolTimeKey),
              clock->Now());
    EXPECT_EQ(windows, std::vector<std::string>{"Updated. 2 updates left today."});
}

// Library and school updates share the one isUpdatingList flag, so a running library search also
// blocks the school list. The hang keeps the first search open long enough to try the second.
TEST_F(StoryPlacesTest, AManualUpdateWhileAListIsFetchedIsRefused) {
    SetReply(kNearby, {200, kSchoolsA, /*hang=*/true});
    story->UpdateLibraryManually();
    EXPECT_TRUE(story->isUpdatingList);
    story->UpdateSchoolMaunally();
    EXPECT_EQ(windows, std::vector<std::string>{StoryMessages::IsUpdatingList});
    // The hung search fails; the list is free again and no quota is shown for it.
    ASSERT_TRUE(Pump([&] { return !story->isUpdatingList; }));
    EXPECT_EQ(windows, (std::vector<std::string>{StoryMessages::IsUpdatingList,
                                                 StoryMessages::MapInfoFetchErrorMsg}));
    // Must be down as well, so that the wish for a completion message does not outlast the update
    // that failed.
    EXPECT_FALSE(story->showUpdateCompleteMsg);
    // Libraries have a counter of their own, and a search that failed does not use up any of it.
    EXPECT_EQ(Cache().Load<int32_t>(FunctionsManager::UpdateLibraryCounterKey, 0), 0);
}

// An empty answer for libraries leads to one more search, this time for book stores, and no
// further. The found stores are then treated as the library list.
TEST_F(StoryPlacesTest, LibrariesFallBackToBookStoresOnce) {
    const std::string stores = Places({{"Page One", {25.0005f, 121.5f}}});
    SetReply(kNearby, {200, "{\"results\":[]}"});
    int updates = 0;
    story->onLibraryListUpdated.Subscribe([&] { ++updates; });

    // Both empty: nothing listed, nothing saved, and the list can be updated again.
    story->SendToManager(StoryOperations::GetListOfLibrary);
    // A single call makes both requests: the first asks for Library, the second for book_store.
    ASSERT_TRUE(WaitForRequests(kNearby, 2));
    EXPECT_TRUE(story->libraryLocList.empty());
    EXPECT_FALSE(Cache().KeyExists(FunctionsManager::LibraryLocationsKey));
    // Searches that find nothing are not counted, so the player does not lose an update to them.
    EXPECT_EQ(Cache().Load<int32_t>(FunctionsManager::UpdateLibraryCounterKey, 0), 0);
    EXPECT_EQ(story->libType, PlaceType::book_store);
    auto targets = Targets();
    EXPECT_NE(targets[0].find("type=Library&"), std::string::npos);
    EXPECT_NE(targets[1].find("type=book_store&"), std::string::npos);

    // The fallback type stays for this run.
    SetReply(kNearby, {200, stores});
    story->GetListOfLibrary();
    ASSERT_TRUE(WaitForRequests(kNearby, 3));
    // The third request goes straight to book stores, because libType was left changed by the
    // earlier call.
    EXPECT_NE(Targets()[2].find("type=book_store&"), std::string::npos);
    EXPECT_EQ(story->libraryLocList, LatLngs({{25.0005f, 121.5f}}));
    EXPECT_EQ(Cache().Load<std::vector<LatLng>>(FunctionsManager::LibraryLocationsKey, {}),
              story->libraryLocList);
    EXPECT_EQ(Cache().Load<int32_t>(FunctionsManager::UpdateLibraryCounterKey, 0), 1);
    // Stays at one: the empty result did not tell the map anything.
    EXPECT_EQ(updates, 1);

    // Within the day the saved list is loaded, not fetched.
    story->libraryLocList.clear();
    story->GetListOfLibrary();
    // Loaded from the saved list within the call, before any frame has run.
    EXPECT_EQ(story->libraryLocList.size(), 1u);
    Frames(5);
    EXPECT_EQ(Requests(kNearby), 3);
}

// With no list, the pin comes from the saved text of the visited library. Text that is not exactly
// two numbers within range gives no pin, rather than a pin at a wrong place.
TEST_F(StoryPlacesTest, TheMapShowsTheVisitedLibraryWhenTheListIsEmpty) {
    struct Case {
        const char* stored; // "LibraryLoc", nullptr for none
        size_t pins;
    } cases[] = {
        {"25.0005,121.5", 1},   {nullptr, 0}, {"25.0005", 0}, // not two parts
        {"25.0005,121.5,3", 0},                               // not two parts
        {"95,121.5", 0},                                      // out of range
        {"north,east", 0},
    };
    for (const Case& c : cases) {
        // Deleted first so that the case with nothing stored does not read the text of the case
        // before it.
        Cache().DeleteKey(FunctionsManager::LibraryLocKey);
        if (c.stored)
            Cache().Save(FunctionsManager::LibraryLocKey, c.stored);
        story->libraryLocList.clear();
        EXPECT_EQ(story->LibraryPins().size(), c.pins) << (c.stored ? c.stored : "none");
    }
    // A listed library wins over the visited one.
    Cache().Save(FunctionsManager::LibraryLocKey, "25.0005,121.5");
    story->libraryLocList = LatLngs({{25.1f, 121.6f}, {25.2f, 121.7f}});
    // The visited library is still saved here but does not join the two listed ones.
    EXPECT_EQ(story->LibraryPins(), story->libraryLocList);

    // The meeting at the library makes it the list.
    story->SendToManager(StoryOperations::SetLibraryLocForMeeting);
    // The two listed libraries are gone and the one from the saved text stands alone, both in
    // memory and in the saved list.
    EXPECT_EQ(story->libraryLocList, LatLngs({{25.0005f, 121.5f}}));
    EXPECT_EQ(Cache().Load<std::vector<LatLng>>(FunctionsManager::LibraryLocationsKey, {}),
              story->libraryLocList);
    story->SendToManager(StoryOperations::ClearLibraryList);
    // Clearing has to reach the saved copy too, or the next request for the list could load it
    // again.
    EXPECT_TRUE(story->libraryLocList.empty());
    EXPECT_FALSE(Cache().KeyExists(FunctionsManager::LibraryLocationsKey));
}

TEST_F(StoryPlacesTest, SchoolOptionsAreTheFirstThreeAndTheChoiceBecomesTheList) {
    SetReply(kNearby, {200, Places({{"A", {25.001f, 121.5f}},
                                    {"B", {25.002f, 121.5f}},
                                    {"C", {25.003f, 121.5f}},
                                    {"D", {25.004f, 121.5f}}})});
    story->SendToManager(StoryOperations::SetDialogSchoolOptions);
    ASSERT_TRUE(WaitFor(StoryMessages::SchoolOptSet));
    EXPECT_EQ(variables["schoolOpt1"], plat::DynValue(std::string("A")));
    EXPECT_EQ(variables["schoolOpt3"], plat::DynValue(std::string("C")));
    // Counted and not indexed, since reading a missing entry with [] would create it.
    EXPECT_EQ(variables.count("schoolOpt4"), 0u);
    // The location goes to the cache under the option's name with "Loc" added, while the name goes
    // into a dialogue variable. The later choice needs both.
    EXPECT_EQ(Cache().Load<std::string>("schoolOpt2Loc", ""), "25.002,121.5");
    EXPECT_FALSE(Cache().KeyExists("schoolOpt4Loc"));
    EXPECT_EQ(variables[StoryMessages::SchoolOptionsSetVariable], plat::DynValue(true));
    // The search made for the options does not count against the daily updates.
    EXPECT_EQ(Cache().Load<int32_t>(FunctionsManager::UpdateSchoolCounterKey, 0), 0);

    std::vector<LatLng> pins;
    // Subscribed after the options are set, so pins can only come from the choice made below.
    story->onSchoolListUpdated.Subscribe([&] { pins = story->schoolLocList; });
    // Options count from one, so "2" takes schoolOpt2 and its saved location, which is school B.
    story->SendToManager(StoryOperations::SetMetaSchoolLocFromPlayerOptions, {"2"});
    EXPECT_EQ(pins, (std::vector<LatLng>{{25.002, 121.5}})); // the saved text, as doubles
    EXPECT_EQ(story->schoolNames, std::vector<std::string>{"B"});
    EXPECT_EQ(variables["MarySchoolName"], plat::DynValue(std::string("B")));
    EXPECT_EQ(variables["MeetMaryAtSchool"], plat::DynValue(true));
    EXPECT_EQ(Cache().Load<std::vector<std::string>>(FunctionsManager::MetaSchoolNamesKey, {}),
              std::vector<std::string>{"B"});

    // An option never offered, or no number, changes nothing.
    for (const char* option : {"4", "", "two", "2x"}) {
        story->SetMetaSchoolLocFromPlayerOptions(option);
        EXPECT_EQ(story->schoolNames, std::vector<std::string>{"B"}) << option;
    }
}

// Two requests overlap here. The second sends nothing to the backend but is still answered,
// because a conversation may be waiting for its message.
TEST_F(StoryPlacesTest, TheHospitalIsSavedNamedAndAnsweredOncePerRequest) {
    SetReply("/nearest",
             {200, "{\"result\":{\"name\":\"City Hospital\",\"lat\":25.01,\"lng\":121.52}}"});
    std::vector<LatLng> marked;
    story->onHospitalLocUpdated.Subscribe([&](const LatLng& at) { marked.push_back(at); });
    story->SendToManager(StoryOperations::SetClosestHospital);
    story->SendToManager(StoryOperations::SetClosestHospital); // while the first runs
    // This first message belongs to the second request, answered at once; the one that does the
    // search answers later and makes it two.
    EXPECT_EQ(Count(StoryMessages::HospitalSet), 1);
    ASSERT_TRUE(WaitFor(StoryMessages::HospitalSet, 2));
    EXPECT_EQ(Requests("/nearest"), 1);
    EXPECT_NE(Targets()[0].find("keyword=hospital&"), std::string::npos);
    EXPECT_EQ(Cache().Load<std::string>(FunctionsManager::HospitalLocKey, ""), "25.01,121.52");
    EXPECT_EQ(variables["hospitalName"], plat::DynValue(std::string("City Hospital")));
    // One event for two requests, since there was one search.
    EXPECT_EQ(marked, LatLngs({{25.01f, 121.52f}}));

    // A failure is silent and keeps the name.
    SetReply("/nearest", {503, ""});
    story->SetClosestHospital();
    ASSERT_TRUE(WaitFor(StoryMessages::HospitalSet, 3));
    // The name from the earlier success survives, although this request also got its HospitalSet
    // message.
    EXPECT_EQ(variables["hospitalName"], plat::DynValue(std::string("City Hospital")));
    EXPECT_TRUE(windows.empty());
    // If this flag stayed up after a failure, later requests would be taken for overlapping ones
    // and never search.
    EXPECT_FALSE(story->isSettingClosestHospital);
}

TEST_F(StoryPlacesTest, TheCityIsAskedInThePlayersLanguage) {
    SetReply("/city", {200, "{\"result\":\"Da'an District\"}"});
    struct Case {
        const char* code;
        const char* target;
    } cases[] = {{"zh-TW", "/city?lat=25&lng=121.5"}, {"en", "/city?lat=25&lng=121.5&language=en"}};
    // For zh-TW the request carries no language at all, while for en it is added at the end. The
    // whole target is compared, so an extra parameter would fail the test.
    for (const Case& c : cases) {
        BackendAPI::SetLanguageCodeSource([code = c.code] { return std::string(code); });
        variables.clear();
        const int before = Count(StoryMessages::LocSet);
        story->SendToManager(StoryOperations::SetCurPlayerLoc);
        ASSERT_TRUE(WaitFor(StoryMessages::LocSet, before + 1));
        EXPECT_EQ(variables["playerLoc"], plat::DynValue(std::string("Da'an District")));
        EXPECT_EQ(Targets().back(), c.target);
    }
    // The source is shared by the whole process and would otherwise go on answering with this
    // test's last language.
    BackendAPI::SetLanguageCodeSource(nullptr);
}

// Whatever goes wrong, the conversation waiting for the operation's message gets it once,
// the player is told, and nothing is saved from the failed answer.
TEST_F(StoryPlacesTest, EveryFailureStillAnswersTheWaitingConversation) {
    // Six faults run against three operations, 18 combinations in all. The first four spoil the
    // backend's answer, the last two the position that is needed before asking.
    enum class Fault { ServerError, NotJson, PlaceOutOfRange, Hang, LocationOff, FixOutOfRange };
    struct Op {
        const char* operation;
        const char* path;
        const char* message;
        const char* savedKey; // must not appear
        const char* variable; // must not be written
    } ops[] = {
        {StoryOperations::SetDialogSchoolOptions, "/nearby", StoryMessages::SchoolOptSet,
         "schoolOpt1Loc", "schoolOpt1"},
        {StoryOperations::SetClosestHospital, "/nearest", StoryMessages::HospitalSet,
         FunctionsManager::HospitalLocKey, "hospitalName"},
        {StoryOperations::SetCurPlayerLoc, "/city", StoryMessages::LocSet, nullptr, "playerLoc"},
    };
    struct Case {
        const char* name;
        Fault fault;
    } faults[] = {
        {"server error", Fault::ServerError},           {"not JSON", Fault::NotJson},
        {"place out of range", Fault::PlaceOutOfRange}, {"hangs", Fault::Hang},
        {"location off", Fault::LocationOff},           {"fix out of range", Fault::FixOutOfRange},
    };
    for (const Op& op : ops)
        for (const Case& c : faults) {
            SCOPED_TRACE(std::string(op.operation) + ", " + c.name);
            messages.clear();
            windows.clear();
            shownErrors.clear();
            variables.clear();
            // Stopped first, so that the operation starts the service anew with this case's
            // permission and position and not with those of the case before.
            LocationServiceMgr::Instance().DisableService();
            provider->SetEnabledByUser(c.fault != Fault::LocationOff);
            // Latitude ends at 90, so 91 is a fix that cannot be used.
            MoveTo(c.fault == Fault::FixOutOfRange ? 91 : kLat, kLng);
            // Holds both "result" and "results", so that the same body serves the search for one
            // place and the search for a list.
            const char* outOfRange = "{\"result\":{\"name\":\"X\",\"lat\":125,\"lng\":121}, "
                                     "\"results\":[{\"name\":\"X\",\"lat\":125,\"lng\":121}]}";
            // The body matters for the unreadable and out-of-range faults. The others get "{}",
            // which contains no place or city that could be saved by mistake.
            SetReply(op.path, {c.fault == Fault::ServerError ? 500 : 200,
                               c.fault == Fault::NotJson           ? "<html>busy</html>"
                               : c.fault == Fault::PlaceOutOfRange ? outOfRange
                                                                   : "{}",
                               c.fault == Fault::Hang});
            story->SendToManager(op.operation);
            ASSERT_TRUE(WaitFor(op.message));
            // Leaves time for a second message, which would wrongly move on a conversation that
            // has already been answered.
            Frames(3);
            EXPECT_EQ(Count(op.message), 1);
            if (op.savedKey) {
                EXPECT_FALSE(Cache().KeyExists(op.savedKey));
            }
            EXPECT_EQ(variables.count(op.variable), 0u);
            const bool locationFault =
                c.fault == Fault::LocationOff || c.fault == Fault::FixOutOfRange;
            // Location faults are reported as service errors for all three operations, the
            // hospital included. Failures of the backend show a single window instead, except for
            // the hospital.
            if (locationFault) {
                EXPECT_EQ(shownErrors, std::vector<ServiceErrorKind>{ServiceErrorKind::Location});
            } else if (std::string(op.message) != StoryMessages::HospitalSet) {
                EXPECT_EQ(windows.size(), 1u); // the hospital fails silently
            }
            // A flag left up after any fault would block the next operation of its kind.
            EXPECT_FALSE(story->isUpdatingList);
            EXPECT_FALSE(story->isSettingClosestHospital);
        }
}

TEST_F(StoryPlacesTest, TheResetEmptiesTheListsAndTellsTheMap) {
    story->schoolLocList = LatLngs({{25.1f, 121.5f}});
    story->schoolNames = {"A"};
    story->libraryLocList = LatLngs({{25.2f, 121.5f}});
    std::vector<std::string> told;
    story->onLibraryListUpdated.Subscribe([&] { told.push_back("library"); });
    story->onSchoolListUpdated.Subscribe([&] { told.push_back("school"); });
    story->SendToManager(StoryOperations::ResetPlaceLists);
    EXPECT_TRUE(story->schoolLocList.empty() && story->schoolNames.empty() &&
                story->libraryLocList.empty());
    // Each event fires once, the library's first, although the lists are checked as already empty
    // above.
    EXPECT_EQ(told, (std::vector<std::string>{"library", "school"}));
}

// Three known words change an entry and fire the event each time; the fourth is unknown, changes
// nothing and fires nothing, which leaves the count at 3. Hiding the library entry does not touch
// the school's.
TEST_F(StoryPlacesTest, UpdateEntriesFollowTheirCommandWords) {
    int changes = 0;
    story->onUpdateEntriesChanged.Subscribe([&] { ++changes; });
    story->SendToManager(StoryOperations::SetUpdateEntry, {"showSchool"});
    story->SendToManager(StoryOperations::SetUpdateEntry, {"showLibrary"});
    story->SendToManager(StoryOperations::SetUpdateEntry, {"hideLibrary"});
    story->SendToManager(StoryOperations::SetUpdateEntry, {"showEverything"});
    EXPECT_TRUE(story->updateSchoolEntryShown);
    EXPECT_FALSE(story->updateLibraryEntryShown);
    EXPECT_EQ(changes, 3);
}
