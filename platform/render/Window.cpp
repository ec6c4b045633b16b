/*
 * Refuses a capture for a headless window, and otherwise hands the window's renderer and the path
 * to CaptureFrameToPng.
 */
#include "platform/render/Window.h"

#include "platform/core/Log.h"
#include "platform/render/FrameCapture.h"

namespace plat {

bool Window::CaptureToPng(const std::string& path) {
    if (IsHeadless()) {
        Log::Error("render: a headless window has no pixels to capture for " + path);
        return false;
    }
    return CaptureFrameToPng(GetRenderer(), path);
}

} // namespace plat
