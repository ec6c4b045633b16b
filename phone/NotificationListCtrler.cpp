#include "phone/NotificationListCtrler.h"

#include "narrative/DialogDataManager.h"
#include "narrative/DialogSysUtility.h"

#include <algorithm>

namespace ghostline {

void NotificationEntryCtrler::SetConversationID(int id) {
    conversationID = id;
    navigation = DialogSysUtility::IsPostDialog(id) ? Page::PostThread : Page::PrivateMessage;
}

void NotificationEntryCtrler::LoadDialog() {
    DialogDataManager::Instance().LoadDialog(conversationID);
}

void NotificationEntryCtrler::ButtonPressed() {
    msg.SetHasRead(true);
    backgroundColor = kWhite;
}

void NotificationEntryCtrler::Reset() {
    *this = NotificationEntryCtrler();
}

void NotificationListCtrler::AddToList(const NotificationMessage& msg) {
    NotificationEntryCtrler& entry = pool.Take();
    entry.message = msg.content;
    entry.SetConversationID(msg.conversationID);
    entry.SetNotificationMessage(msg);
    msgBoxGOs.push_back(&entry);
    if (!msg.hasRead) {
        entry.backgroundColor = unreadMsgBGColor;
        std::fill(unreadMsgNotificationUI.begin(), unreadMsgNotificationUI.end(), true);
    } else {
        entry.backgroundColor = kWhite;
    }
}

void NotificationListCtrler::RemoveFromList(size_t index) {
    if (index >= msgBoxGOs.size())
        return;
    pool.Return(*msgBoxGOs[index]);
    msgBoxGOs.erase(msgBoxGOs.begin() + long(index));
}

void NotificationListCtrler::RemoveAll() {
    for (NotificationEntryCtrler* e : msgBoxGOs)
        pool.Return(*e);
    msgBoxGOs.clear();
}

void NotificationListCtrler::ReadAllNotificationMsg() {
    std::fill(unreadMsgNotificationUI.begin(), unreadMsgNotificationUI.end(), false);
    for (NotificationEntryCtrler* e : msgBoxGOs)
        e->backgroundColor = kWhite;
}

std::vector<const NotificationEntryCtrler*> NotificationListCtrler::DisplayOrder() const {
    return {msgBoxGOs.rbegin(), msgBoxGOs.rend()};
}

} // namespace ghostline
