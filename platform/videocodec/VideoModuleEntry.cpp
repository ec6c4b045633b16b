// The video module's entry: the engine, for a program of the same build.
#include "platform/os/SharedModule.h"
#include "platform/videocodec/FfmpegVideoEngine.h"

GHOSTLINE_MODULE_ENTRY const void* ghostline_video_engine(const plat::ModuleHost* host) {
    if (!host || host->version != plat::ModuleHost::kVersion || !host->log)
        return nullptr;
    return &plat::FfmpegVideoEngine(*host);
}
