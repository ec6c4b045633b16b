// What the conversation runner talks to: subtitle panels that show lines, a menu panel that
// offers replies, and listeners of its events. The phone's pages implement them.
#pragma once

#include "platform/dialogue/runner/Subtitle.h"

#include <vector>

namespace plat {

class ISubtitlePanel {
public:
    virtual ~ISubtitlePanel() = default;
    virtual void ShowSubtitle(const Subtitle& subtitle) = 0;
    // The line is done (its sequence ended or the conversation moved on or stopped).
    virtual void HideSubtitle(const Subtitle& /*subtitle*/) {}
};

class IResponseMenuPanel {
public:
    virtual ~IResponseMenuPanel() = default;
    // `subtitle` is the line the replies answer; `timeout` is the time limit in seconds, 0 for
    // none (the runner keeps the time; the panel may show it).
    virtual void ShowResponses(const Subtitle& subtitle, const std::vector<Response>& responses,
                               double timeout) = 0;
    virtual void HideResponses() = 0;
};

struct ConversationInfo {
    int conversationId = -1; // the conversation started
    std::string title;
    int actorId = kNoActor; // as passed to StartConversation, kNoActor when none
    int conversantId = kNoActor;
};

class IConversationListener {
public:
    virtual ~IConversationListener() = default;
    virtual void OnConversationStart(const ConversationInfo& /*info*/) {}
    // Every entry the runner goes to, before its panel shows it.
    virtual void OnConversationLine(const Subtitle& /*subtitle*/) {}
    virtual void OnConversationResponseMenu(const std::vector<Response>& /*responses*/) {}
    virtual void OnConversationEnd(const ConversationInfo& /*info*/) {}
};

// The panels a conversation appears in. A conversation may be started with its own (a
// window override); panels left null fall back to the runner's defaults.
struct DialogueUI {
    ISubtitlePanel* npcSubtitlePanel = nullptr; // lines of non-player actors
    ISubtitlePanel* pcSubtitlePanel = nullptr;  // lines of the player
    IResponseMenuPanel* menuPanel = nullptr;
    IConversationListener* listener = nullptr; // told of this conversation's events too
};

} // namespace plat
