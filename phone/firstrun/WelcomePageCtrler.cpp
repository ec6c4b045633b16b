/*
 * Plays the intro video and then hands over to the rest of the game. Start subscribes to the
 * player's events and either skips the intro or prepares it; OnPrepared starts playback, and both
 * the end of the video and an error lead to OnIntroEnded. `playing` marks an intro under way, so
 * it is set before Prepare and cleared by the first end reported.
 */
#include "phone/firstrun/WelcomePageCtrler.h"

#include "foundation/AppDataManager.h"
#include "foundation/ESCacheMgr.h"
#include "foundation/PathUtility.h"
#include "platform/core/Log.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Texture.h"
#include "platform/ui/UIAnimation.h"
#include "platform/video/VideoPlayer.h"
#include "story/FunctionsManager.h"

namespace ghostline {

void WelcomePageCtrler::Start() {
    // The flag keeps a second Start from subscribing again, which would run each handler twice.
    if (videoPlayer && !handlersAttached) {
        handlersAttached = true;
        videoPlayer->prepareCompleted.Subscribe([this](plat::VideoPlayer&) { OnPrepared(); });
        videoPlayer->loopPointReached.Subscribe([this](plat::VideoPlayer&) { OnIntroEnded(); });
        videoPlayer->errorReceived.Subscribe([this](plat::VideoPlayer&, const std::string& why) {
            plat::Log::Warning("welcome: the intro is skipped: " + why);
            OnIntroEnded();
        });
    }
    if (AppDataManager::Instance().introPlayed || skipVideo || !videoPlayer) {
        if (selfElement)
            selfElement->Hide(true);
        FunctionsManager::Instance().StartShowPage(false, true);
        return;
    }
    PlayIntroVideo();
}

void WelcomePageCtrler::PlayIntroVideo() {
    ESCacheMgr& cache = ESCacheMgr::Instance();
    // The key itself says the long intro has started once; its value does not matter.
    if (cache.KeyExists(AppDataManager::IntroHasPlayed)) {
        playing = shortIntroName;
    } else {
        playing = longIntroName;
        // Saved before playback, so an intro broken off halfway still counts as started and the
        // short one plays next time.
        cache.Save(AppDataManager::IntroHasPlayed, true);
    }
    // The player must not be null here; Start checks it before calling.
    videoPlayer->url = PathUtility::GetStreamingAssetURL(playing);
    videoPlayer->isLooping = false;
    videoPlayer->Prepare();
}

void WelcomePageCtrler::OnPrepared() {
    // The buffer is made only now because the video's size is read from the prepared player.
    // Player and image share it: one draws into it, the other shows it.
    auto buffer = plat::ui::Texture::Make(
        plat::Image::Filled(videoPlayer->Width(), videoPlayer->Height(), 0, 0, 0, 255));
    if (videoPlayerImg) {
        videoPlayerImg->texture = buffer;
        videoPlayerImg->SetEnabled(true);
    }
    videoPlayer->targetTexture = buffer;
    videoPlayer->Play();
}

void WelcomePageCtrler::OnIntroEnded() {
    if (playing.empty())
        return; // an end with no intro under way (a second report of the same failure)
    playing.clear();
    if (selfElement)
        selfElement->Hide(true);
    ReleaseVideoResources();
    AppDataManager::Instance().introPlayed = true;
    FunctionsManager& story = FunctionsManager::Instance();
    // The page sequence is also the fallback when SendToManager returns false.
    if (ESCacheMgr::Instance().Load<bool>(IsInMetaSchoolKey, false) &&
        story.SendToManager(GoToMetaSchoolOperation))
        return;
    story.StartShowPage(false, true);
}

void WelcomePageCtrler::ReleaseVideoResources() {
    if (videoPlayer) {
        // Playback stops before its target texture is taken away.
        videoPlayer->Stop();
        videoPlayer->targetTexture = nullptr;
    }
    if (videoPlayerImg) {
        videoPlayerImg->texture = nullptr;
        videoPlayerImg->SetEnabled(false);
    }
}

} // namespace ghostline
