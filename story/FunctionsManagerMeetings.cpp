// Meetings and dates: the library meeting minutes from now, the picked dates (saved under the
// variable's name + "_detail"), the hospital meeting, and the reminders of a meeting.
#include "foundation/ESCacheMgr.h"
#include "foundation/GameNotificationMgr.h"
#include "foundation/TimeManager.h"
#include "platform/core/Log.h"
#include "platform/localization/Localization.h"
#include "platform/ui/UIAnimation.h"
#include "services/NativeServices.h"
#include "story/FunctionsManager.h"

#include <cctype>
#include <charconv>
#include <cstdio>

namespace ghostline {

namespace {

// A picker holds the button lock from its opening to its answer.
struct ButtonLock {
    // Each Take needs one Release on every path through the picker's answer, including the one
    // where the manager is gone.
    static void Take() { plat::ui::UIAnimation::LockButtons(); }
    static void Release() { plat::ui::UIAnimation::UnlockButtons(); }
};

// Reads exactly count digits starting at the given position. A range past the end of the text, a
// sign or a space gives no value, so a result is never negative.
std::optional<int> Digits(std::string_view text, size_t at, size_t count) {
    if (at + count > text.size())
        return std::nullopt;
    int value = 0;
    for (size_t i = at; i < at + count; ++i) {
        // The cast matters: std::isdigit is undefined for a negative char, which a non-ASCII byte
        // can be.
        if (!std::isdigit(static_cast<unsigned char>(text[i])))
            return std::nullopt;
        value = value * 10 + (text[i] - '0');
    }
    return value;
}

// The trailing space is part of the result, so a time of day can be appended directly: "2026/03/05
// " + "03:00 PM" is the 19-character form ParseUsDateTime expects.
std::string DateText(const plat::DateTime& day) {
    char text[16];
    std::snprintf(text, sizeof text, "%04d/%02d/%02d ", day.Year(), day.Month(), day.Day());
    return text;
}

} // namespace

void FunctionsManager::SetMeetAtLibraryTimeIn(const std::string& minutesText) {
    double minutes = 0;
    auto [end, ec] =
        std::from_chars(minutesText.data(), minutesText.data() + minutesText.size(), minutes);
    // The whole text must be a number: "30 min" stops before the end and is refused, and an empty
    // text fails in from_chars. Fractions are accepted, so "1.5" means 90 seconds.
    if (ec != std::errc() || end != minutesText.data() + minutesText.size() || minutes < 0) {
        plat::Log::Error("SetMeetAtLibraryTimeIn: \"" + minutesText + "\" is no number of minutes");
        return;
    }
    plat::DateTime at = TimeManager::CurrentTime().AddSeconds(minutes * 60);
    // The variable below holds only the clock time, so the day survives only in this saved value:
    // 20 minutes from 23:50 shows as "00:10" but is stored with the next day's date.
    ESCacheMgr::Instance().Save(MeetAtLibraryTimeDetailKey, at);
    char text[8];
    std::snprintf(text, sizeof text, "%02d:%02d", at.Hour(), at.Minute());
    SetVariable(MeetAtLibraryTimeVariable, std::string(text));
}

std::optional<plat::DateTime> FunctionsManager::ParseUsDateTime(std::string_view text) {
    // yyyy/MM/dd hh:mm tt
    if (text.size() != 19 || text[4] != '/' || text[7] != '/' || text[10] != ' ' ||
        text[13] != ':' || text[16] != ' ')
        return std::nullopt;
    // The offsets rely on the separators and length checked above. In "2026/03/05 03:00 PM" the
    // year starts at 0, the month at 5, the day at 8, the hour at 11, the minute at 14 and the day
    // period at 17.
    auto year = Digits(text, 0, 4), month = Digits(text, 5, 2), day = Digits(text, 8, 2),
         hour = Digits(text, 11, 2), minute = Digits(text, 14, 2);
    if (!year || !month || !day || !hour || !minute)
        return std::nullopt;
    auto upper = [&](size_t i) { return char(std::toupper(static_cast<unsigned char>(text[i]))); };
    // Compared in upper case, so "pm" is read like "PM".
    const char period = upper(17);
    if ((period != 'A' && period != 'P') || upper(18) != 'M')
        return std::nullopt;
    // The day has no upper limit here, because that depends on the month; the comparison after
    // FromFields catches it.
    if (*month < 1 || *month > 12 || *day < 1 || *hour < 1 || *hour > 12 || *minute > 59)
        return std::nullopt;
    // The remainder turns the 12 of a 12-hour clock into 0 before the afternoon's 12 is added: 12
    // AM gives 0, 12 PM gives 12 and 03 PM gives 15.
    plat::DateTime at = plat::DateTime::FromFields(*year, *month, *day,
                                                   *hour % 12 + (period == 'P' ? 12 : 0), *minute);
    if (at.Day() != *day) // 2026/02/30 would roll into March
        return std::nullopt;
    return at;
}

// For display only: it has no year and a 24-hour clock, so ParseUsDateTime cannot read it back.
// PickDateTime saves the full date-time separately for that reason.
std::string FunctionsManager::FormatPickedTime(const plat::DateTime& time) {
    char text[32];
    std::snprintf(text, sizeof text, "%02d/%02d %02d:%02d %s", time.Month(), time.Day(),
                  time.Hour(), time.Minute(), time.Hour() < 12 ? "AM" : "PM");
    return text;
}

void FunctionsManager::PickDateTime(const std::string& variableName) {
    ButtonLock::Take();
    const plat::DateTime now = TimeManager::CurrentTime();
    NativeServices::Shared().PickDate(
        true, now, [variableName](bool success, const plat::DateTime& picked) {
            // Looked up when the answer arrives, since the manager may have been destroyed while
            // the picker was open.
            FunctionsManager* self = GetInstanceDirectly();
            if (!self) {
                ButtonLock::Release();
                return;
            }
            // A past time is refused whatever the picker says.
            if (picked.SecondsSince(TimeManager::CurrentTime()) < 0) {
                self->ShowMessage(PickPastTimeErrorMsg, GeneralErrorTitle, {});
                self->SetVariable(variableName, std::string());
            } else if (success) {
                self->SetVariable(variableName, FormatPickedTime(picked));
                ESCacheMgr::Instance().Save(variableName + DetailSuffix, picked);
            } else {
                // A cancel empties the variable only; a date-time saved by an earlier pick stays
                // under its detail key.
                self->SetVariable(variableName, std::string());
            }
            // Sent after the variable is set, so that a conversation woken by the message reads
            // the new value.
            self->SendSequencerMessage(TimePickedMsg);
            ButtonLock::Release();
        });
}

void FunctionsManager::PickDateToMeetAtHospital(const std::string& timeOfDay) {
    ButtonLock::Take();
    NativeServices::Shared().PickDate(
        false, TimeManager::CurrentTime(), [timeOfDay](bool success, const plat::DateTime& day) {
            FunctionsManager* self = GetInstanceDirectly();
            if (!self) {
                ButtonLock::Release();
                return;
            }
            // Only a readable time that is not past returns from inside this block. A cancel, a
            // malformed timeOfDay and a past time all fall through to the shared ending, which
            // empties the variable.
            if (success) {
                std::string text = DateText(day) + timeOfDay;
                std::optional<plat::DateTime> at = ParseUsDateTime(text);
                if (!at) {
                    plat::Log::Error("PickDateToMeetAtHospital: \"" + timeOfDay +
                                     "\" is no time of day of the form hh:mm tt");
                } else if (at->SecondsSince(TimeManager::CurrentTime()) < 0) {
                    // Possible even for today's date: picking today at 16:00 with "03:00 PM" gives
                    // a time an hour ago.
                    self->ShowMessage(PickPastTimeErrorMsg, GeneralErrorTitle, {});
                } else {
                    self->SetVariable(MeetAtHospitalTimeVariable, text);
                    ESCacheMgr::Instance().Save(MeetAtHospitalTimeDetailKey, *at);
                    self->SendSequencerMessage(TimePickedMsg);
                    ButtonLock::Release();
                    return;
                }
            }
            self->SetVariable(MeetAtHospitalTimeVariable, std::string());
            self->SendSequencerMessage(TimePickedMsg);
            ButtonLock::Release();
        });
}

void FunctionsManager::SetMeetAtHospitalTimeTomorrow(const std::string& timeOfDay) {
    // Only the date of this moment is used; its clock time is replaced by timeOfDay. The result
    // lies on the next day, so there is no test for a past time as in the picker.
    std::string text = DateText(TimeManager::CurrentTime().AddSeconds(24 * 3600)) + timeOfDay;
    std::optional<plat::DateTime> at = ParseUsDateTime(text);
    if (at) {
        SetVariable(MeetAtHospitalTimeVariable, text);
        ESCacheMgr::Instance().Save(MeetAtHospitalTimeDetailKey, *at);
    } else {
        // Nothing sensible to store; the conversation still goes on.
        plat::Log::Error("SetMeetAtHospitalTimeTomorrow: \"" + timeOfDay +
                         "\" is no time of day of the form hh:mm tt");
        SetVariable(MeetAtHospitalTimeVariable, std::string());
    }
    SendSequencerMessage(TimePickedMsg);
}

void FunctionsManager::ScheduleMeetAtLoc(const std::string& key) {
    ESCacheMgr& cache = ESCacheMgr::Instance();
    // Without this test a missing key would schedule a reminder at the default DateTime that Load
    // falls back to.
    if (!cache.KeyExists(key)) {
        plat::Log::Error("ScheduleMeetAtLoc: no date-time saved under " + key);
        return;
    }
    plat::DateTime at = cache.Load<plat::DateTime>(key, plat::DateTime());
    const plat::Localization& loc = plat::Localization::Shared();
    // The key is used whole, suffix included: "MeetAtHospitalTime_detail" looks up the text
    // "ZAVForum/MeetAtHospitalTime_detail_msg".
    SendNotification(loc.Translate(NotificationTitleTerm),
                     loc.Translate("ZAVForum/" + key + "_msg"), at);
}

void FunctionsManager::SendNotification(const std::string& title, const std::string& body,
                                        const plat::DateTime& deliveryTime) {
    GameNotificationMgr& mgr = GameNotificationMgr::Instance();
    // The manager may give no notification; the reminder is then dropped without a message to the
    // caller.
    std::optional<ScheduledNotification> n = mgr.CreateNotification();
    if (!n)
        return;
    n->title = title;
    n->body = body;
    n->group = AppDataManager::channelID;
    n->fireTime = deliveryTime;
    n->reschedule = true;
    mgr.Schedule(*n);
}

} // namespace ghostline
