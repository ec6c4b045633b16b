// A notification record: a new post, new comments on a post, or a new private message. Its
// text is localized when it is made and kept so, even if the language changes later.
#pragma once

#include "platform/save/SaveValue.h"

#include <cstdint>
#include <optional>
#include <string>

namespace ghostline {

struct NotificationMessage {
    enum class MessageType : int32_t { NewPost = 0, ReplyToTrackingPost = 1, NewMessage = 2 };

    MessageType msgType = MessageType::NewMessage;
    int32_t conversationID = -1;
    int32_t mainActorID = -1;
    std::string content;
    bool hasRead = false;

    void SetContent(MessageType type, const std::string& name1, const std::string& name2,
                    int numPeople);
    // "ZAVForum/" + key in the current language.
    static std::string GetTranslation(const std::string& key);
    void SetHasRead(bool read) { hasRead = read; }

    plat::SaveRecord ToSaveRecord() const;
    static std::optional<NotificationMessage> FromSaveRecord(const plat::SaveRecord& record);
    bool operator==(const NotificationMessage&) const = default;
};

} // namespace ghostline
