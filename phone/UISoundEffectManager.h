// The phone's interface sounds: a received message, a sent message and a notification, each
// played once on one effect source, overlapping whatever that source still plays. The
// confirmation sound is the notification sound.
//
// It counts what was asked (the pages' rules, such as one notification sound per new unread
// total, are checked against the counts) whether or not a clip or an audio output exists.
#pragma once

#include "platform/engine/Component.h"

#include <memory>
#include <string>

namespace plat {
class AudioClip;
class AudioSource;
} // namespace plat

namespace ghostline {

class UISoundEffectManager : public plat::Component {
public:
    // The file names LoadSounds reads from a folder.
    static constexpr const char* receiveMsgFile = "receive_msg.wav";
    static constexpr const char* sendMsgFile = "send_msg.wav";
    static constexpr const char* notificationFile = "notification.wav";

    std::shared_ptr<plat::AudioClip> receiveMsgSound;
    std::shared_ptr<plat::AudioClip> sendMsgSound;
    std::shared_ptr<plat::AudioClip> notificationSound;
    // The source that plays them; when none is given, one is added to this object at Start.
    plat::AudioSource* audioSrc = nullptr;

    int notificationCount = 0;
    int sendCount = 0;
    int receiveCount = 0;
    int confirmCount = 0;

    // Loads the three clips from `dir`; false when one is missing (logged, the others load).
    bool LoadSounds(const std::string& dir);

    void PlayNotificationSound();
    void PlaySendMsgSound();
    void PlayReceiveMsgSound();
    void PlayConfirmSound();

protected:
    void Start() override;

private:
    void PlayOnce(const std::shared_ptr<plat::AudioClip>& clip);
    // Registers audioSrc as an effect source once.
    void RegisterSource();

    plat::AudioSource* registered = nullptr;
};

} // namespace ghostline
