// What the dialogue store announces. The store never holds a page: it raises these and the
// pages (or the scene, for wiring) listen. Every event says what happened in the store's own
// terms; with nobody listening the store runs the same, headless.
//
// One entry is a request rather than an announcement: the typing animation of the newest chat
// bubble needs the bubble, which only the chat window has, so the window answers it.
#pragma once

#include "narrative/NotificationMessage.h"
#include "platform/core/Event.h"
#include "platform/dialogue/runner/Subtitle.h"
#include "platform/routine/Routine.h"
#include "platform/time/DateTime.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace ghostline {

// The lines of a history to show in a chat window, oldest first.
struct ChatHistory {
    int conversationID = -1;
    std::string title;                 // the chat's title (the private messages)
    std::vector<plat::Subtitle> lines; // the lines before the latest one, which plays live
    bool hasOlder = false;             // older lines than these are kept (the load-older control)
    plat::DateTime postTime;           // when the post was published (the post thread)
};

enum class UISound { SendMsg, ReceiveMsg };

// The typing animation on the newest bubble of the private-message window: the texts shown in
// turn every 0.4 s for `numSteps` steps, then `done`. Answered with the animation's routine
// (stopping it gives the bubble its own line back), or an empty handle when there is no bubble.
struct TypingRequest {
    std::array<std::string, 5> texts;
    uint32_t fontColor = 0;
    int numSteps = 0;
    std::function<void()> done;
};

struct DialogStoreEvents {
    // --- the story's start and the reset ---
    plat::Event<> started;    // histories, posts and notifications are loaded (pages Init)
    plat::Event<> resetBegan; // the story is being wiped (the first-run pages empty themselves)
    plat::Event<> resetEnded; // the story starts again from the beginning
    plat::Event<> passEnded;  // an update pass ended: online status and unread counts are fresh
    // Entries were appended to a conversation's history (delivered, played live or passed
    // unseen); raised after the append, once per append.
    plat::Event<int> historyGrew;

    // --- private messages ---
    plat::Event<int> friendMovedToTop; // a conversation's character wrote (or was answered)
    plat::Event<const ChatHistory&> messagerHistoryReady; // the chat opens with these lines
    plat::Event<const ChatHistory&> olderMessagesLoaded;  // lines to put above the shown ones
    plat::Event<int> responsesHidden; // the reply menu of the window showing it goes away
    plat::Event<UISound> soundRequested;
    std::function<plat::RoutineHandle(TypingRequest)> typeOnNewestBubble;

    // --- the forum ---
    plat::Event<int, int> postAdded;           // (index in the list, -1 at the end; conversation)
    plat::Event<int> postMovedToTop;           // a post got a comment
    plat::Event<int, int> commentCountChanged; // (conversation, entries in its history)
    plat::Event<int> playerPostOffered;        // the player's own post waits for the post button
    plat::Event<const std::vector<int32_t>&> postsReloaded; // the whole list again, top first
    plat::Event<const ChatHistory&> threadHistoryReady;     // a post's thread opens with these

    // --- notification records (the store keeps them, oldest first) ---
    plat::Event<const NotificationMessage&> notificationAdded;
    plat::Event<size_t> notificationRemoved; // by index, oldest first
    plat::Event<> notificationsCleared;
    plat::Event<const std::vector<NotificationMessage>&> notificationsLoaded; // from the save
    plat::Event<> notificationsRead; // every record is read now
};

} // namespace ghostline
