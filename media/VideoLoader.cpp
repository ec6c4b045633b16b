/*
 * Splits playing into two phases: a load method sets isPreparing, gives each player its address
 * and calls Prepare, and the handlers subscribed in Wire start playback and subtitles once the
 * players report ready. The handlers ignore ready and error reports while isPreparing is false, as
 * it is after a failure or a stop. Wiring happens once, at Start or at the first load, so the
 * players must be set by then.
 */
#include "media/VideoLoader.h"

#include "media/SubtitleFileManager.h"
#include "platform/engine/GameObject.h"
#include "platform/video/VideoPlayer.h"
#include "story/FunctionsManager.h"

#include <algorithm>

namespace ghostline {

void VideoLoader::Start() {
    if (wired)
        return;
    wired = true;
    mVP = Owner().GetComponent<plat::VideoPlayer>();
    if (mVP)
        Wire(*mVP, false);
    for (plat::VideoPlayer* vp : vps)
        if (vp)
            Wire(*vp, true);
}

void VideoLoader::Wire(plat::VideoPlayer& player, bool several) {
    if (several) {
        player.prepareCompleted.Subscribe([this](plat::VideoPlayer&) {
            if (!isPreparing)
                return;
            ++numFilesPrepared;
            // With three files, the first two reports only raise the count; the third starts all
            // the players in one go.
            if (numFilesPrepared != int(fileNames.size()))
                return;
            isPreparing = false;
            for (plat::VideoPlayer* vp : vps)
                vp->Play();
            StartSubtitles();
        });
    } else {
        player.prepareCompleted.Subscribe([this](plat::VideoPlayer& vp) {
            if (!isPreparing)
                return;
            isPreparing = false;
            vp.Play();
            StartSubtitles();
        });
    }
    player.errorReceived.Subscribe([this](plat::VideoPlayer&, const std::string&) {
        // Only an error during preparation ends the load; one that comes during playback is left
        // alone here.
        if (isPreparing)
            LoadFailed();
    });
    // The callback has to be set before wiring to be subscribed at all; the inner test covers one
    // that is cleared later.
    if (loopPointReachCB)
        player.loopPointReached.Subscribe([this](plat::VideoPlayer&) {
            if (loopPointReachCB)
                loopPointReachCB();
        });
    // Both conditions are read once, at wiring. The subtitles then start over with each pass of a
    // looping video.
    if (player.isLooping && !subtitleKey.empty())
        player.loopPointReached.Subscribe([this](plat::VideoPlayer&) { StartSubtitles(); });
}

void VideoLoader::StartSubtitles() {
    if (subtitleKey.empty())
        return;
    SubtitleFileManager::Instance().PlaySubtitle(subtitleKey);
}

void VideoLoader::LoadFailed() {
    // Cleared before the players are stopped, so a ready report from another player of this load
    // no longer starts anything.
    isPreparing = false;
    for (plat::VideoPlayer* vp : vps)
        if (vp)
            vp->Stop();
    if (mVP)
        mVP->Stop();
}

void VideoLoader::LoadAndPlay(const std::string& fileName) {
    Start(); // a call before the first frame finds the player wired
    if (isPreparing || !mVP || mVP->IsPlaying())
        return;
    isPreparing = true;
    mVP->Stop();
    mVP->url = FunctionsManager::GetStreamingAssetURL(fileName);
    mVP->Prepare();
}

void VideoLoader::LoadMultipleAndPlay() {
    Start();
    if (isPreparing || fileNames.empty() || vps.empty() || fileNames.size() != vps.size())
        return;
    // One null or playing entry refuses the whole load, which lets the loop below and the ready
    // handler use the pointers without a test.
    if (std::any_of(vps.begin(), vps.end(),
                    [](plat::VideoPlayer* vp) { return !vp || vp->IsPlaying(); }))
        return;
    isPreparing = true;
    numFilesPrepared = 0;
    for (size_t i = 0; i < vps.size(); ++i) {
        vps[i]->Stop();
        vps[i]->url = FunctionsManager::GetStreamingAssetURL(fileNames[i]);
        vps[i]->Prepare();
    }
}

void VideoLoader::StopVideo() {
    for (plat::VideoPlayer* vp : vps)
        if (vp)
            vp->Stop();
    if (mVP)
        mVP->Stop();
    // The null test lets the players be stopped when there is no subtitle manager.
    if (SubtitleFileManager* subtitles = SubtitleFileManager::GetInstanceDirectly())
        subtitles->StopSubtitle();
    isPreparing = false;
}

} // namespace ghostline
