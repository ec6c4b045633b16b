// What the app data's start-up reaches outside the foundation: the notifications package, the
// device permissions, the dialogue store's language, the location service, the AR camera and
// the message windows. The foundation sits below all of them, so the scene connects these.
// Each hook says what happens while it is empty, so that a start-up runs headless without them.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace ghostline {

// The device permissions the game asks for, in the order it asks.
enum class AppPermission {
    Camera,
    FineLocation,
    CoarseLocation,
    ReadExternalStorage,
    WriteExternalStorage
};

struct PermissionAnswer {
    AppPermission permission;
    bool granted = false;
};

struct NotificationChannel {
    std::string id;
    std::string name;
    std::string description;
};

struct AppStartHooks {
    using Done = std::function<void()>;
    using PermissionAnswers = std::function<void(const std::vector<PermissionAnswer>& answers)>;

    // Creates the notification channel. Empty: logged; the game runs without notifications.
    std::function<void(const NotificationChannel& channel)> createNotificationChannel;
    // Asks for the permissions at once and answers with what came back: one answer for each
    // permission that was answered (granted or not). Empty: every permission answered granted
    // at once (a desktop has nothing to grant).
    std::function<void(const std::vector<AppPermission>& asked, PermissionAnswers answer)>
        requestPermissions;
    // The dialogue store follows the current language. Empty: nothing follows.
    std::function<void()> useCurrentLanguage;
    // The location service: whether it is usable, and a start that reports an error text ("" on
    // success). Empty: never usable and never started (logged).
    std::function<bool()> locationUsable;
    std::function<void(std::function<void(const std::string& error)> done)> startLocation;
    // The GPS error window with the error text. Empty: logged.
    std::function<void(const std::string& error)> showLocationError;
    // Finds the AR camera in the loaded scenes and enables it; false when there is none.
    // Empty: there is none.
    std::function<bool()> enableARCamera;
    // A localized message window; onClose runs when the player has closed it. Empty: logged,
    // and it never closes.
    std::function<void(const std::string& titleKey, const std::string& messageKey, Done onClose)>
        showMessage;
    // Deletes every saved thing (the dialogue store's data deletion). Empty: logged.
    std::function<void()> deleteAllSavedData;
};

} // namespace ghostline
