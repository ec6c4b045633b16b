// The video engine linked into the program itself (tests, tools, the benchmarks); the game
// opens it from the video module instead.
#include "platform/os/SharedModule.h"
#include "platform/videocodec/FfmpegVideoEngine.h"

namespace plat {

const VideoEngine* GetVideoEngine() {
    return &FfmpegVideoEngine(ProgramModuleHost());
}

} // namespace plat
