/*
 * Turns an event on a component into at most one request to start a conversation. Start and
 * OnEnable fire only for their own trigger event, while a direct call fires whatever the event is.
 * Each firing goes through Fire to the overridable DoConversationAction, which finds a runner,
 * tests its conditions and then starts the conversation or gives up.
 */
#include "platform/dialogue/trigger/DialogueSystemTrigger.h"

#include "platform/core/Log.h"
#include "platform/dialogue/trigger/DialogueDebug.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"

namespace plat {

ConversationRunner* DialogueSystemTrigger::Runner() const {
    if (runner)
        return runner;
    // Searched anew on each call, so a runner created later is found; runners on inactive objects
    // are passed over.
    return GetEngine().FindObjectOfType<ConversationRunner>();
}

void DialogueSystemTrigger::Start() {
    if (triggerEvent == DialogueTriggerEvent::OnStart)
        Fire();
}

void DialogueSystemTrigger::OnEnable() {
    if (triggerEvent == DialogueTriggerEvent::OnEnable)
        Fire();
}

void DialogueSystemTrigger::Fire() {
    DoConversationAction();
}

void DialogueSystemTrigger::DoConversationAction() {
    if (conversation.empty())
        return;
    ConversationRunner* r = Runner();
    if (!r) {
        Log::Error("Dialogue System: trigger on " + Owner().Name() +
                   " has no conversation runner to start '" + conversation + "'");
        return;
    }
    if (skipIfNoValidEntries && !r->HasValidEntry(conversation, startConversationEntryID)) {
        LogSkipped("no valid entries");
        return;
    }
    // Comes after the entry test, so when both apply the logged reason is the missing entry.
    if (exclusive && r->IsConversationActive()) {
        LogSkipped("another conversation is active");
        return;
    }
    r->StartConversation(conversation, {.entryId = startConversationEntryID,
                                        .actorId = conversationActor,
                                        .conversantId = conversationConversant});
}

void DialogueSystemTrigger::LogSkipped(std::string_view reason) const {
    if (DialogueDebug::LogInfo())
        Log::Info("Dialogue System: trigger fired on " + Owner().Name() +
                  " but skipped conversation '" + conversation + "': " + std::string(reason));
}

} // namespace plat
