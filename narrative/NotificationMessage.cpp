/*
 * Makes the localized text of a notification and converts the record to and from its saved form.
 * SetContent chooses a phrase by message type, has GetTranslation look it up, and fills in the
 * names. ToSaveRecord and FromSaveRecord must agree on the field names and value types, because
 * loading refuses a record that differs.
 */
#include "narrative/NotificationMessage.h"

#include "narrative/DialogueSystem.h"
#include "platform/localization/Localization.h"

namespace ghostline {

namespace {

// Looked up on every call, so the dialogue system's terms are used whenever it exists and the
// shared ones otherwise.
const plat::Localization& Terms() {
    if (DialogueSystem* d = DialogueSystem::GetInstanceDirectly())
        return d->Localization();
    return plat::Localization::Shared();
}

} // namespace

std::string NotificationMessage::GetTranslation(const std::string& key) {
    return Terms().Translate("ZAVForum/" + key);
}

void NotificationMessage::SetContent(MessageType type, const std::string& name1,
                                     const std::string& name2, int numPeople) {
    msgType = type;
    using L = plat::Localization;
    switch (type) {
    case MessageType::NewMessage:
        content = L::Format(GetTranslation("NewPrivateMsg"), {name1});
        break;
    case MessageType::NewPost:
        content = L::Format(GetTranslation("NewPostMsg"), {name1});
        break;
    // At most two people are named and the rest are counted: with numPeople 5 the text gets name1,
    // name2 and "3".
    case MessageType::ReplyToTrackingPost:
        if (numPeople == 1)
            content = L::Format(GetTranslation("NewComment1Msg"), {name1});
        else if (numPeople == 2)
            content = L::Format(GetTranslation("NewComment2Msg"), {name1, name2});
        else
            content = L::Format(GetTranslation("NewCommentMoreMsg"),
                                {name1, name2, std::to_string(numPeople - 2)});
        break;
    // A type outside the enum leaves empty text rather than the previous message's.
    default:
        content.clear();
    }
}

// The integers are widened to int64_t because FromSaveRecord accepts no other integer type.
plat::SaveRecord NotificationMessage::ToSaveRecord() const {
    return plat::SaveRecord{{{"msgType", int64_t(msgType)},
                             {"conversationID", int64_t(conversationID)},
                             {"mainActorID", int64_t(mainActorID)},
                             {"content", content},
                             {"hasRead", hasRead}}};
}

std::optional<NotificationMessage>
NotificationMessage::FromSaveRecord(const plat::SaveRecord& record) {
    auto integer = [&](const char* name) -> std::optional<int64_t> {
        const plat::SaveField* f = record.Find(name);
        if (f && std::holds_alternative<int64_t>(*f))
            return std::get<int64_t>(*f);
        return std::nullopt;
    };
    auto type = integer("msgType"), conv = integer("conversationID"),
         actor = integer("mainActorID");
    const plat::SaveField* content = record.Find("content");
    const plat::SaveField* read = record.Find("hasRead");
    // One missing or mistyped field rejects the whole record, so a caller never gets a half-filled
    // message.
    if (!type || !conv || !actor || !content || !std::holds_alternative<std::string>(*content) ||
        !read || !std::holds_alternative<bool>(*read))
        return std::nullopt;
    NotificationMessage m;
    m.msgType = MessageType(*type);
    m.conversationID = int32_t(*conv);
    m.mainActorID = int32_t(*actor);
    m.content = std::get<std::string>(*content);
    m.hasRead = std::get<bool>(*read);
    return m;
}

} // namespace ghostline
