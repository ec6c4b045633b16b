// The dialogue package's conversation trigger: a component that starts a conversation of the
// database when it fires (at Start, at enable, or when used), unless there is nothing valid to
// say or another conversation runs and it is exclusive.
//
//     auto& t = obj.AddComponent<plat::DialogueSystemTrigger>();
//     t.conversation = "Mary";
//     t.triggerEvent = plat::DialogueTriggerEvent::OnUse;
//     t.OnUse(); // starts "Mary" on the engine's ConversationRunner
//
// Subclasses replace DoConversationAction to start the conversation their own way.
#pragma once

#include "platform/dialogue/database/DialogueTypes.h"
#include "platform/dialogue/runner/ConversationRunner.h"
#include "platform/engine/Component.h"

#include <string>
#include <string_view>

namespace plat {

enum class DialogueTriggerEvent { None, OnStart, OnEnable, OnUse };

class DialogueSystemTrigger : public Component {
public:
    DialogueTriggerEvent triggerEvent = DialogueTriggerEvent::OnUse;
    std::string conversation; // title; empty: the trigger starts nothing
    int conversationActor = kNoActor;
    int conversationConversant = kNoActor;
    int startConversationEntryID = -1; // negative: the START entry
    bool skipIfNoValidEntries = true;
    bool exclusive = false; // refuse while another conversation runs
    // The runner to start conversations on; null: the engine's runner.
    ConversationRunner* runner = nullptr;

    // Fires the trigger from code or a UI event (for the OnUse event, and any other).
    void OnUse() { Fire(); }
    void Fire();

    // The runner used: `runner`, else the one the engine holds; null when there is none.
    ConversationRunner* Runner() const;

protected:
    void Start() override;
    void OnEnable() override;

    // Starts the conversation. The default checks the title, the valid entries and the
    // exclusive rule, and starts it with the actor, conversant and start entry.
    virtual void DoConversationAction();

    // Logs, when the package's informational logging is on, that the trigger fired on this
    // object but skipped its conversation, and why.
    void LogSkipped(std::string_view reason) const;
};

} // namespace plat
