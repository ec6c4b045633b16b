// The game's sequencer commands, played on the dialogue system's sequencer of the running
// MainUI scene (or on a bare sequencer where only time matters).
#include "LuaFnHarness.h"

#include "foundation/ESCacheMgr.h"
#include "narrative/DialogDataManager.h"
#include "narrative/sequencer/GameSequencerCommands.h"
#include "narrative/sequencer/RandomDelayCommand.h"
#include "phone/DialogUICtrler.h"
#include "platform/core/Log.h"
#include "platform/engine/GameObject.h"
#include "platform/location/FixedLocationProvider.h"
#include "services/LocationServiceMgr.h"
#include "story/FunctionsManager.h"
#include "story/MultiOutputTimer.h"
#include "story/StoryOperations.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace ghostline;
using ghostline::testing::LuaFnHarness;

namespace {

// Plays sequencer commands as text, steps time by hand and checks three things: whether the
// sequence ended, what the Lua variables hold and which story hooks were called. Hooks that would
// open a page or ask the backend are replaced by lambdas that store the callback they are given,
// so a test decides when the answer comes and can look at the state before it. Many run lengths
// are chosen to fall just before and just after a command's threshold. Tests that change a
// process-wide source, such as the location or the random numbers, reset it at the end.
std::shared_ptr<bool> Flag() {
    return std::make_shared<bool>(false);
}

// A fake place check: records each request and keeps its answer for the test to give.
struct FakePlaceCheck {
    std::vector<PlaceType> asked;
    StoryHooks::PlaceAnswer answer;

    // The hook keeps a pointer to this object, so the fake must stay in place once it is
    // installed. A new request overwrites the stored answer, so only the latest one can be given.
    void Install(FunctionsManager& story) {
        story.hooks.checkPlace = [this](PlaceType type, StoryHooks::PlaceAnswer a) {
            asked.push_back(type);
            answer = std::move(a);
        };
    }
    // Needs a request in flight, since calling an empty std::function throws. The callback is
    // moved out and the member cleared before the call, so a request made from inside the callback
    // can store its own answer without losing it.
    void Answer(bool atPlace, const std::string& name = {}) {
        CheckTypeResponse r;
        r.result = atPlace;
        r.place.name = name;
        StoryHooks::PlaceAnswer a = std::move(answer);
        answer = nullptr;
        a(r);
    }
};

} // namespace

TEST(IsAtPlaceCommand, ChecksAtOnceThenEveryPeriodAndSetsTheVariablesOnArrival) {
    LuaFnHarness h;
    FakePlaceCheck check;
    check.Install(h.Story());
    auto ended = Flag();
    h.Play("IsAtPlace(30, Library, atLibrary, libraryName)", ended);
    constexpr double dt = 0.25; // exact in binary: the timer's sums are exact
    h.Frame(dt);                // the command's first update checks at once
    ASSERT_EQ(check.asked, std::vector<PlaceType>{PlaceType::Library});

    check.Answer(false); // elsewhere: the timer runs from 0 again
    // The timer passes 30 after 121 frames of 0.25 s; the frame after that checks.
    h.Run(121 * dt, dt);
    // 120 frames add up to exactly 30, which is not yet past the period. The 121st makes 30.25,
    // and the check waits for the next frame, so there is still only the first request.
    EXPECT_EQ(check.asked.size(), 1u);
    h.Frame(dt);
    EXPECT_EQ(check.asked.size(), 2u);

    // While the check is in flight nothing more is asked.
    h.Run(60, dt);
    // 60 s is twice the period, so a timer that kept running during the check would have asked
    // again.
    EXPECT_EQ(check.asked.size(), 2u);
    EXPECT_FALSE(*ended);

    check.Answer(true, "City Library");
    // The command notices the arrival in its own update, so the sequence needs one more frame to
    // end.
    h.Frame(dt);
    EXPECT_TRUE(*ended);
    EXPECT_EQ(h.Lua().GetVariable("atLibrary"), plat::DynValue(true));
    EXPECT_EQ(h.Lua().GetVariable("libraryName"), plat::DynValue(std::string("City Library")));
}

TEST(IsAtPlaceCommand, WithoutAPlaceTypeEndsAtOnceAndAnUnknownTypeChecksOther) {
    LuaFnHarness h;
    FakePlaceCheck check;
    check.Install(h.Story());
    auto ended = Flag();
    h.Play("IsAtPlace(30)", ended);
    h.Run(1);
    EXPECT_TRUE(*ended);
    EXPECT_TRUE(check.asked.empty());

    h.Play("IsAtPlace(5, Castle, found, where)", Flag());
    // 0.3 s is far below the period of 5 s, so the one request seen is the immediate one.
    h.Run(0.3);
    EXPECT_EQ(check.asked, std::vector<PlaceType>{PlaceType::Other});
    check.Answer(true); // an answer without a place names none
    // No frame runs between the answer and these checks: the variables are set inside the answer's
    // callback.
    EXPECT_EQ(h.Lua().GetVariable("found"), plat::DynValue(true));
    EXPECT_EQ(h.Lua().GetVariable("where"), plat::DynValue(std::string()));
}

TEST(LatestTimeCompareCommand, EndsAtTheFirstTickAfterTheLimit) {
    LuaFnHarness h;
    ASSERT_TRUE(h.Runner().StartConversation("Amy", {.entryId = 1}));
    h.Frame(); // the line shows: the conversation's last line is now
    const plat::DateTime lastLine = h.Store().GetLatestTime(10);
    h.Run(10);
    auto ended = Flag();
    h.Play("LatestTimeCompare(60)", ended);
    const plat::DateTime started = h.Clock().Now();
    while (!*ended) {
        // The expected wait is 50.4 s, so the bound of 70 fails a command that never ends instead
        // of looping for ever.
        ASSERT_LT(h.Clock().Now().SecondsSince(started), 70) << "did not end";
        h.Frame();
    }
    // A tick is 12 frames of 0.1 s: 11 to pass 1 s, then the one that looks. The first tick
    // more than 60 s after the last line is 50.4 s after the start.
    EXPECT_NEAR(h.Clock().Now().SecondsSince(lastLine), 10.1 + 50.4, 1e-6);
}

TEST(SendToManagerCommand, RunsTheOperationWithItsArgumentAndBroadcastsBelow) {
    LuaFnHarness h;
    std::vector<std::vector<std::string>> calls;
    h.Story().RegisterOperation("SetMetaSchoolLocFromPlayerOptions",
                                [&](const std::vector<std::string>& a) { calls.push_back(a); });

    // A receiver on an object below the story functions' object.
    struct Receiver : plat::Component, OperationReceiver {
        std::vector<std::string>* seen = nullptr;
        bool ReceiveOperation(const std::string& name, const std::vector<std::string>&) override {
            seen->push_back(name);
            return true;
        }
    };
    std::vector<std::string> below;
    h.Story().Owner().CreateChild("Below")->AddComponent<Receiver>().seen = &below;

    // In the expected calls, {{}} means one call without arguments, while {} means no call at all.
    // The second case shows that only the first value after the name reaches the operation, and
    // that the trailing true is what sends it to the objects below as well.
    struct Case {
        const char* sequence;
        std::vector<std::vector<std::string>> calls;
        std::vector<std::string> below;
    } cases[] = {
        {"SendToManager(SetMetaSchoolLocFromPlayerOptions, 2)", {{"2"}}, {}},
        {"SendToManager(SetMetaSchoolLocFromPlayerOptions, 2, x, true)",
         {{"2"}},
         {"SetMetaSchoolLocFromPlayerOptions"}},
        {"SendToManager(SetMetaSchoolLocFromPlayerOptions)", {{}}, {}},
        {"SendToManager(NobodyHasThis, 1)", {}, {}},
        {"SendToManager()", {}, {}},
    };
    for (const Case& c : cases) {
        // Both lists are appended to by the handlers, so they are emptied to hold this case's
        // calls alone.
        calls.clear();
        below.clear();
        auto ended = Flag();
        h.Play(c.sequence, ended);
        h.Run(0.2);
        EXPECT_TRUE(*ended) << c.sequence;
        EXPECT_EQ(calls, c.calls) << c.sequence;
        EXPECT_EQ(below, c.below) << c.sequence;
    }
}

TEST(SendToManagerCommand, AnOperationNobodyHandlesIsLoggedWithItsEntry) {
    LuaFnHarness h;
    struct Case {
        const char* sequence;
        const char* logged; // empty: nothing is logged
    } cases[] = {
        {"SendToManager(NobodyHasThis, 1)",
         "sequence of conversation 10 entry 3: line 1, column 1: SendToManager: no one handles "
         "the operation \"NobodyHasThis\""},
        {"SendToManager(SetMeetAtLibraryTimeIn, 20)", ""},
        {"SendToManager()", ""},
    };
    for (const Case& c : cases) {
        // A capture per case keeps the error of one case out of the count of the next.
        plat::LogCapture log;
        // Played on the sequencer directly to pass a label for the source. The expected message
        // opens with it, followed by the line and column of the command.
        h.Sequencer().Play(c.sequence, "conversation 10 entry 3");
        h.Run(0.2);
        if (*c.logged) {
            EXPECT_TRUE(log.Contains(c.logged)) << c.sequence;
        } else {
            EXPECT_EQ(log.Count(plat::LogLevel::Error), 0u) << c.sequence;
        }
    }
}

TEST(StoryOperations, TheConnectedNamesAreWhatTheSceneRegisters) {
    LuaFnHarness h; // the content lint trusts this list
    std::vector<std::string> connected = StoryOperations::AllConnected();
    // The vectors are compared element by element, so order matters. Once both are sorted, a name
    // missing on either side fails the test.
    std::sort(connected.begin(), connected.end());
    EXPECT_EQ(h.Story().OperationNames(), connected); // the registry keeps names sorted
}

namespace {

// A player standing still with a stored black-screen target, so that a mode needs neither the
// backend nor a track.
struct StandingPlayer {
    // Must live as long as the test needs a position. The destructor removes only the provider;
    // the saved target, written as latitude and comma and longitude, is left in the cache.
    StandingPlayer() {
        plat::LocationProvider::Install(
            std::make_shared<plat::FixedLocationProvider>(25.0339, 121.5645));
        ESCacheMgr::Instance().Save(LocationServiceMgr::BlackScreenTargetInfoKey,
                                    std::string("25.05,121.55"));
    }
    ~StandingPlayer() { plat::LocationProvider::Install(nullptr); }
};

} // namespace

TEST(SetHauntedModeCommand, RoutesToTheModeAndEndsWhenItIsComplete) {
    LuaFnHarness h;
    StandingPlayer player;
    std::vector<bool> warnings; // hunted or not, per warning window
    StoryHooks::Done closeWarning;
    // Holding onClose back keeps the warning open, which lets the test see the state while the
    // mode is still being set up.
    h.Story().hooks.showHauntedModeMsg = [&](bool hunted, StoryHooks::Done onClose) {
        warnings.push_back(hunted);
        closeWarning = std::move(onClose);
    };
    std::vector<bool> countdown;
    h.Story().modeEvents.countdownShown.Subscribe([&](bool on) { countdown.push_back(on); });

    auto ended = Flag();
    h.Play("SetHauntedMode(true, true)", ended);
    h.Run(1);
    EXPECT_EQ(warnings, std::vector<bool>{true});
    EXPECT_TRUE(h.Story().isHuntedMode());
    EXPECT_EQ(h.Lua().GetVariable("isBlackScreen"), plat::DynValue(true));
    // The flags above are already set while the warning is open, so a sequence that goes on after
    // this command can rely on the warning having been closed too.
    EXPECT_FALSE(*ended) << "ends only once the mode is set up";
    closeWarning();
    h.Frame();
    EXPECT_TRUE(*ended);
    EXPECT_EQ(countdown, std::vector<bool>{true});

    // The first flag is already true, so a new one is needed to see this command end.
    ended = Flag();
    h.Play("SetHauntedMode(false)", ended); // hunted defaults to false: black-screen mode
    h.Frame();
    EXPECT_TRUE(h.Story().isHuntedMode()) << "black-screen mode leaves the saved hunted flag";
    EXPECT_EQ(h.Lua().GetVariable("isBlackScreen"), plat::DynValue(false));
    EXPECT_TRUE(*ended);
    EXPECT_EQ(h.Lua().GetVariable("eyeOpen"), plat::DynValue(true));
    EXPECT_EQ(countdown, std::vector<bool>{true}) << "black-screen mode leaves the countdown";
}

TEST(SetHauntedModeCommand, EndingHuntedModeStopsTheCountdownAndClearsTheSavedFlag) {
    LuaFnHarness h;
    StandingPlayer player;
    std::vector<bool> countdown;
    h.Story().modeEvents.countdownShown.Subscribe([&](bool on) { countdown.push_back(on); });
    h.Play("SetHauntedMode(true, true)", Flag());
    h.Run(0.5);
    // Unlike SetHauntedMode(false), which leaves the hunted flag and the countdown alone, the
    // explicit second value ends hunted mode itself. That is why the countdown event reports false
    // here and the timer stops.
    h.Play("SetHauntedMode(false, true)", Flag());
    h.Run(0.5);
    EXPECT_EQ(countdown, (std::vector<bool>{true, false}));
    EXPECT_FALSE(h.Story().isHuntedMode());
    EXPECT_EQ(h.Lua().GetVariable("isBlackScreen"), plat::DynValue(false));
    EXPECT_FALSE(h.Story().HuntedModeTimer().IsCounting());
}

TEST(UpdateResponsesCommand, ReevaluatesTheMenuEveryPeriod) {
    LuaFnHarness h;
    ASSERT_TRUE(h.Runner().StartConversation("Amy", {.entryId = 1}));
    h.Run(0.3);
    // Gives 0 both without a conversation and without a menu, so the counts of 1 and 2 below also
    // prove that the menu is showing.
    auto replies = [&] {
        const plat::ConversationState* s = h.Runner().CurrentState();
        return s && s->hasResponseMenu ? s->pcResponses.size() : size_t(0);
    };
    ASSERT_EQ(replies(), 1u);

    h.Play("UpdateResponses(1)", Flag());
    h.Frame(); // started
    // Setting the variable does not refresh the menu by itself: the count stays at 1 until the
    // command's timer passes its period, and only then does the second reply appear.
    h.Lua().SetVariable("flag", true);
    h.Run(1.0); // the timer reaches 1.0: not more than the period yet
    EXPECT_EQ(replies(), 1u);
    h.Run(0.2);
    EXPECT_EQ(replies(), 2u);
}

TEST(LogCommand, LogsEveryFrameAndNeverEnds) {
    LuaFnHarness h;
    auto ended = Flag();
    h.Play("Log()", ended);
    h.Frame();
    // The capture starts after the command's first frame, so it holds just the 10 frames of 0.1 s
    // that follow.
    plat::LogCapture log;
    h.Run(1.0);
    size_t lines = 0;
    // Counts exact matches only, so other lines logged by the scene do not disturb the total.
    for (const plat::LogLine& l : log.Lines())
        lines += l.text == "keep logging";
    EXPECT_EQ(lines, 10u);
    EXPECT_FALSE(*ended);
}

TEST(PlayVideoCommand, PlaysAtOnceAndOnItsEndSetsTheBadEnd) {
    LuaFnHarness h;
    struct Played {
        std::string url;
        int background, orientation;
        bool cannotBeStopped;
    };
    std::vector<Played> played;
    StoryHooks::Done videoEnd;
    int badEndPages = 0;
    h.Story().hooks.playFullPageVideo = [&](const std::string& url, int bg, StoryHooks::Done end,
                                            bool cannotStop, int orientation) {
        // The fields are in another order than the hook's parameters. Background and orientation
        // are both int, so swapping them would still compile.
        played.push_back({url, bg, orientation, cannotStop});
        videoEnd = std::move(end);
    };
    h.Story().hooks.showBadEndPage = [&] { ++badEndPages; };

    auto ended = Flag();
    h.Play("PlayVideo(MC4517.mp4, true, true, false, 0, 1)", ended);
    h.Frame();
    ASSERT_EQ(played.size(), 1u);
    // Only the end is compared, because the part before the file name depends on where the videos
    // are kept.
    EXPECT_TRUE(played[0].url.ends_with("/MC4517.mp4")) << played[0].url;
    EXPECT_EQ(played[0].background, 1);
    EXPECT_EQ(played[0].orientation, 0);
    EXPECT_TRUE(played[0].cannotBeStopped);
    EXPECT_FALSE(*ended);

    // Plays the part of the video reaching its end. Until then the command stays active, although
    // the video was started on the first frame.
    videoEnd();
    h.Frame();
    EXPECT_TRUE(*ended);
    EXPECT_EQ(h.Lua().GetVariable("badend"), plat::DynValue(true));
    EXPECT_EQ(badEndPages, 1);
}

TEST(PlayVideoCommand, ASecondVideoDuringTheDelayIsDroppedAndNoFileWaits) {
    LuaFnHarness h;
    std::vector<std::string> played;
    h.Story().hooks.playFullPageVideo = [&](const std::string& url, int, StoryHooks::Done, bool,
                                            int) { played.push_back(url); };
    auto noFile = Flag();
    // Stays active without a file, yet does not count as a video under way: a.mp4, asked for next,
    // is still accepted.
    h.Play("PlayVideo()", noFile);
    h.Play("PlayVideo(a.mp4, false, false, true, 2)", Flag());
    h.Play("PlayVideo(b.mp4)", Flag());
    // Nothing has played after 1.5 s and one video has after 2.5 s, so the delay lies between the
    // two. b.mp4 arrives while a.mp4 is still waiting and is dropped, not queued.
    h.Run(1.5);
    EXPECT_TRUE(played.empty());
    h.Run(1.0);
    ASSERT_EQ(played.size(), 1u);
    EXPECT_TRUE(played[0].ends_with("/a.mp4"));
    EXPECT_FALSE(*noFile);
}

// The wait is 1.2 + 3 * r seconds, so r = 0.5 gives 2.7 s. At 0.25 s a frame that is 10.8 frames,
// and the command ends on the 11th.
TEST(RandomDelayCommand, WaitsBetweenOnePointTwoAndFourPointTwoSecondsOfRealTime) {
    struct Case {
        double r;
        double timeScale;
        int endFrame; // updates of 0.25 s real time until it ends
    } cases[] = {
        {0.0, 1, 5},  // 1.2 s: ends on the first frame past it, 1.25 s
        {1.0, 1, 17}, // 4.2 s: 4.25 s, within one frame of the bound
        {0.5, 1, 11}, // 2.7 s: 2.75 s
        {0.0, 0, 5},  // game time stands still; real time runs on
        {1.0, 0, 17},
    };
    for (const Case& c : cases) {
        RandomDelayCommand::SetRandomSource([r = c.r] { return r; });
        plat::Sequencer seq;
        RegisterGameSequencerCommands(seq);
        bool ended = false;
        seq.Play("RandomDelay()", "test", [&](const plat::SequenceEnd&) { ended = true; });
        int frame = 0;
        // The cap of 100 turns a command that never ends into a failed comparison below.
        while (!ended && frame < 100) {
            // The first value is game time and the second real time. A scale of 0 passes 0 and
            // 0.25, so a command counting game time would never end.
            seq.Update(0.25 * c.timeScale, 0.25);
            ++frame;
        }
        EXPECT_EQ(frame, c.endFrame) << "r " << c.r << " scale " << c.timeScale;
    }
    // The source is shared by all commands of this kind and would otherwise stay in force for
    // later tests.
    RandomDelayCommand::SetRandomSource({});
}

TEST(MessagerShowNPCInsertMsgBoxCommand, WithoutAChatBubbleItKeepsWaiting) {
    LuaFnHarness h;
    auto ended = Flag();
    h.Play("MessagerShowNPCInsertMsgBox(2)", ended);
    // With a bubble, two steps of 0.4 s would be over after 0.8 s, so 2 s is long enough to show
    // that the command is really waiting.
    h.Run(2);
    EXPECT_FALSE(*ended);
}

TEST(MessagerShowNPCInsertMsgBoxCommand, TypesInTheNewestBubbleForItsStepsThenEnds) {
    LuaFnHarness h;
    h.Store().LoadMessagerDialog(10); // the player opens Amy's chat
    h.Run(0.5);
    // Must stop the test when it fails, because back() on an empty list is undefined.
    ASSERT_FALSE(h.Ui().messager->Bubbles().empty());
    // A copy, since the command changes the bubble's text and has to put this line back at the
    // end.
    const std::string line = h.Ui().messager->Bubbles().back()->text;

    auto ended = Flag();
    h.Play("MessagerShowNPCInsertMsgBox(2)", ended); // two steps of 0.4 s
    // 0.5 s falls inside the second step. The next 0.5 s brings the total to 1.0 s, past the 0.8 s
    // that both steps take.
    h.Run(0.5);
    EXPECT_FALSE(*ended);
    EXPECT_NE(h.Ui().messager->Bubbles().back()->text, line) << "shows the typing text";
    h.Run(0.5);
    EXPECT_TRUE(*ended);
    EXPECT_EQ(h.Ui().messager->Bubbles().back()->text, line);
}
