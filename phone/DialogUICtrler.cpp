#include "phone/DialogUICtrler.h"

#include "narrative/DialogSysUtility.h"

#include <algorithm>

namespace ghostline {

void MessageBoxCtrler::SetMessage(const std::string& message) {
    size_t end = message.size();
    while (end > 0 && (message[end - 1] == '\n' || message[end - 1] == '\r'))
        --end;
    text = message.substr(0, end);
}

void MessageBoxCtrler::SetContent(const plat::Subtitle& line) {
    SetMessage(line.formattedText.text);
    speakerName = line.speaker.displayName.empty() ? line.speaker.name : line.speaker.displayName;
    speakerActorID = line.speaker.actorId;
    isPlayer = line.speaker.isPlayer;
    entry = line.dialogueEntry;
    if (entry) {
        pictures = DialogSysUtility::GetAttachedImagePath(*entry);
        picturesFromImageStore = DialogSysUtility::IsImageFromImageStore(*entry);
    }
}

void MessageBoxCtrler::Reset() {
    *this = MessageBoxCtrler();
}

void DialogUICtrler::AddToList(MessageBoxCtrler& bubble, bool toFirst) {
    bubble.active = true;
    ListChild child{ListChild::Kind::Bubble, &bubble};
    if (toFirst)
        messagesRoot.insert(messagesRoot.begin(), child);
    else
        messagesRoot.push_back(child);
    // The end marker always stays last.
    auto marker = std::find_if(messagesRoot.begin(), messagesRoot.end(), [](const ListChild& c) {
        return c.kind == ListChild::Kind::EndMarker;
    });
    if (marker != messagesRoot.end()) {
        ListChild m = *marker;
        messagesRoot.erase(marker);
        messagesRoot.push_back(m);
    }
    msgBoxGOs.push_back(&bubble);
}

void DialogUICtrler::DespawnAll() {
    for (MessageBoxCtrler* b : msgBoxGOs)
        pool.Return(*b);
    msgBoxGOs.clear();
    std::erase_if(messagesRoot,
                  [](const ListChild& c) { return c.kind == ListChild::Kind::Bubble; });
}

void DialogUICtrler::SetLoadOlderHistoryBtnTop() {
    auto it = std::find_if(messagesRoot.begin(), messagesRoot.end(),
                           [](const ListChild& c) { return c.kind == ListChild::Kind::LoadOlder; });
    if (it == messagesRoot.end())
        return;
    ListChild c = *it;
    messagesRoot.erase(it);
    messagesRoot.insert(messagesRoot.begin(), c);
}

void DialogUICtrler::HideResponses() {
    if (menuPanel)
        menuPanel->HideResponses();
}

std::vector<const MessageBoxCtrler*> DialogUICtrler::Bubbles() const {
    std::vector<const MessageBoxCtrler*> out;
    for (const ListChild& c : messagesRoot)
        if (c.kind == ListChild::Kind::Bubble)
            out.push_back(c.bubble);
    return out;
}

void DialogUICtrler::OnConversationLine(const plat::Subtitle&) {
    if (autoScroll)
        DoScroll();
}

void DialogUICtrler::OnConversationResponseMenu(const std::vector<plat::Response>&) {
    if (autoScroll)
        DoScroll();
}

void MessagerUISubtitlePanel::ShowSubtitle(const plat::Subtitle& subtitle) {
    if (!DialogUiCtrler)
        return;
    MessageBoxCtrler& bubble = DialogUiCtrler->TakeBubble();
    bubble.SetContent(subtitle);
    DialogUiCtrler->AddToList(bubble, addNextToTop);
    addNextToTop = false;
}

void CustomMenuPanel::ShowResponses(const plat::Subtitle&, const std::vector<plat::Response>& r,
                                    double timeoutSeconds) {
    responses = r;
    visible = true;
    timeout = timeoutSeconds;
    ++showCount;
}

void CustomMenuPanel::HideResponses() {
    visible = false;
    responses.clear();
}

} // namespace ghostline
