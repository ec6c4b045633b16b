// The video engine on FFmpeg: demuxing, decoding, pictures scaled to RGBA and sound resampled
// to the audio output's format.
#pragma once

#include "platform/video/VideoEngine.h"

namespace plat {

struct ModuleHost;

// The one engine of a process (FFmpeg's global settings are set once, here).
const VideoEngine& FfmpegVideoEngine(const ModuleHost& host);

} // namespace plat
