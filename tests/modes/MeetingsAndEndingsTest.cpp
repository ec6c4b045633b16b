// Picked dates, the hospital meeting and the endings, reached by name as a conversation's
// SendToManager reaches them; the pickers answer through the native-services seam.
#include "ModesHarness.h"

#include "foundation/AppDataManager.h"
#include "foundation/ESCacheMgr.h"
#include "foundation/GameNotificationMgr.h"
#include "platform/ui/UIAnimation.h"
#include "services/NativeServices.h"
#include "story/FunctionsManager.h"
#include "story/StoryOperations.h"

#include <gtest/gtest.h>

using namespace ghostline;
using namespace ghostline::testing;

namespace {

// The picker answers with `answer` (success, date-time) and records what it was asked.
struct ScopedPicker {
    // One entry per call of the picker: true when a time is asked for as well, false for a date
    // alone.
    std::vector<bool> withTime;
    // The answer is given inside the pickDate call, so a test needs no frames to wait for it. The
    // stored function keeps a pointer to this object, which must stay in place while the hook is
    // set.
    ScopedPicker(bool success, plat::DateTime picked) {
        NativeServices::Shared().pickDate = [=, this](bool time, const plat::DateTime&,
                                                      NativeServices::DateAnswer answer) {
            withTime.push_back(time);
            answer(success, picked);
        };
    }
    // The services object is shared, so a function left there would let a later test call into a
    // destroyed picker.
    ~ScopedPicker() { NativeServices::Shared().pickDate = nullptr; }
};

const plat::DateTime kNow = ModesHarness::kStart; // 2026-12-24 10:00

// Gives a marker for a value that is not a string, so a wrong type fails the comparison readably
// and is not taken for an empty text.
std::string Text(const plat::DynValue& v) {
    const std::string* s = std::get_if<std::string>(&v);
    return s ? *s : "<not a text>";
}

} // namespace

TEST(PickDateTime, APickedTimeGoesIntoTheVariableAndItsDetailKey) {
    ModesHarness h;
    const plat::DateTime tomorrow = plat::DateTime::FromFields(2026, 12, 25, 15, 30);
    ScopedPicker picker(true, tomorrow);
    ASSERT_TRUE(h.Story().SendToManager(StoryOperations::PickDateTime, {"MeetAtLibraryTime"}));
    EXPECT_EQ(picker.withTime, std::vector<bool>{true});
    // The text puts the 24-hour clock in front of the AM/PM mark, 15:30 PM and not 03:30 PM, and
    // has no year.
    EXPECT_EQ(Text(h.Variable("MeetAtLibraryTime")), "12/25 15:30 PM");
    // The full date is kept under the variable's name with _detail added, as the text alone lacks
    // the year.
    EXPECT_EQ(
        ESCacheMgr::Instance().Load<plat::DateTime>("MeetAtLibraryTime_detail", plat::DateTime()),
        tomorrow);
    EXPECT_EQ(h.sequencerMessages, std::vector<std::string>{"TimePicked"});
    EXPECT_TRUE(h.messages.empty());
}

TEST(PickDateTime, APastTimeOrACancelEmptiesTheVariableAndStillSendsTimePicked) {
    struct Case {
        const char* what;
        bool success;
        plat::DateTime picked;
        bool pastMessage;
    };
    // A past time counts whatever the success flag says: the second case is cancelled, yet shows
    // the message. The third holds exactly the current time, which is not past, so it shows none.
    const Case cases[] = {
        {"a minute ago", true, kNow.AddSeconds(-60), true},
        {"a past time even when cancelled", false, kNow.AddSeconds(-60), true},
        {"cancelled", false, kNow, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ModesHarness h;
        // Filled beforehand, so that an empty result means the variable was cleared and not that
        // it was never set.
        h.SetVariable("MeetTime", std::string("before"));
        ScopedPicker picker(c.success, c.picked);
        h.Story().SendToManager(StoryOperations::PickDateTime, {"MeetTime"});
        EXPECT_EQ(Text(h.Variable("MeetTime")), "");
        EXPECT_FALSE(ESCacheMgr::Instance().KeyExists("MeetTime_detail"));
        EXPECT_EQ(h.messages, c.pastMessage ? std::vector<std::string>{"PickPastTimeErrorMsg"}
                                            : std::vector<std::string>{});
        EXPECT_EQ(h.sequencerMessages, std::vector<std::string>{"TimePicked"});
        EXPECT_FALSE(plat::ui::UIAnimation::ButtonsLocked()) << "the lock is released";
    }
}

TEST(HospitalMeeting, ThePickedDayWithTheTimeOfDay) {
    struct Case {
        const char* what;
        bool success;
        plat::DateTime day;
        const char* timeOfDay;
        const char* variable;
        std::optional<plat::DateTime> saved;
        bool pastMessage;
    };
    // The time of day is joined to the picked day: 12/25 with 03:00 PM gives hour 15, while 12:00
    // PM stays hour 12. With the clock at 10:00 on 12/24, 09:00 AM that day is past and brings the
    // message. The text "3 PM" cannot be read, which empties the variable without a message.
    const Case cases[] = {
        {"tomorrow afternoon", true, plat::DateTime::FromFields(2026, 12, 25), "03:00 PM",
         "2026/12/25 03:00 PM", plat::DateTime::FromFields(2026, 12, 25, 15), false},
        {"noon is 12 PM", true, plat::DateTime::FromFields(2026, 12, 25), "12:00 PM",
         "2026/12/25 12:00 PM", plat::DateTime::FromFields(2026, 12, 25, 12), false},
        {"earlier today", true, plat::DateTime::FromFields(2026, 12, 24), "09:00 AM", "",
         std::nullopt, true},
        {"cancelled", false, plat::DateTime::FromFields(2026, 12, 25), "03:00 PM", "", std::nullopt,
         false},
        {"not hh:mm tt", true, plat::DateTime::FromFields(2026, 12, 25), "3 PM", "", std::nullopt,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ModesHarness h;
        ScopedPicker picker(c.success, c.day);
        h.Story().SendToManager(StoryOperations::PickDateToMeetAtHospital, {c.timeOfDay});
        EXPECT_EQ(picker.withTime, std::vector<bool>{false}) << "the date picker";
        EXPECT_EQ(Text(h.Variable("MeetAtHospitalTime")), c.variable);
        ESCacheMgr& cache = ESCacheMgr::Instance();
        if (c.saved)
            EXPECT_EQ(cache.Load<plat::DateTime>("MeetAtHospitalTime_detail", {}), *c.saved);
        else
            EXPECT_FALSE(cache.KeyExists("MeetAtHospitalTime_detail"));
        EXPECT_EQ(h.messages.size(), c.pastMessage ? 1u : 0u);
        EXPECT_EQ(h.sequencerMessages, std::vector<std::string>{"TimePicked"});
    }
}

TEST(HospitalMeeting, TomorrowAtNineInTheMorning) {
    ModesHarness h;
    h.Clock().Advance(13 * 3600); // 23:00, so that tomorrow is another month day too
    // No picker is asked. From 23:00 the result is just ten hours away, so tomorrow means the next
    // calendar day and not a span of 24 hours.
    h.Story().SendToManager(StoryOperations::SetMeetAtHospitalTimeTomorrow, {"09:00 AM"});
    EXPECT_EQ(Text(h.Variable("MeetAtHospitalTime")), "2026/12/25 09:00 AM");
    EXPECT_EQ(ESCacheMgr::Instance().Load<plat::DateTime>("MeetAtHospitalTime_detail", {}),
              plat::DateTime::FromFields(2026, 12, 25, 9));
    EXPECT_EQ(h.sequencerMessages, std::vector<std::string>{"TimePicked"});
}

TEST(HospitalMeeting, OnlyTheUsFormOfTheTimeIsRead) {
    // Each text breaks one rule: a one-digit hour, an hour above 12, an hour of 00, a minute of
    // 60, a day February lacks, an unknown AM/PM mark, dashes for slashes, and a space at the end.
    const char* refused[] = {"2026/12/25 3:00 PM",  "2026/12/25 13:00 PM", "2026/12/25 00:30 AM",
                             "2026/12/25 03:60 PM", "2026/02/30 03:00 PM", "2026/12/25 03:00 XM",
                             "2026-12-25 03:00 PM", "2026/12/25 03:00 PM "};
    for (const char* text : refused)
        EXPECT_FALSE(FunctionsManager::ParseUsDateTime(text)) << text;
    // 12 AM is hour 0, so 12:05 am reads as 00:05, and the mark may be in small letters.
    EXPECT_EQ(FunctionsManager::ParseUsDateTime("2026/12/25 12:05 am"),
              plat::DateTime::FromFields(2026, 12, 25, 0, 5));
}

TEST(ScheduleMeetAtLoc, KeepsAReminderAtTheStoredTime) {
    ModesHarness h;
    const plat::DateTime at = plat::DateTime::FromFields(2026, 12, 25, 15);
    ESCacheMgr::Instance().Save("MeetAtLibraryTime_detail", at);
    h.Story().SendToManager(StoryOperations::ScheduleMeetAtLoc, {"MeetAtLibraryTime_detail"});
    std::vector<ScheduledNotification> pending = GameNotificationMgr::Instance().Pending();
    ASSERT_EQ(pending.size(), 1u);
    EXPECT_EQ(pending[0].fireTime, at);
    EXPECT_EQ(pending[0].group, AppDataManager::channelID);
    EXPECT_FALSE(pending[0].title.empty());
    // A key without a date schedules nothing.
    h.Story().SendToManager(StoryOperations::ScheduleMeetAtLoc, {"NoSuchTime_detail"});
    // Still the reminder from before: the missing key neither adds one nor removes the first.
    EXPECT_EQ(GameNotificationMgr::Instance().Pending().size(), 1u);
}

TEST(Endings, TheBadEndResetsTheGameOnceItsMessageIsClosed) {
    ModesHarness h;
    ESCacheMgr& cache = ESCacheMgr::Instance();
    cache.Save(AppDataManager::PlayerNameKey, std::string("Kai"));
    cache.Save("MeetAtHospitalTime_detail", plat::DateTime::FromFields(2026, 12, 25, 15));
    // 1 selects the bad end; the next test covers 0 and 2, which lead to the credits message.
    h.SetVariable("ending", 1.0);
    // Makes the harness keep the close callback in openWindows, so the state can be checked while
    // the message is still open.
    h.closeWindows = false;
    h.Story().SendToManager(StoryOperations::ShowEndingPopup);
    EXPECT_EQ(h.messages, std::vector<std::string>{"BadEndDialogMsg"});
    EXPECT_EQ(cache.Load<std::string>(AppDataManager::PlayerNameKey, ""), "Kai")
        << "nothing is reset while the message shows";
    ASSERT_EQ(h.openWindows.size(), 1u);
    h.openWindows[0]();
    h.Run(1);
    // The fallback "?" tells a name stored as empty from a key that is gone. The reset leaves the
    // name as an empty text but removes the meeting date altogether.
    EXPECT_EQ(cache.Load<std::string>(AppDataManager::PlayerNameKey, "?"), "");
    EXPECT_FALSE(cache.KeyExists("MeetAtHospitalTime_detail"));
}

TEST(Endings, AnyOtherEndingShowsTheCreditsMessage) {
    for (double ending : {0.0, 2.0}) {
        ModesHarness h;
        h.SetVariable("ending", ending);
        h.Story().SendToManager(StoryOperations::ShowEndingPopup);
        EXPECT_EQ(h.messages, std::vector<std::string>{"AfterCreditMsg"});
        EXPECT_EQ(h.Variable("hasPlayedCredit"), plat::DynValue(true));
        EXPECT_EQ(h.Variable("HPMsgEncoded"), plat::DynValue(false));
    }
}

TEST(Endings, TheResetQuestionResetsOnlyOnYes) {
    // Button 0 is yes and button 1 is no.
    for (int button : {1, 0}) {
        ModesHarness h;
        ESCacheMgr::Instance().Save(AppDataManager::PlayerNameKey, std::string("Kai"));
        std::vector<std::string> asked;
        h.Story().hooks.showYesNo = [&](const std::string& key, std::function<void(int)> answer) {
            asked.push_back(key);
            answer(button);
        };
        h.Story().SendToManager(StoryOperations::ShowResetDialog);
        // Time runs after a no as well, so a reset that came some frames late would still be seen.
        h.Run(1);
        EXPECT_EQ(asked, std::vector<std::string>{"BadEndDialogMsg"});
        EXPECT_EQ(ESCacheMgr::Instance().Load<std::string>(AppDataManager::PlayerNameKey, "?"),
                  button == 0 ? "" : "Kai");
    }
}

TEST(Endings, SetBadEndMarksTheVariable) {
    ModesHarness h;
    h.Story().SendToManager(StoryOperations::SetBadEnd);
    // The fixture does not declare this variable, so it is the operation that has to create it.
    EXPECT_EQ(h.Variable("badend"), plat::DynValue(true));
}
