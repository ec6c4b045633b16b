/*
 * Keeps scheduled notifications as one list in the save cache and hands due ones to the desktop
 * notifier. Changes to the list follow one path: read it with Pending, edit the copy, and write it
 * back with Store, which also syncs the save and refreshes nextDue. Update calls FireDue, and
 * nextDue lets that return early without reading the list. SendNow and CreateDefaultChannel are
 * static and use the notifier without touching the list.
 */
#include "foundation/GameNotificationMgr.h"

#include "foundation/AppDataManager.h"
#include "foundation/ESCacheMgr.h"
#include "foundation/TimeManager.h"
#include "platform/core/Log.h"
#include "platform/notify/DesktopNotifier.h"

#include <algorithm>

namespace ghostline {

namespace {

std::optional<plat::DateTime> EarliestOf(const std::vector<ScheduledNotification>& list) {
    std::optional<plat::DateTime> earliest;
    for (const ScheduledNotification& n : list)
        if (!earliest || n.fireTime < *earliest)
            earliest = n.fireTime;
    return earliest;
}

} // namespace

plat::SaveRecord ScheduledNotification::ToSaveRecord() const {
    return plat::SaveRecord{{{"title", title},
                             {"body", body},
                             {"group", group},
                             {"fireTime", fireTime.ToIsoString()},
                             {"reschedule", reschedule}}};
}

std::optional<ScheduledNotification>
ScheduledNotification::FromSaveRecord(const plat::SaveRecord& record) {
    // The pointers lead into record, and a field of another type gives null just like a missing
    // one.
    auto text = [&](const char* name) -> const std::string* {
        const plat::SaveField* f = record.Find(name);
        return f ? std::get_if<std::string>(f) : nullptr;
    };
    const std::string *title = text("title"), *body = text("body"), *group = text("group"),
                      *time = text("fireTime");
    const plat::SaveField* again = record.Find("reschedule");
    // One bad field rejects the whole entry; the cache's list loading leaves it out, and the next
    // Store writes the list without it.
    if (!title || !body || !group || !time || !again || !std::holds_alternative<bool>(*again))
        return std::nullopt;
    std::optional<plat::DateTime> at = plat::DateTime::Parse(*time);
    if (!at)
        return std::nullopt;
    return ScheduledNotification{*title, *body, *group, *at, std::get<bool>(*again)};
}

bool GameNotificationMgr::CreateDefaultChannel() {
    return plat::DesktopNotifier::Shared().CreateChannel({AppDataManager::channelID,
                                                          AppDataManager::channelName,
                                                          AppDataManager::channelDescription});
}

std::optional<ScheduledNotification> GameNotificationMgr::CreateNotification() const {
    ScheduledNotification n;
    // Title, body and fireTime are left to the caller; reschedule stays true, so a plain
    // ClearPending keeps the entry unless the caller turns it off.
    n.group = AppDataManager::channelID;
    return n;
}

bool GameNotificationMgr::SendNow(const std::string& title, const std::string& body) {
    plat::DesktopNotifier& notifier = plat::DesktopNotifier::Shared();
    // A notification before the app data's start-up still has its channel.
    const auto& channels = notifier.Channels();
    if (std::none_of(channels.begin(), channels.end(), [](const plat::NotificationChannel& c) {
            return c.id == AppDataManager::channelID;
        }))
        CreateDefaultChannel();
    return notifier.Notify(AppDataManager::channelID, title, body) != 0;
}

std::vector<ScheduledNotification> GameNotificationMgr::Pending() const {
    ESCacheMgr& cache = ESCacheMgr::Instance();
    if (!cache.KeyExists(ScheduledNotificationsKey))
        return {};
    return cache.Load<std::vector<ScheduledNotification>>(ScheduledNotificationsKey, {});
}

void GameNotificationMgr::Store(const std::vector<ScheduledNotification>& list) {
    ESCacheMgr& cache = ESCacheMgr::Instance();
    // An empty list is saved as no key at all, which Pending reads back as an empty list.
    if (list.empty())
        cache.DeleteKey(ScheduledNotificationsKey);
    else
        cache.Save(ScheduledNotificationsKey, list);
    // A scheduled reminder must survive the game being closed in any way.
    cache.SyncToStorage();
    nextDue = EarliestOf(list);
    nextDueKnown = true;
}

void GameNotificationMgr::Schedule(const ScheduledNotification& notification) {
    std::vector<ScheduledNotification> list = Pending();
    list.push_back(notification);
    Store(list);
}

void GameNotificationMgr::ClearPending(bool all) {
    std::vector<ScheduledNotification> list = Pending();
    std::erase_if(list, [all](const ScheduledNotification& n) { return all || !n.reschedule; });
    Store(list);
}

int GameNotificationMgr::FireDue() {
    const plat::DateTime now = TimeManager::CurrentTime();
    // Unless Store has already set it, nextDue is worked out from the save on the first call.
    if (!nextDueKnown) {
        nextDue = EarliestOf(Pending());
        nextDueKnown = true;
    }
    if (!nextDue || *nextDue > now)
        return 0;
    // With times 9:00, 10:00 and 12:00 and now at 10:00, nextDue is 9:00 and lets the call
    // through; 9:00 and 10:00 move to due, as an equal time counts, and Store leaves 12:00 as the
    // next one.
    std::vector<ScheduledNotification> list = Pending();
    std::vector<ScheduledNotification> due;
    std::erase_if(list, [&](const ScheduledNotification& n) {
        if (n.fireTime > now)
            return false;
        due.push_back(n);
        return true;
    });
    if (due.empty()) { // the list changed under us (a reset): start from what it holds
        nextDue = EarliestOf(list);
        return 0;
    }
    // Taken off the list before they are shown, so that a failure cannot show one twice.
    Store(list);
    // Several may be due at once after a long break; equal times keep their list order.
    std::stable_sort(due.begin(), due.end(),
                     [](const auto& a, const auto& b) { return a.fireTime < b.fireTime; });
    for (const ScheduledNotification& n : due)
        if (!SendNow(n.title, n.body))
            plat::Log::Info("notifications: \"" + n.title + "\" was due and could not be shown");
    // Counts what left the list, including entries that SendNow could not show.
    return int(due.size());
}

void GameNotificationMgr::Update() {
    FireDue();
}

} // namespace ghostline
