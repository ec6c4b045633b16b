/*
 * Assembles the dialogue parts on one scene object and takes them out of DialogSysUtility again on
 * destruction. The system owns the database and the Lua environment, while the sequencer and
 * runner are components it only points to.
 */
#include "narrative/DialogueSystem.h"

#include "narrative/DialogSysUtility.h"
#include "platform/dialogue/quest/QuestLog.h"
#include "platform/localization/Localization.h"

namespace ghostline {

DialogueSystem& DialogueSystem::Install(plat::GameObject& object,
                                        plat::ConversationDatabase database,
                                        plat::Localization& localization) {
    // Built inactive so that every part is in place before any of them wakes up.
    const bool wasActive = object.ActiveSelf();
    object.SetActive(false);
    DialogueSystem& self = object.AddComponent<DialogueSystem>();
    // The database and environment come first because the runner is constructed with references to
    // them; the sequencer must also be set before Sequencer() is called for it.
    self.database = std::make_unique<plat::ConversationDatabase>(std::move(database));
    self.lua = std::make_unique<plat::LuaEnvironment>();
    self.localization = &localization;
    self.sequencer = &object.AddComponent<plat::SequencerComponent>();
    self.runner =
        &object.AddComponent<plat::ConversationRunner>(*self.database, *self.lua, self.Sequencer());
    object.AddComponent<plat::QuestLog>().BindLua(*self.lua);
    DialogSysUtility::Bind(DialogSysUtilityBinding::Of(*self.runner));
    self.UseCurrentLanguage();
    // An object that was inactive before stays inactive, and its parts wake when it is activated
    // later.
    object.SetActive(wasActive);
    return self;
}

void DialogueSystem::UseCurrentLanguage() {
    if (runner && localization)
        runner->SetLanguage(localization->CurrentLanguageCode());
}

void DialogueSystem::OnDestroy() {
    // Another system's runner may be bound by now, and that binding must survive this one's end.
    if (runner && DialogSysUtility::Binding().runner == runner)
        DialogSysUtility::Unbind();
    SceneSingleton::OnDestroy();
}

} // namespace ghostline
