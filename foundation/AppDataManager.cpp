/*
 * Runs the app's start-up and holds a few app-wide actions, reaching other parts through optional
 * hooks. StartInit launches Init, which sets the language and the notification channel and asks
 * for permissions; location and AR follow only from the permission callback, which may come after
 * Init has ended. Callbacks look the instance up again instead of capturing it, so a late answer
 * finds nothing to do once the object is gone.
 */
#include "foundation/AppDataManager.h"

#include "foundation/ESCacheMgr.h"
#include "platform/core/Log.h"
#include "platform/localization/Localization.h"

namespace ghostline {

namespace {

constexpr const char* kVersion = "1.0.0";

} // namespace

std::string AppDataManager::AppVer() {
    return kVersion;
}

bool AppDataManager::HasPlayerRegistered() {
    return ESCacheMgr::Instance().KeyExists(PlayerNameKey);
}

plat::Routine AppDataManager::Init() {
    if (isDestroyed || isInited)
        co_return;
    // Set before the work, so a second Init returns at once.
    isInited = true;
    UseTraditionalChinese();
    if (hooks.createNotificationChannel)
        hooks.createNotificationChannel({channelID, channelName, channelDescription});
    else
        plat::Log::Info("app data: no notifications package; no channel is made");
    RequestPermissions([] {
        if (AppDataManager* self = GetInstanceDirectly()) {
            self->EnableLocService();
            self->EnableAR();
        }
    });
}

void AppDataManager::StartInit() {
    if (isInited || initHandle)
        return;
    initHandle = StartRoutine(Init());
}

void AppDataManager::UseTraditionalChinese() {
    // The language is switched before the hook runs, so the hook already finds the new one in
    // force.
    plat::Localization::Shared().SetCurrentLanguage(TraditionalChinese);
    if (hooks.useCurrentLanguage)
        hooks.useCurrentLanguage();
    ESCacheMgr::Instance().Save(PlayerLanguageKey, std::string(TraditionalChinese));
}

// Only the number of answers is compared: four answers to five questions show the message, and
// closing it asks for all five again with the same callback.
void AppDataManager::RequestPermissions(std::function<void()> cb) {
    const std::vector<AppPermission> asked(RequiredPermissions.begin(), RequiredPermissions.end());
    auto answered = [cb](const std::vector<PermissionAnswer>& answers) {
        if (answers.size() >= RequiredPermissions.size()) {
            if (cb)
                cb();
            return;
        }
        AppDataManager* self = GetInstanceDirectly();
        if (!self)
            return;
        if (!self->hooks.showMessage) {
            plat::Log::Error("app data: permissions are missing and no message window can say so");
            return;
        }
        self->hooks.showMessage("GeneralErrorTitle", "PermissionNotEnough", [cb] {
            if (AppDataManager* again = GetInstanceDirectly())
                again->RequestPermissions(cb);
        });
    };
    // Without a permission service, all five are reported as granted, so the callback runs before
    // this call returns.
    if (!hooks.requestPermissions) {
        std::vector<PermissionAnswer> all;
        for (AppPermission p : asked)
            all.push_back({p, true});
        answered(all);
        return;
    }
    hooks.requestPermissions(asked, std::move(answered));
}

void AppDataManager::EnableLocService() {
    if (hooks.locationUsable && hooks.locationUsable())
        return;
    if (!hooks.startLocation) {
        plat::Log::Info("app data: no location service to start");
        return;
    }
    // An empty error text means the service started.
    hooks.startLocation([](const std::string& error) {
        if (error.empty())
            return;
        AppDataManager* self = GetInstanceDirectly();
        if (self && self->hooks.showLocationError)
            self->hooks.showLocationError(error);
        else
            plat::Log::Warning("app data: the location service did not start: " + error);
    });
}

void AppDataManager::EnableAR() {
    if (hooks.enableARCamera)
        arCamFound = hooks.enableARCamera();
}

void AppDataManager::ClearAppData() {
    if (hooks.deleteAllSavedData)
        hooks.deleteAllSavedData();
    else
        plat::Log::Warning("app data: nothing is connected to delete the saved data");
}

void AppDataManager::UpdateAppVer() {
    ESCacheMgr::Instance().Save(AppVerKey, AppVer());
}

} // namespace ghostline
