#include "phone/ChatGlyphWarmUp.h"

#include "narrative/DialogDataManager.h"
#include "narrative/DialogSysUtility.h"
#include "narrative/DialogueSystem.h"
#include "phone/DialogUICtrler.h"
#include "phone/PhonePages.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Text.h"

#include <memory>
#include <unordered_map>

namespace ghostline {

namespace {

// The message text of a bubble template, or nullptr before the view is built.
const plat::ui::Text* MessageText(const MessagerUISubtitlePanel* panel) {
    if (!panel || !panel->bubbleTemplate)
        return nullptr;
    const plat::ui::Node* message = panel->bubbleTemplate->FindDeep("Message");
    return message ? message->GetWidget<plat::ui::Text>() : nullptr;
}

// The lines of each chat handed in so far, so that a pass hands in only what is new.
struct WarmUpState {
    std::unordered_map<int, size_t> linesQueued;
};

// Hands in the lines of every chat that came since the last call. Nothing is handed in before
// the view has its bubble templates.
void QueueNewLines(MainUI& ui, DialogDataManager& store, WarmUpState& state) {
    DialogueSystem* dialogue = DialogueSystem::GetInstanceDirectly();
    const plat::ui::Text* others = MessageText(ui.messagerNPCPanel.get());
    const plat::ui::Text* player = MessageText(ui.messagerPCPanel.get());
    plat::ui::Canvas* canvas = others ? others->GetNode().GetCanvas() : nullptr;
    if (!dialogue || !player || !canvas)
        return;
    const plat::ConversationDatabase& db = dialogue->Database();
    const std::string& language = dialogue->Runner().Language();
    for (const plat::Conversation& conversation : db.Conversations()) {
        if (DialogSysUtility::IsPostDialog(conversation.id)) // forum posts open elsewhere
            continue;
        const std::vector<int32_t>& history = store.GetDialogHistory(conversation.id);
        size_t& queued = state.linesQueued[conversation.id];
        if (queued > history.size()) // the story was reset
            queued = 0;
        for (; queued < history.size(); ++queued) {
            const plat::DialogueEntry* entry = conversation.FindEntry(history[queued]);
            if (!entry)
                continue;
            const plat::Actor* actor = db.FindActor(entry->actorId);
            canvas->WarmUpGlyphs(actor && actor->isPlayer ? *player : *others,
                                 entry->text.Get(language, db.Settings().defaultLanguage));
        }
    }
}

} // namespace

void ConnectChatGlyphWarmUp(MainUI& ui, DialogDataManager& store) {
    auto state = std::make_shared<WarmUpState>();
    auto queue = [&ui, &store, state] { QueueNewLines(ui, store, *state); };
    store.events.started.Subscribe(queue);
    // New lines of chats not open, and everything when the view came after the start.
    store.events.passEnded.Subscribe(queue);
}

} // namespace ghostline
