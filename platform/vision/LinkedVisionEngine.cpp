// The vision engine linked into the program itself (tests, tools, the benchmarks); the game
// opens it from the vision module instead.
#include "platform/os/SharedModule.h"
#include "platform/vision/CvVisionEngine.h"

namespace plat::ar {

const VisionEngine* GetVisionEngine() {
    return &CvVisionEngine(ProgramModuleHost());
}

} // namespace plat::ar
