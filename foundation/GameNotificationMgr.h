// The game's local notifications: the one channel, notifications shown now, and notifications
// scheduled for a time. Scheduled ones are kept in the save cache (they outlive the process)
// and shown when the game clock reaches their time while the game runs; those whose time
// passed while the game was closed are shown once at the next start (a missed meeting
// reminder is still news). A shown notification leaves the list, so it is never shown twice.
//
// Without a notification service on the desktop nothing is shown (logged once) and the game
// goes on; a due notification still leaves the list.
#pragma once

#include "foundation/SceneSingleton.h"
#include "platform/save/SaveValue.h"
#include "platform/time/DateTime.h"

#include <optional>
#include <string>
#include <vector>

namespace ghostline {

struct ScheduledNotification {
    std::string title;
    std::string body;
    std::string group;       // the channel id
    plat::DateTime fireTime; // local time, on the game clock
    bool reschedule = true;  // kept across a clear of the pending list

    plat::SaveRecord ToSaveRecord() const;
    static std::optional<ScheduledNotification> FromSaveRecord(const plat::SaveRecord& record);
    bool operator==(const ScheduledNotification&) const = default;
};

class GameNotificationMgr : public SceneSingleton<GameNotificationMgr> {
public:
    static constexpr const char* ScheduledNotificationsKey = "scheduledNotifications";

    // Registers the game's channel ("MobileNotification") with the desktop's notification
    // service; false (logged once) when there is none. The app data's start-up calls this.
    static bool CreateDefaultChannel();

    // A notification to fill in and Schedule; none when the manager cannot take one (never
    // on the desktop, kept for the callers' checks).
    std::optional<ScheduledNotification> CreateNotification() const;
    // Keeps the notification in the save until its time; a time already passed shows it at
    // the next frame.
    void Schedule(const ScheduledNotification& notification);
    // Shows a notification of the game's channel now; false when it could not be shown.
    static bool SendNow(const std::string& title, const std::string& body);

    std::vector<ScheduledNotification> Pending() const;
    // Drops the pending notifications, keeping those marked to be rescheduled unless `all`.
    void ClearPending(bool all = false);
    // Shows every pending notification whose time has come, in time order; the number shown.
    int FireDue();

protected:
    void Update() override;

private:
    void Store(const std::vector<ScheduledNotification>& list);
    // The earliest time of the pending list, so that a frame with nothing due reads no save.
    std::optional<plat::DateTime> nextDue;
    bool nextDueKnown = false;
};

} // namespace ghostline
