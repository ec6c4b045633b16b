// The game's Lua functions, called from Lua in the running MainUI scene.
#include "LuaFnHarness.h"

#include "foundation/ESCacheMgr.h"
#include "narrative/DialogueSystem.h"
#include "narrative/LuaFunctionsManager.h"
#include "platform/core/Log.h"
#include "platform/location/FixedLocationProvider.h"
#include "services/LocationServiceMgr.h"
#include "services/ServiceMessages.h"
#include "services/ServiceTextUtility.h"
#include "story/FunctionsManager.h"

#include <gtest/gtest.h>

using namespace ghostline;
using ghostline::testing::LuaFnHarness;

namespace {

// Reads the component from the owner of the current dialogue system, so a harness must be alive
// when this is called.
LuaFunctionsManager& Functions() {
    auto* f = DialogueSystem::Instance().Owner().GetComponent<LuaFunctionsManager>();
    EXPECT_NE(f, nullptr);
    return *f;
}

// Installs a provider for one test and restores the failing default after it.
struct ScopedProvider {
    explicit ScopedProvider(std::shared_ptr<plat::LocationProvider> p) {
        plat::LocationProvider::Install(std::move(p));
    }
    ~ScopedProvider() { plat::LocationProvider::Install(nullptr); }
};

// The same position is written as text in the tests with location turned off, so the two must
// change together.
constexpr double kLat = 25.0339, kLng = 121.5645;
// Degrees of latitude per kilometre on the 6371 km sphere.
constexpr double kDegPerKm = 180.0 / (3.14159265358979 * 6371.0);

} // namespace

TEST(CompareToTime, AnswersByTheWindowAroundTheSavedTime) {
    LuaFnHarness h;
    struct Case {
        // The window of 30 minutes is centred on the saved time, 15 minutes to either side, with
        // both edges inside. A time saved 900 s ago is still timeUp, and at 901 s it is tooLate.
        const char* what;
        double savedSecondsFromNow; // negative: in the past
        bool saved;
        const char* answer;
    } cases[] = {
        {"15 min ago, the edge", -15 * 60, true, "timeUp"},
        {"15 min 1 s ago", -15 * 60 - 1, true, "tooLate"},
        {"15 min ahead, the edge", 15 * 60, true, "timeUp"},
        {"16 min ahead", 16 * 60, true, "tooEarly"},
        {"now", 0, true, "timeUp"},
        {"missing key", 0, false, "tooLate"},
    };
    for (const Case& c : cases) {
        ESCacheMgr& cache = ESCacheMgr::Instance();
        // Without this the missing-key case would find the time saved by the case before it.
        cache.DeleteKey("MeetAtLibraryTime_detail");
        if (c.saved)
            cache.Save("MeetAtLibraryTime_detail",
                       h.Clock().Now().AddSeconds(c.savedSecondsFromNow));
        plat::LuaScriptResult r = h.Eval("compareToTime(\"MeetAtLibraryTime_detail\", 30)");
        ASSERT_TRUE(r.ok) << r.error;
        EXPECT_EQ(r.value, plat::DynValue(std::string(c.answer))) << c.what;
    }
}

TEST(OverTimeSpan, FalseRightAfterALineAndTrueAMinuteLater) {
    LuaFnHarness h; // Amy's line 1 came at the start
    // An error would also come back as false, so the check of r.ok keeps a failed call from
    // passing as an answer of false.
    auto over = [&](const char* expr) {
        plat::LuaScriptResult r = h.Eval(expr);
        EXPECT_TRUE(r.ok) << r.error;
        return r.value == plat::DynValue(true);
    };
    EXPECT_FALSE(over("overTimeSpan(10, 60)"));
    // Makes 600 frames of 0.1 s, which brings the clock to the limit itself.
    h.Run(60);
    EXPECT_FALSE(over("overTimeSpan(10, 60)")); // exactly 60 s is not more
    h.Run(1);
    EXPECT_TRUE(over("overTimeSpan(10, 60)"));
    EXPECT_TRUE(over("overTimeSpan(10.7, 60)")); // the id is cut to 10
    // Bob's conversation never moved: it counts as moved now.
    EXPECT_FALSE(over("overTimeSpan(11, 0)"));
}

// The timed and place functions' arguments: numbers given as text are taken, keys given as
// numbers are read as their text, anything else is an error of the call naming the argument.
TEST(TimedAndPlaceFunctions, CheckTheirArguments) {
    LuaFnHarness h;
    h.Run(61); // past a minute since Amy's line 1
    // The key is the text 12, which the call with the number 12 must find. The saved time is the
    // current one, so the answer is timeUp.
    ESCacheMgr::Instance().Save("12", h.Clock().Now());
    // With 61 s gone, a limit of 60 answers true and one of 600 answers false. The errors come in
    // two forms: nil, a boolean or text that is no number gives "must be a number", while a table
    // or a function gives the "bad argument" form.
    struct Case {
        const char* call;
        bool ok;
        const char* answerOrError; // the answer's text, or a fragment of the error
    } cases[] = {
        {"overTimeSpan('10', '60')", true, "true"},
        {"overTimeSpan(10, '600')", true, "false"},
        {"overTimeSpan('ten', 60)", false, "overTimeSpan: argument 1 must be a number"},
        {"overTimeSpan(10)", false, "overTimeSpan: argument 2 must be a number"},
        {"overTimeSpan(10, true)", false, "overTimeSpan: argument 2 must be a number"},
        {"compareToTime(12, '30')", true, "timeUp"},
        {"compareToTime('missing key of some length', 30)", true, "tooLate"},
        {"compareToTime('12', 'wide')", false, "compareToTime: argument 2 must be a number"},
        {"compareToTime('12', {})", false, "bad argument #2 to 'compareToTime'"},
        {"isCloseToLoc('no such place key')", true, "false"},
        {"isCloseToLoc(print)", false, "bad argument #1 to 'isCloseToLoc'"},
    };
    plat::LogCapture log;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.call);
        plat::LuaScriptResult r = h.Eval(c.call);
        EXPECT_EQ(r.ok, c.ok) << r.error;
        if (c.ok) {
            // Turning the value into text lets one column hold both the booleans of overTimeSpan
            // and the strings of compareToTime.
            EXPECT_EQ(plat::LuaToText(r.value), c.answerOrError);
        } else {
            // Looks for a fragment, so the error may carry other text around it, such as the place
            // in the script.
            EXPECT_NE(r.error.find(c.answerOrError), std::string::npos) << r.error;
        }
    }
}

// The number 0 and false count as values that are set. A plain truth test in Lua could not replace
// isEmpty, since it treats false like nil.
TEST(IsEmpty, NilTextAndEmptyStringCountAsEmpty) {
    LuaFnHarness h;
    plat::LuaEnvironment& lua = h.Lua();
    struct Case {
        const char* what;
        plat::DynValue value;
        bool empty;
    } cases[] = {
        {"the text nil", std::string("nil"), true},
        {"empty string", std::string(""), true},
        {"unset", plat::DynValue(), true},
        {"a name", std::string("Amy"), false},
        {"a number", 0.0, false},
        {"false", false, false},
    };
    for (const Case& c : cases) {
        // The functions are given the variable's name and look up its value themselves. Every case
        // overwrites the same variable, and a default DynValue stands for one that is unset.
        lua.SetVariable("probe", c.value);
        plat::LuaScriptResult empty = h.Eval("isEmpty(\"probe\")");
        plat::LuaScriptResult notEmpty = h.Eval("isNotEmpty(\"probe\")");
        ASSERT_TRUE(empty.ok && notEmpty.ok) << empty.error << notEmpty.error;
        EXPECT_EQ(empty.value, plat::DynValue(c.empty)) << c.what;
        // Both functions are called for each case, because a script may use either one and their
        // answers must be opposite.
        EXPECT_EQ(notEmpty.value, plat::DynValue(!c.empty)) << c.what;
    }
}

TEST(ImageExist, FollowsTheImageStore) {
    LuaFnHarness h;
    // Asked before saving as well, since otherwise an answer that is true for any name would pass.
    EXPECT_EQ(h.Eval("imageExist(\"shelf.png\")").value, plat::DynValue(false));
    plat::Image image = plat::Image::Filled(2, 2, 10, 20, 30);
    ASSERT_TRUE(ESCacheMgr::Instance().SaveImage(image, "shelf.png"));
    EXPECT_EQ(h.Eval("imageExist(\"shelf.png\")").value, plat::DynValue(true));
}

TEST(IsCloseToLoc, WithinSixtyMetresOfTheSavedPlace) {
    // Declared before the harness, so the provider is in place when the scene is built and stays
    // until the scene is gone.
    ScopedProvider provider(std::make_shared<plat::FixedLocationProvider>(kLat, kLng));
    LuaFnHarness h;
    ESCacheMgr& cache = ESCacheMgr::Instance();
    // Moves the place due north, where a kilometre is about 0.009 degrees: 0.05 km becomes roughly
    // 0.00045. The longitude stays the same, so no correction for the latitude is needed. Rounding
    // to float shifts the place by well under a metre, which is small beside the 10 m between the
    // test distances and the limit.
    auto placeAt = [&](double km) {
        cache.Save("LibraryLoc",
                   ServiceTextUtility::PositionText(float(kLat + km * kDegPerKm), float(kLng)));
    };
    // The place is well within reach, so the false answer below can come only from the service not
    // running yet.
    placeAt(0.05);
    // Not running yet: false, and the service starts for the next evaluation.
    EXPECT_FALSE(LocationServiceMgr::Instance().isServiceUsable());
    EXPECT_EQ(h.Eval("isCloseToLoc(\"LibraryLoc\")").value, plat::DynValue(false));
    h.Frame();
    ASSERT_TRUE(LocationServiceMgr::Instance().isServiceUsable());

    // The distances lie 10 m to either side of the limit and leave the exact edge open. The near
    // case after the far one shows that an answer is worked out anew for each call.
    struct Case {
        double km;
        bool close;
    } cases[] = {{0.05, true}, {0.07, false}, {0.0, true}};
    for (const Case& c : cases) {
        placeAt(c.km);
        plat::LuaScriptResult r = h.Eval("isCloseToLoc(\"LibraryLoc\")");
        ASSERT_TRUE(r.ok) << r.error;
        EXPECT_EQ(r.value, plat::DynValue(c.close)) << c.km << " km";
    }
    // A key that was never saved answers false without an error, whereas a saved text that is no
    // position makes the call fail, as the next test shows.
    EXPECT_EQ(h.Eval("isCloseToLoc(\"NoSuchPlace\")").value, plat::DynValue(false));
}

TEST(IsCloseToLoc, AMalformedPlaceIsAnErrorOfTheCall) {
    LuaFnHarness h;
    plat::LogCapture log;
    // The texts lack the second number, have a word in place of the first, end after the comma, or
    // use the wrong separator. No provider is installed in this test, so the text is judged
    // without a position to compare it with.
    for (const char* text : {"25.03", "abc,121.5", "25.03,", "25.03;121.5"}) {
        ESCacheMgr::Instance().Save("LibraryLoc", std::string(text));
        plat::LuaScriptResult r = h.Eval("isCloseToLoc(\"LibraryLoc\")");
        EXPECT_FALSE(r.ok) << text;
        EXPECT_NE(r.error.find("holds no position"), std::string::npos) << r.error;
    }
}

TEST(IsCloseToLoc, LocationTurnedOffShowsTheGpsErrorWithItsText) {
    auto fixed = std::make_shared<plat::FixedLocationProvider>(kLat, kLng);
    fixed->SetEnabledByUser(false);
    ScopedProvider provider(fixed);
    LuaFnHarness h;
    std::vector<std::string> shown;
    // Replaces the component's handler, so the text is caught here and the test does not depend on
    // how the scene shows it.
    Functions().showGpsError = [&](const std::string& text) { shown.push_back(text); };
    ESCacheMgr::Instance().Save("LibraryLoc", std::string("25.0339,121.5645"));
    EXPECT_EQ(h.Eval("isCloseToLoc(\"LibraryLoc\")").value, plat::DynValue(false));
    h.Frame();
    // Comparing the whole list also checks that the error is shown once, although both the call
    // and a frame have run.
    EXPECT_EQ(shown, std::vector<std::string>{LocationServiceMgr::TurnedOffError});
}

TEST(IsCloseToLoc, TheGameShowsTheGpsErrorWindowWithTheErrorText) {
    auto fixed = std::make_shared<plat::FixedLocationProvider>(kLat, kLng);
    fixed->SetEnabledByUser(false);
    ScopedProvider provider(fixed);
    // Here showGpsError stays as the scene set it, so the text must reach ServiceMessages through
    // the scene's own connections.
    LuaFnHarness h;
    std::vector<std::pair<ServiceErrorKind, std::string>> shown;
    ServiceMessages::SetErrorMessageHandler([&](ServiceErrorKind kind, const std::string& detail) {
        shown.emplace_back(kind, detail);
    });
    ESCacheMgr::Instance().Save("LibraryLoc", std::string("25.0339,121.5645"));
    EXPECT_EQ(h.Eval("isCloseToLoc(\"LibraryLoc\")").value, plat::DynValue(false));
    h.Frame();
    // Cleared before the assertions, because a failing ASSERT leaves the test at once and the
    // handler would keep a reference to a vector that is gone.
    ServiceMessages::SetErrorMessageHandler(nullptr);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].first, ServiceErrorKind::Location);
    EXPECT_EQ(shown[0].second, LocationServiceMgr::TurnedOffError);
}

TEST(SetBlackScreenModeFromLua, SwitchesTheModeWithoutACallback) {
    LuaFnHarness h;
    ScopedProvider provider(std::make_shared<plat::FixedLocationProvider>(kLat, kLng));
    // The target must be stored before the mode is switched on, because the script call passes
    // none.
    ESCacheMgr::Instance().Save(LocationServiceMgr::BlackScreenTargetInfoKey,
                                std::string("25.03,121.56"));
    std::vector<bool> backgrounds;
    // Subscribed before the switch, so the first event is caught as well.
    h.Story().modeEvents.backgroundChanged.Subscribe([&](bool on) { backgrounds.push_back(on); });
    ASSERT_TRUE(h.Lua().RunScript("setBlackScreenMode(true)", "test").ok);
    h.Frame(); // the location service starts
    EXPECT_EQ(h.Lua().GetVariable("isBlackScreen"), plat::DynValue(true));
    EXPECT_EQ(backgrounds, std::vector<bool>{true}) << "set up with the stored target";
    // The mode was begun from Lua and is ended from C++; both ways must keep the Lua variable and
    // the background event in step.
    Functions().DisableBlackScreenMode();
    EXPECT_EQ(h.Lua().GetVariable("isBlackScreen"), plat::DynValue(false));
    // Ending the mode clears its target.
    EXPECT_FALSE(ESCacheMgr::Instance().KeyExists(LocationServiceMgr::BlackScreenTargetInfoKey));
    EXPECT_EQ(backgrounds, (std::vector<bool>{true, false}));
}

TEST(LuaFunctionsManager, DisablingRemovesAllSevenAndEnablingBringsThemBack) {
    LuaFnHarness h;
    plat::LuaEnvironment& lua = h.Lua();
    for (const char* name : LuaFunctionsManager::FunctionNames)
        EXPECT_TRUE(lua.IsFunctionRegistered(name)) << name;

    Functions().SetEnabled(false);
    for (const char* name : LuaFunctionsManager::FunctionNames)
        EXPECT_FALSE(lua.IsFunctionRegistered(name)) << name;
    {
        plat::LogCapture log;
        // A call to a removed function makes the condition fail, and its value is false as well,
        // so a caller that reads only the value takes the condition as not met.
        plat::LuaConditionResult r =
            lua.EvaluateCondition("compareToTime(\"k\", 30) == \"tooLate\"", "test");
        EXPECT_FALSE(r.ok);
        EXPECT_FALSE(r.value);
    }

    Functions().SetEnabled(true);
    // Nothing is saved under k, so compareToTime answers tooLate and the condition is true once
    // the function is back.
    EXPECT_TRUE(lua.EvaluateCondition("compareToTime(\"k\", 30) == \"tooLate\"", "test").value);
}

TEST(SetMeetAtLibraryTimeIn, SavesTheMeetingThatCompareToTimeWindows) {
    LuaFnHarness h; // 10:00
    ASSERT_TRUE(h.Story().SendToManager("SetMeetAtLibraryTimeIn", {"20"}));
    // The variable holds the hour and minute as text, while the key ending in _detail holds the
    // time that compareToTime works with.
    EXPECT_EQ(h.Lua().GetVariable("MeetAtLibraryTime"), plat::DynValue(std::string("10:20")));
    const char* window = "compareToTime(\"MeetAtLibraryTime_detail\", 30)";
    // The advances add up. With the meeting at 10:20 and 15 minutes to either side, 10:04:59 is
    // tooEarly, 10:05:00 and 10:35:00 are the two edges and still timeUp, and 10:35:01 is tooLate.
    struct Step {
        double advance;
        const char* answer;
    } steps[] = {{5 * 60 - 1, "tooEarly"}, {1, "timeUp"}, {30 * 60, "timeUp"}, {1, "tooLate"}};
    for (const Step& s : steps) {
        // Moves the clock without a frame, which is enough because the function compares with the
        // clock when it is called.
        h.Clock().Advance(s.advance);
        EXPECT_EQ(h.Eval(window).value, plat::DynValue(std::string(s.answer)))
            << h.Clock().Now().ToString();
    }
    plat::LogCapture log;
    // The argument arrives as text, so a word in place of the minutes is found only when the
    // command runs, and it is reported in the log.
    h.Story().SendToManager("SetMeetAtLibraryTimeIn", {"soon"});
    EXPECT_TRUE(log.Contains("no number of minutes"));
}
