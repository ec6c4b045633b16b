// The vision engine on OpenCV: ORB features of the card pictures (kept in a cache folder),
// detection with FrameDetector, pyramidal optical flow between frames, and the perspective
// warp of a picture onto a card.
#pragma once

#include "platform/ar/VisionEngine.h"

namespace plat {
struct ModuleHost;
}

namespace plat::ar {

// The one engine of a process; its lines go to `host`.
const VisionEngine& CvVisionEngine(const ModuleHost& host);

} // namespace plat::ar
