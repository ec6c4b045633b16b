// The AR cards' video: played on its own player over the camera picture, sized to the AR
// canvas and turned when the card is held on its side.
#include "platform/core/Log.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Node.h"
#include "platform/ui/Texture.h"
#include "platform/video/VideoPlayer.h"
#include "story/FunctionsManager.h"

namespace ghostline {

void FunctionsManager::PlayARCardVideo(const std::string& fileName) {
    if (!arVideoPlayer) {
        plat::Log::Error("story functions: no AR video player for " + fileName);
        return;
    }
    ConnectARVideoOutput();
    if (arVideoPlayer->IsPlaying())
        arVideoPlayer->Stop();
    arVideoPlayer->url = GetStreamingAssetURL(fileName);
    arVideoPlayer->Play();
}

void FunctionsManager::ForgetARVideoPlayer(const plat::VideoPlayer* player) {
    if (!player || arVideoPlayer != player)
        return;
    arVideoPlayer = nullptr;
    arOutputConnected = false;
}

void FunctionsManager::ConnectARVideoOutput() {
    if (arOutputConnected || !arVideoPlayer)
        return;
    arOutputConnected = true;
    arVideoPlayer->prepareCompleted.Subscribe([this](plat::VideoPlayer&) { OnARVideoPrepared(); });
    arVideoPlayer->loopPointReached.Subscribe([this](plat::VideoPlayer&) { OnARVideoEnded(); });
    arVideoPlayer->errorReceived.Subscribe(
        [this](plat::VideoPlayer&, const std::string&) { OnARVideoEnded(); });
}

void FunctionsManager::OnARVideoPrepared() {
    // A picture buffer of half the video's width and its full height; the image shows it
    // at the ratio below whatever size the decoded pictures put into it.
    const int w = std::max(1, arVideoPlayer->Width() / 2), h = std::max(1, arVideoPlayer->Height());
    auto target = plat::ui::Texture::Make(plat::Image::Filled(w, h, 0, 0, 0, 0));
    arVideoPlayer->targetTexture = target;
    if (!arVideoImg)
        return;
    arVideoImg->texture = target;
    const float r = float(w) / float(h) * 0.5f;
    arVideoImg->quarterTurns = arVideoOrient != 0 ? 0 : 1;
    const plat::ui::Vec2 canvas =
        arRootCanvas ? arRootCanvas->CanvasSize() : plat::ui::Vec2{720, 1280};
    const bool wide = canvas.x > canvas.y;
    plat::ui::Vec2 size;
    if (arVideoOrient != 0)
        size =
            wide ? plat::ui::Vec2{r * canvas.y, canvas.y} : plat::ui::Vec2{canvas.x, canvas.x / r};
    else
        size =
            wide ? plat::ui::Vec2{r * canvas.x, canvas.x} : plat::ui::Vec2{canvas.y, canvas.y / r};
    size = plat::ui::Vec2{size.x * 0.9f, size.y * 0.9f};
    // The tree has no rotation: a turned picture takes its turned shape on screen.
    if (arVideoImg->quarterTurns != 0)
        size = plat::ui::Vec2{size.y, size.x};
    arVideoImg->GetNode().Place(plat::ui::Vec2{0.5f, 0.5f}, plat::ui::Vec2{}, size);
    arVideoImg->GetNode().SetActive(true);
}

void FunctionsManager::OnARVideoEnded() {
    arVideoPlayer->targetTexture = nullptr;
    if (!arVideoImg)
        return;
    arVideoImg->texture = nullptr;
    arVideoImg->GetNode().SetActive(false);
}

} // namespace ghostline
