/*
 * Fills in hooks that the app data and the page sequence call, so that neither needs to know the
 * dialogue store or the services. Connecting runs none of the work itself; it happens when a hook
 * or the "ShowPage" operation is called.
 */
#include "narrative/FirstRunSetup.h"

#include "foundation/AppDataManager.h"
#include "foundation/GameNotificationMgr.h"
#include "narrative/DialogDataManager.h"
#include "services/LocationServiceMgr.h"
#include "services/ServiceMessages.h"
#include "story/FunctionsManager.h"
#include "story/StoryOperations.h"

namespace ghostline {

void ConnectAppStart(AppDataManager& app) {
    app.hooks.useCurrentLanguage = [] {
        // Looked up at call time: when no store exists, the call does nothing.
        if (DialogDataManager* store = DialogDataManager::GetInstanceDirectly())
            store->UseCurrentLanguage();
    };
    app.hooks.locationUsable = [] { return LocationServiceMgr::Instance().isServiceUsable(); };
    app.hooks.startLocation = [](std::function<void(const std::string&)> done) {
        // `done` is captured by copy so that it stays valid if the service answers after this hook
        // has returned. It takes a plain string, so the absence of an error is passed on as an
        // empty one.
        LocationServiceMgr::Instance().EnableService(
            [done](const std::optional<std::string>& error) {
                if (done)
                    done(error.value_or(""));
            });
    };
    app.hooks.showLocationError = [](const std::string& error) {
        ServiceMessages::ShowErrorMessage(ServiceErrorKind::Location, error);
    };
    app.hooks.deleteAllSavedData = [] { DialogDataManager::DeleteAllSavedData(); };
    // The channel the game's notifications are shown under (the app data names it).
    app.hooks.createNotificationChannel = [](const NotificationChannel&) {
        GameNotificationMgr::CreateDefaultChannel();
    };
}

void ConnectPageSequence(FunctionsManager& story, DialogDataManager& store) {
    // The hooks keep this raw pointer, so the store must outlive their use by `story`.
    DialogDataManager* s = &store;
    story.pageSequence.startStory = [s](PageSequenceHooks::Done done) {
        s->Init();
        done();
    };
    story.pageSequence.finishReset = [s](PageSequenceHooks::Done done) {
        // Only starts the routine: `done` is called straight away, without waiting for the reset's
        // second part to finish.
        s->GetEngine().Routines().Start(s, s->ResetRoutinePart2());
        done();
    };
    // The reset sends (immediate, noIncrement) as words.
    story.RegisterOperation(StoryOperations::ShowPage, [](const std::vector<std::string>& args) {
        // A missing argument counts as false, as does any text but exactly "true": a lone "true"
        // calls StartShowPage(true, false).
        auto flag = [&](size_t i) { return i < args.size() && args[i] == "true"; };
        if (FunctionsManager* self = FunctionsManager::GetInstanceDirectly())
            self->StartShowPage(flag(0), flag(1));
    });
}

} // namespace ghostline
