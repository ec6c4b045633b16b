/*
 * Wires the story functions object to the dialogue, location and backend services by filling its
 * callbacks and registering operations under fixed names. Most callbacks look up their target when
 * they run and do nothing when it is absent, so the wiring does not depend on those objects
 * existing yet. A place check passes through two nested callbacks, first the location fix and then
 * the backend's reply, and reaches the caller only when the reply parses.
 */
#include "narrative/sequencer/StoryFunctionHooks.h"

#include "narrative/DialogDataManager.h"
#include "narrative/DialogSysUtility.h"
#include "narrative/DialogueSystem.h"
#include "platform/core/Log.h"
#include "services/BackendAPI.h"
#include "services/LocationServiceMgr.h"
#include "services/ServiceMessages.h"
#include "story/FunctionsManager.h"
#include "story/MeetingAndEndingOperations.h"
#include "story/StoryOperations.h"
#include "story/StoryPlaceOperations.h"

namespace ghostline {

namespace {

// A location-gated type check: with the latest fix, ask the backend; an error shows the
// network error message and leaves the caller waiting. Without a backend there is nothing the
// player could mend: the check is logged and left waiting, with no window, so that a story
// goes on by its other branches (a meeting time running out, for instance).
void CheckPlace(PlaceType type, StoryHooks::PlaceAnswer answer) {
    // Both callbacks take the type and the answer by value, so neither relies on this call's stack
    // still being there when it runs.
    LocationServiceMgr::Instance().CallWithLocation([type, answer](const LocInfo& fix) {
        BackendAPI::Instance().DoCheckTypeReq(
            type, fix.latitude, fix.longitude,
            [type, answer](const std::optional<std::string>& error,
                           const std::optional<std::string>& body) {
                // This case must come before the general error test: it is an error too, and would
                // otherwise open the network window.
                if (error && *error == BackendAPI::NoBackendError) {
                    plat::Log::Warning("place check: no backend is set; " +
                                       std::string(BackendConfig::PlaceTypeName(type)) +
                                       " is not checked");
                    return;
                }
                if (error) {
                    plat::Log::Warning("place check: " + *error);
                    ServiceMessages::ShowErrorMessage(ServiceErrorKind::Network);
                    return;
                }
                std::string why;
                // A missing body goes to the parser as an empty text, so it needs no branch of its
                // own; `why` carries the parser's reason into the log.
                auto response = CheckTypeResponse::FromJson(body.value_or(""), &why);
                if (!response) {
                    plat::Log::Error("place check: the answer is no type check: " + why);
                    ServiceMessages::ShowErrorMessage(ServiceErrorKind::Network);
                    return;
                }
                // An empty std::function throws when called, so a caller that passed no answer is
                // skipped.
                if (answer)
                    answer(*response);
            });
    });
}

} // namespace

void ConnectStoryFunctions(FunctionsManager& story) {
    story.hooks.setVariable = [](const std::string& name, const plat::DynValue& value) {
        if (plat::LuaEnvironment* lua = DialogSysUtility::Lua())
            lua->SetVariable(name, value);
    };
    // Without a Lua environment the caller gets a default-built DynValue, so reading a variable
    // does not fail outright.
    story.hooks.getVariable = [](const std::string& name) {
        plat::LuaEnvironment* lua = DialogSysUtility::Lua();
        return lua ? lua->GetVariable(name) : plat::DynValue();
    };
    story.hooks.checkPlace = CheckPlace;
    story.RegisterOperation(
        StoryOperations::SetMeetAtLibraryTimeIn, [](const std::vector<std::string>& args) {
            // The object is looked up at call time instead of capturing `story`, so the stored
            // operation holds no reference to it. A missing argument is passed on as an empty
            // string.
            if (FunctionsManager* self = FunctionsManager::GetInstanceDirectly())
                self->SetMeetAtLibraryTimeIn(args.empty() ? std::string() : args[0]);
        });
    // Small operations the modes and the game reset send by name.
    story.RegisterOperation(StoryOperations::ResetTargetLoc, [](const std::vector<std::string>&) {
        LocationServiceMgr::Instance().ResetTargetLoc();
    });
    story.RegisterOperation(
        StoryOperations::RescheduleDialogUpdate, [](const std::vector<std::string>&) {
            if (DialogDataManager* store = DialogDataManager::GetInstanceDirectly())
                store->RescheduleDialogUpdate();
        });
    story.RegisterOperation(StoryOperations::SaveDataManually, [](const std::vector<std::string>&) {
        if (FunctionsManager* self = FunctionsManager::GetInstanceDirectly())
            self->SaveDataManually();
    });
    story.RegisterOperation(
        StoryOperations::HidePlayerResponses, [](const std::vector<std::string>&) {
            if (DialogDataManager* store = DialogDataManager::GetInstanceDirectly())
                store->HideResponses();
        });
    // This member and the hook of the same name below are separate slots: this one calls the
    // store's SaveData, the hook calls SaveDataNow. Swapping them changes which kind of save a
    // caller gets.
    story.saveDialogData = [] {
        if (DialogDataManager* store = DialogDataManager::GetInstanceDirectly())
            store->SaveData();
    };
    RegisterPlaceOperations(story);
    story.hooks.resetGame = [] {
        if (DialogDataManager* store = DialogDataManager::GetInstanceDirectly())
            store->ResetGame();
    };
    story.hooks.saveDialogData = [] {
        if (DialogDataManager* store = DialogDataManager::GetInstanceDirectly())
            store->SaveDataNow();
    };
    // A message sent while there is no dialogue system is dropped, not kept for later.
    story.hooks.sendSequencerMessage = [](const std::string& message) {
        if (DialogueSystem* dialogue = DialogueSystem::GetInstanceDirectly())
            dialogue->Sequencer().SendMessage(message);
    };
    RegisterMeetingAndEndingOperations(story);
}

} // namespace ghostline
