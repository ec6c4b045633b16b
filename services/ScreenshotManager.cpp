/*
 * Hands the screen's picture to a callback by way of a short routine. The capture source is shared
 * by the whole program, while isRendering belongs to the manager and is raised and cleared by the
 * routine. A failed capture still reaches the callback, so the caller must check for an empty
 * image.
 */
#include "services/ScreenshotManager.h"

#include "platform/core/Log.h"

namespace ghostline {

namespace {
ScreenshotManager::CaptureSource& Source() {
    static ScreenshotManager::CaptureSource source;
    return source;
}
} // namespace

void ScreenshotManager::SetCaptureSource(CaptureSource source) {
    Source() = std::move(source);
}

void ScreenshotManager::DoScreenshot(std::function<void(plat::Image)> callback) {
    if (isRendering)
        return;
    StartRoutine(RenderTag, plat::TagRule::DropIfRunning, CaptureRoutine(std::move(callback)));
}

plat::Routine ScreenshotManager::CaptureRoutine(std::function<void(plat::Image)> callback) {
    // Cleared however the routine ends, so that a cancelled capture does not block the next.
    struct Pending {
        bool& flag;
        ~Pending() { flag = false; }
    } pending{isRendering};
    isRendering = true;
    co_await plat::WaitFrames(1);
    std::optional<plat::Image> shot;
    if (Source())
        shot = Source()();
    if (!shot || shot->Empty()) {
        plat::Log::Error("screenshot: the screen could not be captured");
        shot = plat::Image{};
    }
    // The guard clears isRendering only after this call, so a DoScreenshot made inside the
    // callback is dropped.
    if (callback)
        callback(std::move(*shot));
}

} // namespace ghostline
