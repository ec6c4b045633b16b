// Captures the screen as an image one frame after the request. Only one capture can be
// pending: a request made meanwhile is dropped and its callback never runs.
//
// The picture comes from a capture source that the app installs (the renderer's last frame).
#pragma once

#include "foundation/SceneSingleton.h"
#include "platform/image/Image.h"

#include <functional>
#include <optional>

namespace ghostline {

class ScreenshotManager : public SceneSingleton<ScreenshotManager> {
public:
    static constexpr const char* RenderTag = "ScreenshotRender";

    using CaptureSource = std::function<std::optional<plat::Image>()>;
    // The app installs the renderer's frame capture here; without one, captures are empty.
    static void SetCaptureSource(CaptureSource source);

    // True while a capture is pending.
    bool isRendering = false;

    // The callback receives (and owns) the captured screen; an empty image when the screen
    // could not be captured (logged).
    void DoScreenshot(std::function<void(plat::Image)> callback);

private:
    plat::Routine CaptureRoutine(std::function<void(plat::Image)> callback);
};

} // namespace ghostline
