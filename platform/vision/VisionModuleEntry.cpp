// The vision module's entry: the engine, for a program of the same build.
#include "platform/os/SharedModule.h"
#include "platform/vision/CvVisionEngine.h"

GHOSTLINE_MODULE_ENTRY const void* ghostline_vision_engine(const plat::ModuleHost* host) {
    if (!host || host->version != plat::ModuleHost::kVersion || !host->log)
        return nullptr;
    return &plat::ar::CvVisionEngine(*host);
}
