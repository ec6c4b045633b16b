/*
 * Plays short clips through one audio source that the sound manager controls as an effect. The
 * public play methods raise their counter first and then go through PlayOnce, which registers the
 * source if needed before playing. A missing clip or source therefore silences the sound but not
 * the count.
 */
#include "phone/UISoundEffectManager.h"

#include "phone/SoundMgr.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/engine/GameObject.h"

namespace ghostline {

bool UISoundEffectManager::LoadSounds(const std::string& dir) {
    receiveMsgSound = plat::AudioClip::Load(dir + "/" + receiveMsgFile);
    sendMsgSound = plat::AudioClip::Load(dir + "/" + sendMsgFile);
    notificationSound = plat::AudioClip::Load(dir + "/" + notificationFile);
    return receiveMsgSound && sendMsgSound && notificationSound;
}

void UISoundEffectManager::Start() {
    if (!audioSrc)
        audioSrc = &Owner().AddComponent<plat::AudioSource>();
    RegisterSource();
}

void UISoundEffectManager::RegisterSource() {
    // Compares with the source registered last, so a replaced audioSrc is registered on the next
    // sound; the earlier one is not unregistered here.
    if (!audioSrc || audioSrc == registered)
        return;
    SoundMgr::Instance().Register(audioSrc, SoundMgr::SoundType::SE);
    registered = audioSrc;
}

void UISoundEffectManager::PlayOnce(const std::shared_ptr<plat::AudioClip>& clip) {
    // Before Start has added a source, audioSrc may still be null; the request is then dropped,
    // not queued.
    if (!clip || !audioSrc)
        return;
    // A sound asked for before the first frame still plays with the player's setting.
    RegisterSource();
    audioSrc->PlayOneShot(clip);
}

void UISoundEffectManager::PlayNotificationSound() {
    ++notificationCount;
    PlayOnce(notificationSound);
}

void UISoundEffectManager::PlaySendMsgSound() {
    ++sendCount;
    PlayOnce(sendMsgSound);
}

void UISoundEffectManager::PlayReceiveMsgSound() {
    ++receiveCount;
    PlayOnce(receiveMsgSound);
}

void UISoundEffectManager::PlayConfirmSound() {
    ++confirmCount;
    PlayOnce(notificationSound);
}

} // namespace ghostline
