// The dialogue package as one scene object: the conversation database, its Lua environment,
// the sequencer, the conversation runner, the quest log, and the language they follow.
//
// The game reaches it through DialogueSystem::Instance(); DialogSysUtility is bound to its
// runner. Install it once, before the managers that read conversations.
#pragma once

#include "foundation/SceneSingleton.h"
#include "platform/dialogue/database/ConversationDatabase.h"
#include "platform/dialogue/lua/LuaEnvironment.h"
#include "platform/dialogue/runner/ConversationRunner.h"
#include "platform/dialogue/sequencer/SequencerComponent.h"

#include <memory>

namespace plat {
class Localization;
}

namespace ghostline {

class DialogueSystem : public SceneSingleton<DialogueSystem> {
public:
    // Adds the dialogue system, its sequencer and its runner to `object`, taking the database.
    static DialogueSystem& Install(plat::GameObject& object, plat::ConversationDatabase database,
                                   plat::Localization& localization);

    plat::ConversationDatabase& Database() { return *database; }
    plat::LuaEnvironment& Lua() { return *lua; }
    plat::ConversationRunner& Runner() { return *runner; }
    plat::Sequencer& Sequencer() { return sequencer->Get(); }
    plat::Localization& Localization() { return *localization; }

    // Passes the localization's current language to the runner (line texts).
    void UseCurrentLanguage();

protected:
    void OnDestroy() override;

private:
    std::unique_ptr<plat::ConversationDatabase> database;
    std::unique_ptr<plat::LuaEnvironment> lua;
    plat::SequencerComponent* sequencer = nullptr;
    plat::ConversationRunner* runner = nullptr;
    plat::Localization* localization = nullptr;
};

} // namespace ghostline
