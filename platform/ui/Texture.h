// Pictures for the UI: a texture holds the pixels (the renderer's copy is made on first draw
// and dropped when the texture goes), a sprite is a part of a texture.
#pragma once

#include "platform/image/Image.h"
#include "platform/render/RenderTypes.h"
#include "platform/ui/Geometry.h"

#include <cstdint>
#include <memory>
#include <string>
#include <utility>

namespace plat::ui {

class Texture {
public:
    explicit Texture(plat::Image image) : pixels(std::move(image)) {}
    static std::shared_ptr<Texture> Make(plat::Image image) {
        return std::make_shared<Texture>(std::move(image));
    }
    // Null (and the loader's error line) when the file cannot be read.
    static std::shared_ptr<Texture> FromFile(const std::string& path);

    const plat::Image& Pixels() const { return pixels; }
    int Width() const { return pixels.width; }
    int Height() const { return pixels.height; }
    // New pixels; the renderer's copy is refreshed at the next draw.
    void SetPixels(plat::Image image) {
        pixels = std::move(image);
        ++version;
    }
    // The same, handing back the old pixels for reuse (the frames of a video).
    plat::Image SwapPixels(plat::Image image) {
        std::swap(pixels, image);
        ++version;
        return image;
    }
    uint64_t Version() const { return version; }

private:
    plat::Image pixels;
    uint64_t version = 1;
};

struct Sprite {
    std::shared_ptr<Texture> texture;
    plat::Rect uv{0, 0, 1, 1}; // part of the texture, 0..1, y down

    explicit operator bool() const { return bool(texture); }
    // Pixel size of the part shown.
    Vec2 Size() const {
        if (!texture)
            return {0, 0};
        return {texture->Width() * uv.w, texture->Height() * uv.h};
    }
    bool operator==(const Sprite&) const = default;
};

} // namespace plat::ui
