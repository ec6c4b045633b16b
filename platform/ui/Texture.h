// Pictures for the UI: a texture holds the pixels (the renderer's copy is made on first draw
// and dropped when the texture goes), a sprite is a part of a texture.
#pragma once

#include "platform/image/Image.h"
#include "platform/render/RenderTypes.h"
#include "platform/ui/Geometry.h"

#include <cstdint>
#include <functional>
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
    // Pixels of a known size painted when first asked for (at the first draw, usually):
    // pictures drawn in code for pages not shown yet cost the start nothing. `paint` answers
    // a width x height image.
    static std::shared_ptr<Texture> Painted(int width, int height,
                                            std::function<plat::Image()> paint) {
        auto texture = std::make_shared<Texture>(plat::Image{});
        texture->paint = std::move(paint);
        texture->paintWidth = width;
        texture->paintHeight = height;
        return texture;
    }
    // Null (and the loader's error line) when the file cannot be read.
    static std::shared_ptr<Texture> FromFile(const std::string& path);

    const plat::Image& Pixels() const {
        if (paint)
            pixels = std::exchange(paint, nullptr)();
        return pixels;
    }
    int Width() const { return paint ? paintWidth : pixels.width; }
    int Height() const { return paint ? paintHeight : pixels.height; }
    // New pixels; the renderer's copy is refreshed at the next draw.
    void SetPixels(plat::Image image) {
        paint = nullptr;
        pixels = std::move(image);
        ++version;
    }
    // The same, handing back the old pixels for reuse (the frames of a video).
    plat::Image SwapPixels(plat::Image image) {
        paint = nullptr;
        std::swap(pixels, image);
        ++version;
        return image;
    }
    uint64_t Version() const { return version; }

private:
    mutable plat::Image pixels;
    uint64_t version = 1;
    mutable std::function<plat::Image()> paint; // set by Painted until the pixels are asked for
    int paintWidth = 0, paintHeight = 0;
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
