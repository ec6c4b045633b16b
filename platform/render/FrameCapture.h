// Writing captured frames to files (used by `ghostline --screenshot FILE --frames N`).
#pragma once

#include "platform/image/Image.h"
#include "platform/render/Renderer.h"

#include <string>

namespace plat {

// PNG through SDL_image; false and an error line on failure.
bool WritePng(const Image& image, const std::string& path);
// Captures the renderer's last frame and writes it as PNG.
bool CaptureFrameToPng(Renderer& renderer, const std::string& path);

} // namespace plat
