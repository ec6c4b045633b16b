// Pictures for the UI: a texture holds the pixels (the renderer's copy is made on first draw
// and dropped when the texture goes), a sprite is a part of a texture. A texture that can make
// its pixels again (read from a file, or painted in code) does not keep them beside the
// renderer's copy: it makes them again when another renderer (a rebuilt window) needs them.
// A shared picture is shown without a copy.
#pragma once

#include "platform/image/Image.h"
#include "platform/render/RenderTypes.h"
#include "platform/ui/Geometry.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>

namespace plat::ui {

class Texture {
public:
    explicit Texture(plat::Image image)
        : pixels(std::move(image)), width(pixels.width), height(pixels.height) {}
    static std::shared_ptr<Texture> Make(plat::Image image) {
        return std::make_shared<Texture>(std::move(image));
    }
    // Shows `image` as it is, sharing it with whoever else keeps it (it must not change).
    static std::shared_ptr<Texture> Share(std::shared_ptr<const plat::Image> image);
    // Null (and the loader's error line) when the file cannot be read. The pixels are read
    // again when first drawn: a picture of a page not shown yet holds nothing.
    static std::shared_ptr<Texture> FromFile(const std::string& path);
    // A width x height picture painted by `paint` when first drawn, and again whenever another
    // renderer needs it (`paint` must paint the same picture every time): pictures drawn in
    // code for pages not shown yet cost the start nothing.
    static std::shared_ptr<Texture> Painted(int width, int height,
                                            std::function<plat::Image()> paint);
    // The same for a picture whose every pixel is `colour` and only the alpha varies (an
    // icon, a dot): the renderer may keep just the alpha, beside the text's glyphs.
    static std::shared_ptr<Texture> PaintedInOneColour(int width, int height,
                                                       const plat::Colour& colour,
                                                       std::function<plat::Image()> paint);
    // The colour of every pixel of a one-coloured picture; none for the others.
    const std::optional<plat::Colour>& OneColour() const { return oneColour; }

    // The pixels held; empty for a texture that can make them again once they went to the
    // renderer.
    const plat::Image& Pixels() const { return shared ? *shared : pixels; }
    int Width() const { return width; }
    int Height() const { return height; }
    // The pixels for an upload, made again when they were let go; empty when there are none
    // (the file is gone: logged).
    const plat::Image& PixelsForUpload();
    // The renderer has its copy: a texture that can make its pixels again lets them go.
    void Uploaded();
    // New pixels; the renderer's copy is refreshed at the next draw.
    void SetPixels(plat::Image image) {
        Own(std::move(image));
        ++version;
    }
    // The same, handing back the old pixels for reuse (the frames of a video).
    plat::Image SwapPixels(plat::Image image) {
        plat::Image old = shared ? *shared : std::move(pixels);
        Own(std::move(image));
        ++version;
        return old;
    }
    uint64_t Version() const { return version; }

private:
    void Own(plat::Image image) {
        pixels = std::move(image);
        shared.reset();
        source = nullptr;
        oneColour.reset();
        width = pixels.width;
        height = pixels.height;
    }

    plat::Image pixels;
    std::shared_ptr<const plat::Image> shared;
    std::function<plat::Image()> source; // makes the pixels again
    std::optional<plat::Colour> oneColour;
    int width = 0, height = 0;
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
