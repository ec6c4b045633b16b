/*
 * Builds one lockable cover per memory video and runs the full-page player. PrepareVideo stores
 * the request and shows the panel, the end of the fade calls PlayVideo, and the player's prepare
 * event leads to OnPrepared, which starts the picture and subtitles. EndVideo undoes this, and
 * ReleaseTex drops the frame texture once the panel is hidden. The stored URL, orientation and end
 * callback belong to one video at a time, so a new request replaces them. Init must run after the
 * scene pointers are set.
 */
#include "phone/MemoryPageCtrler.h"

#include "media/SubtitleFileManager.h"

#include "phone/MemoryVideoCtrler.h"
#include "platform/core/Log.h"
#include "platform/fs/Paths.h"
#include "platform/localization/Localization.h"
#include "platform/ui/Button.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Node.h"
#include "platform/ui/Texture.h"
#include "platform/ui/UIAnimation.h"
#include "platform/video/VideoPlayer.h"
#include "story/FunctionsManager.h"

namespace ghostline {

void MemoryPageCtrler::Init() {
    // Guarded apart from the covers, so an Init made before the player exists can be repeated
    // later to subscribe, and a repeat never subscribes twice.
    if (!handlersAttached && videoPlayer) {
        handlersAttached = true;
        videoPlayer->loopPointReached.Subscribe([this](plat::VideoPlayer&) { EndVideo(); });
        videoPlayer->prepareCompleted.Subscribe([this](plat::VideoPlayer&) { OnPrepared(); });
        // A video that cannot play ends like one that played: the caller goes on.
        videoPlayer->errorReceived.Subscribe(
            [this](plat::VideoPlayer&, const std::string&) { EndVideo(); });
    }
    if (initialised)
        return; // the covers are built once
    initialised = true;
    if (!coverTemplate || !videoUIRoot)
        return;
    // One cover is pushed per entry, in order, and the loop stops at the first failure, so
    // instances[i] belongs to memVideoData[i]. RefreshUI pairs them by that index.
    for (const MemoryVideoData& data : memVideoData) {
        plat::ui::Node& node = pool.Spawn(*coverTemplate, *videoUIRoot);
        auto* cover = node.GetWidget<MemoryVideoCtrler>();
        if (!cover) {
            plat::Log::Error("memories: the cover template has no MemoryVideoCtrler");
            pool.Despawn(node);
            return;
        }
        // Must come before the setters: SetLock, SetVideoCover and SetLabel skip the parts that
        // have not been found yet.
        cover->BindView();
        cover->SetLock(!data.Unlocked());
        cover->SetUrl(FunctionsManager::GetStreamingAssetURL(data.fileName));
        if (auto picture = plat::ui::Texture::FromFile(plat::Paths::ContentDir() +
                                                       "/pictures/memories/" + data.imgName))
            cover->SetVideoCover(std::move(picture));
        cover->SetLabel(
            plat::Localization::Shared().Translate(std::string(TitleCategory) + data.videoNameKey));
        node.SetActive(true);
        instances.push_back(cover);
    }
}

// Asks each condition again and applies the answer to the existing cover; covers are neither added
// nor removed here.
void MemoryPageCtrler::RefreshUI() {
    for (size_t i = 0; i < instances.size() && i < memVideoData.size(); ++i)
        instances[i]->SetLock(!memVideoData[i].Unlocked());
}

void MemoryPageCtrler::PrepareVideo(const std::string& url, int bgColorIndex,
                                    std::function<void()> endCB, bool cannotBeStopped,
                                    VideoOrientation orientation) {
    curEndCB = std::move(endCB);
    curURL = url;
    curOrientation = orientation;
    if (bgBtn) {
        // The backdrop outlives each video, so the previous video's tap handler is removed first.
        // Otherwise a video that cannot be stopped would still end on a tap.
        bgBtn->onClick.RemoveAllListeners();
        if (!cannotBeStopped)
            bgBtn->onClick.AddListener([this] { EndVideo(); });
    }
    // An index outside the list keeps the backdrop's current colour.
    if (vpBG && bgColorIndex >= 0 && size_t(bgColorIndex) < bgColor.size())
        vpBG->SetColor(bgColor[size_t(bgColorIndex)]);
    // Without a panel there is no fade to wait for, so playing starts at once.
    if (!videoPlayerElem) {
        PlayVideo();
        return;
    }
    // The old handlers are removed by their stored ids, so that one fade starts one PlayVideo
    // however many videos have been shown.
    videoPlayerElem->onShowFinished.RemoveListener(showHandler);
    videoPlayerElem->onHideFinished.RemoveListener(hideHandler);
    showHandler = videoPlayerElem->onShowFinished.AddListener([this] { PlayVideo(); });
    hideHandler = videoPlayerElem->onHideFinished.AddListener([this] { ReleaseTex(); });
    videoPlayerElem->Show();
}

void MemoryPageCtrler::PlayVideo() {
    if (!videoPlayer) {
        plat::Log::Error("memories: no video player for " + curURL);
        EndVideo();
        return;
    }
    videoPlayer->url = curURL;
    videoPlayer->Prepare();
}

void MemoryPageCtrler::OnPrepared() {
    const int w = videoPlayer->Width(), h = videoPlayer->Height();
    // Starts fully transparent, so nothing shows in the picture before the first frame. The image
    // and the player share this one texture: the player draws into it and the image displays it.
    auto buffer = plat::ui::Texture::Make(plat::Image::Filled(w, h, 0, 0, 0, 0));
    oldFullScreenVal = fullScreen;
    fullScreen = true;
    // A 1920 by 1080 video gives a ratio of about 1.78. The height test avoids a division by zero
    // and leaves the earlier size.
    if (videoPlayerUICtrler && h > 0)
        videoPlayerUICtrler->SetVideoPlayerSize(float(w) / float(h), curOrientation);
    if (videoPlayerImg)
        videoPlayerImg->texture = buffer;
    videoPlayer->targetTexture = buffer;
    videoPlayer->Play();
    if (subtitles)
        subtitles->PlaySubtitleFile(SubtitleNameOf(curURL));
    if (vpBG)
        vpBG->SetEnabled(true);
    if (videoPlayerImg)
        videoPlayerImg->SetEnabled(true);
}

// Reached from the video's end, a player error, a backdrop tap, or PlayVideo when there is no
// player.
void MemoryPageCtrler::EndVideo() {
    if (videoPlayer)
        videoPlayer->Stop();
    if (subtitles)
        subtitles->StopSubtitle();
    if (videoPlayerElem)
        videoPlayerElem->Hide();
    // Forgotten before it runs: a callback that starts the next video keeps that one's.
    std::function<void()> endCB = std::exchange(curEndCB, nullptr);
    if (endCB)
        endCB();
    fullScreen = oldFullScreenVal;
    // With a panel, its hide handler releases the texture after the fade, so the last frame stays
    // visible until then.
    if (!videoPlayerElem)
        ReleaseTex();
}

std::string MemoryPageCtrler::SubtitleNameOf(const std::string& url) {
    // The folder part goes first, so a dot in a folder name is never taken for the extension:
    // "a/b.c/clip" gives "clip", and "x.en.mp4" gives "x.en". A name whose last dot is its first
    // character, like ".mp4", stays whole.
    const size_t slash = url.find_last_of('/');
    std::string name = slash == std::string::npos ? url : url.substr(slash + 1);
    const size_t dot = name.find_last_of('.');
    return dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
}

void MemoryPageCtrler::ReleaseTex() {
    if (videoPlayerImg) {
        videoPlayerImg->texture = nullptr;
        videoPlayerImg->SetEnabled(false);
    }
    if (videoPlayer)
        videoPlayer->targetTexture = nullptr;
    if (vpBG)
        vpBG->SetEnabled(false);
}

} // namespace ghostline
