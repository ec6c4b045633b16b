// The memories page and the full-page video player of the whole game.
//
// The page shows a cover per memory video, locked until its condition holds. The player fades
// its panel in over a coloured backdrop, prepares the video, sizes it to the screen and plays
// it; the video's end (or a tap on the backdrop, unless the caller forbids it) stops it, hides
// the panel and runs the caller's end callback. A video that cannot be played ends the same
// way, so a story waiting on it goes on.
#pragma once

#include "foundation/SceneSingleton.h"
#include "phone/MemoryVideoData.h"
#include "phone/VideoPlayerUICtrler.h"
#include "platform/ui/Geometry.h"
#include "platform/ui/ObjectPool.h"

#include <functional>
#include <string>
#include <vector>

namespace plat {
class VideoPlayer;
}
namespace plat::ui {
class Button;
class Image;
class Node;
class RawImage;
class UIElement;
} // namespace plat::ui

namespace ghostline {

class MemoryVideoCtrler;
class SubtitleFileManager;

class MemoryPageCtrler : public SceneSingleton<MemoryPageCtrler> {
public:
    static constexpr const char* TitleCategory = "ZAVForum/";

    // --- scene values ---
    plat::ui::Node* coverTemplate = nullptr; // carries a MemoryVideoCtrler
    std::vector<MemoryVideoData> memVideoData;
    VideoPlayerUICtrler* videoPlayerUICtrler = nullptr;
    plat::ui::Node* videoUIRoot = nullptr;
    plat::VideoPlayer* videoPlayer = nullptr;
    plat::ui::RawImage* videoPlayerImg = nullptr;
    plat::ui::Button* bgBtn = nullptr;
    plat::ui::UIElement* videoPlayerElem = nullptr;
    std::vector<plat::Colour> bgColor;
    plat::ui::Image* vpBG = nullptr;
    // Shows the playing video's subtitles under the picture; none when null.
    SubtitleFileManager* subtitles = nullptr;

    // --- run-time state ---
    std::vector<MemoryVideoCtrler*> instances;
    bool oldFullScreenVal = false;
    VideoOrientation curOrientation = VideoOrientation::Landscape;
    std::function<void()> curEndCB;
    std::string curURL;

    // The screen's full-screen state: on while a video plays. (A desktop window has no
    // system bars to hide; the flag is what a phone build hands to its screen.)
    static inline bool fullScreen = false;

    void Init();
    void RefreshUI();
    void PrepareVideo(const std::string& url, int bgColorIndex, std::function<void()> endCB,
                      bool cannotBeStopped, VideoOrientation orientation);
    void PlayVideo();
    void EndVideo();
    void ReleaseTex();

    bool IsInitialised() const { return initialised; }
    // The subtitle file's base name of a video: "a/b/MC4517.mp4" -> "MC4517".
    static std::string SubtitleNameOf(const std::string& url);

private:
    void OnPrepared();

    plat::ui::ObjectPool pool;
    bool initialised = false;
    bool handlersAttached = false;
    int showHandler = 0, hideHandler = 0;
};

} // namespace ghostline
