/*
 * Builds textures from a shared image, a file or a paint function, and supplies their pixels for
 * upload. File and painted textures start with a size and a source but no pixels; PixelsForUpload
 * runs the source when the pixels are missing, and Uploaded lets them go again.
 */
#include "platform/ui/Texture.h"

namespace plat::ui {

std::shared_ptr<Texture> Texture::Share(std::shared_ptr<const plat::Image> image) {
    auto texture = std::make_shared<Texture>(plat::Image{});
    // A null image still gives a texture, of size 0 by 0.
    if (image) {
        texture->width = image->width;
        texture->height = image->height;
        texture->shared = std::move(image);
    }
    return texture;
}

std::shared_ptr<Texture> Texture::FromFile(const std::string& path) {
    // Read once for its size and to know it can be read at all.
    auto image = plat::LoadImageFile(path);
    if (!image)
        return nullptr;
    auto texture = std::make_shared<Texture>(plat::Image{});
    texture->width = image->width;
    texture->height = image->height;
    // The image read above is dropped on return. Should the later read fail, the source yields an
    // empty image.
    texture->source = [path] { return plat::LoadImageFile(path).value_or(plat::Image{}); };
    return texture;
}

std::shared_ptr<Texture> Texture::Painted(int width, int height,
                                          std::function<plat::Image()> paint) {
    auto texture = std::make_shared<Texture>(plat::Image{});
    texture->width = width;
    texture->height = height;
    texture->source = std::move(paint);
    return texture;
}

std::shared_ptr<Texture> Texture::PaintedInOneColour(int width, int height,
                                                     const plat::Colour& colour,
                                                     std::function<plat::Image()> paint) {
    auto texture = Painted(width, height, std::move(paint));
    texture->oneColour = colour;
    return texture;
}

const plat::Image& Texture::PixelsForUpload() {
    if (Pixels().Empty() && source) {
        // A file changed meanwhile shows what it shows now, at its new size.
        pixels = source();
        // An empty result leaves the last known size in place.
        if (!pixels.Empty()) {
            width = pixels.width;
            height = pixels.height;
        }
    }
    return Pixels();
}

void Texture::Uploaded() {
    // Without a source the pixels could not be made again, so they are kept. This also empties the
    // image that PixelsForUpload returned by reference, so the upload must be done with it.
    if (source)
        pixels = plat::Image{};
}

} // namespace plat::ui
