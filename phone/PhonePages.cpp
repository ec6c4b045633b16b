/*
 * Wires the store's announcements to the phone's pages, so that the store needs no knowledge of
 * them. The handlers for the start and the reset look up their pages in ui each time they fire.
 * The others take a page's pointer while ConnectPages runs, so a page put into ui later gets none
 * of those events. Pages that are null at that point are skipped.
 */
#include "phone/PhonePages.h"

#include "narrative/DialogDataManager.h"
#include "phone/CustomMenuPanel.h"
#include "phone/DialogUICtrler.h"
#include "phone/ForumUICtrler.h"
#include "phone/FriendListUICtrler.h"
#include "phone/HomePageCtrler.h"
#include "phone/MemoryPageCtrler.h"
#include "phone/NotificationListCtrler.h"
#include "phone/SettingUICtrler.h"
#include "phone/UISoundEffectManager.h"
#include "phone/firstrun/QuizPageCtrler.h"
#include "phone/firstrun/RegisterPageCtrler.h"

namespace ghostline {

// Constructor and destructor are defined here because the header only forward-declares types held
// by unique_ptr, and destroying such a member needs the complete type.
MainUI::MainUI() = default;
MainUI::~MainUI() = default;

// The handlers hold ui by reference or point to its pages, so ui must stay at its address as long
// as the store can fire. A second call would subscribe everything twice.
void ConnectPages(MainUI& ui, DialogDataManager& store) {
    DialogStoreEvents& e = store.events;

    // The story's start and the reset. Listeners run in the order subscribed here.
    e.started.Subscribe([&ui] {
        if (ui.friendList)
            ui.friendList->Init();
        if (ui.settings)
            ui.settings->Init();
        if (ui.home)
            ui.home->Init();
        if (ui.memories)
            ui.memories->Init();
    });
    // The player's own input is cleared when the reset begins; the lists are rebuilt only in
    // resetEnded.
    e.resetBegan.Subscribe([&ui] {
        if (ui.registration)
            ui.registration->Reset();
        if (ui.quiz)
            ui.quiz->Reset();
    });
    e.resetEnded.Subscribe([&ui] {
        if (ui.forum) {
            ui.forum->DespawnAll();
            ui.forum->HidePlayPostPannel();
        }
        if (ui.friendList) {
            ui.friendList->Init();
            ui.friendList->RefreshOrder();
            ui.friendList->RefreshUI();
        }
        if (ui.memories)
            ui.memories->RefreshUI();
        if (ui.home)
            ui.home->Refresh();
    });

    if (FriendListUICtrler* list = ui.friendList) {
        e.passEnded.Subscribe([list] { list->RefreshUI(); });
        e.friendMovedToTop.Subscribe([list](int id) { list->SetEntryToFirst(id); });
    }

    // The chat windows.
    for (DialogUICtrler* window : {ui.messager, ui.postThread})
        if (window)
            e.responsesHidden.Subscribe([window](int id) {
                // Both windows hear each announcement, so the id check keeps one conversation from
                // hiding the replies of another.
                if (window->conversationID == id)
                    window->HideResponses();
            });
    if (DialogUICtrler* window = ui.messager) {
        // The window borrows these panels; ui keeps ownership through its unique_ptrs.
        window->npcPanel = ui.messagerNPCPanel.get();
        window->pcPanel = ui.messagerPCPanel.get();
        e.messagerHistoryReady.Subscribe(
            [window](const ChatHistory& h) { window->ShowHistory(h); });
        e.olderMessagesLoaded.Subscribe(
            [window](const ChatHistory& h) { window->ShowOlderLines(h); });
        // Assigned rather than subscribed, as the caller needs the one returned answer. Another
        // assignment would replace this window.
        e.typeOnNewestBubble = [window](TypingRequest r) {
            return window->TypeOnNewestBubble(std::move(r));
        };
    }
    if (DialogUICtrler* window = ui.postThread) {
        window->npcPanel = ui.postNPCPanel.get();
        window->postHead = ui.postHead.get();
        e.threadHistoryReady.Subscribe(
            [window](const ChatHistory& h) { window->ShowThreadHistory(h); });
    }
    if (UISoundEffectManager* sounds = ui.sounds)
        e.soundRequested.Subscribe([sounds](UISound s) {
            // Every sound other than SendMsg plays as the receive sound, including any value added
            // to UISound later.
            if (s == UISound::SendMsg)
                sounds->PlaySendMsgSound();
            else
                sounds->PlayReceiveMsgSound();
        });

    if (ForumUICtrler* forum = ui.forum) {
        e.postAdded.Subscribe([forum](int index, int id) { forum->AddPost(index, id); });
        e.postMovedToTop.Subscribe([forum](int id) { forum->MakePostAtTop(id); });
        e.commentCountChanged.Subscribe(
            [forum](int id, int count) { forum->UpdateCommentNum(id, count); });
        e.playerPostOffered.Subscribe([forum](int id) { forum->ShowPlayerPostPanel(id); });
        e.postsReloaded.Subscribe(
            [forum](const std::vector<int32_t>& order) { forum->ReloadPosts(order); });
        // A thread opened (from the list or a notification) is read.
        store.OnPostDialogDataLoaded.Subscribe(
            [forum, &store] { forum->MarkRead(store.CurrentConversationID()); });
    }

    if (NotificationListCtrler* list = ui.notifications) {
        // Lets OnEntryRead write to the store by position. That works because additions, removals
        // and clearing are all forwarded below, which keeps entry i beside record i.
        list->mirrorsStore = true;
        e.notificationAdded.Subscribe([list](const NotificationMessage& m) { list->AddToList(m); });
        e.notificationRemoved.Subscribe([list](size_t index) { list->RemoveFromList(index); });
        e.notificationsCleared.Subscribe([list] { list->RemoveAll(); });
        // Appends to whatever the list already holds, so positions match the store's only if the
        // list was empty before.
        e.notificationsLoaded.Subscribe([list](const std::vector<NotificationMessage>& records) {
            for (const NotificationMessage& m : records)
                list->AddToList(m);
        });
        e.notificationsRead.Subscribe([list] { list->ReadAllNotificationMsg(); });
    }
}

} // namespace ghostline
