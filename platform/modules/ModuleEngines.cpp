// The game's video and vision engines, each opened from its module the first time it is asked
// for (the lookup is made once). The video engine is asked for on a decoder's worker, so what
// its opening says waits for the main thread.
#include "platform/ar/VisionEngine.h"
#include "platform/os/SharedModule.h"
#include "platform/video/VideoEngine.h"

namespace plat {

const VideoEngine* GetVideoEngine() {
    static const VideoEngine* engine = static_cast<const VideoEngine*>(
        OpenModule("libghostline-video.so", "ghostline_video_engine", "videos will not play",
                   /*deferLog=*/true));
    return engine;
}

namespace ar {

const VisionEngine* GetVisionEngine() {
    static const VisionEngine* engine = static_cast<const VisionEngine*>(OpenModule(
        "libghostline-ar.so", "ghostline_vision_engine", "AR cards will not be recognised"));
    return engine;
}

} // namespace ar

} // namespace plat
