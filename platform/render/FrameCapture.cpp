/*
 * Takes the renderer's last frame as an image and saves it as a PNG through SDL, with failures
 * logged and answered as false.
 */
#include "platform/render/FrameCapture.h"

#include "platform/core/Log.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>

#include <filesystem>

namespace plat {

bool WritePng(const Image& image, const std::string& path) {
    // SDL gets a bare pointer and reads width * 4 bytes for each row, so a short buffer must stop
    // here: 2x2 needs 16.
    if (image.Empty() || image.rgba.size() < size_t(image.width) * image.height * 4) {
        Log::Error("render: no picture to write to " + path);
        return false;
    }
    std::error_code ec;
    auto parent = std::filesystem::path(path).parent_path();
    if (!parent.empty())
        std::filesystem::create_directories(parent, ec);
    // The surface borrows the pixels without copying, so image must outlive it.
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(
        const_cast<uint8_t*>(image.rgba.data()), image.width, image.height, 32, image.width * 4,
        SDL_PIXELFORMAT_RGBA32);
    if (!surface) {
        Log::Error(std::string("render: cannot wrap the picture: ") + SDL_GetError());
        return false;
    }
    int rc = IMG_SavePNG(surface, path.c_str());
    SDL_FreeSurface(surface);
    if (rc != 0) {
        Log::Error("render: cannot write " + path + ": " + IMG_GetError());
        return false;
    }
    return true;
}

bool CaptureFrameToPng(Renderer& renderer, const std::string& path) {
    auto frame = renderer.CaptureFrame();
    if (!frame) {
        Log::Error("render: no frame to capture for " + path);
        return false;
    }
    return WritePng(*frame, path);
}

} // namespace plat
