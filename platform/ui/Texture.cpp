#include "platform/ui/Texture.h"

namespace plat::ui {

std::shared_ptr<Texture> Texture::Share(std::shared_ptr<const plat::Image> image) {
    auto texture = std::make_shared<Texture>(plat::Image{});
    if (image) {
        texture->width = image->width;
        texture->height = image->height;
        texture->shared = std::move(image);
    }
    return texture;
}

std::shared_ptr<Texture> Texture::FromFile(const std::string& path) {
    auto image = plat::LoadImageFile(path);
    if (!image)
        return nullptr;
    auto texture = Make(std::move(*image));
    texture->file = path;
    return texture;
}

const plat::Image& Texture::PixelsForUpload() {
    if (Pixels().Empty() && !file.empty()) {
        // Read again at the size it had: a file changed meanwhile shows what it shows now.
        if (auto image = plat::LoadImageFile(file)) {
            pixels = std::move(*image);
            width = pixels.width;
            height = pixels.height;
        }
    }
    return Pixels();
}

void Texture::Uploaded() {
    if (!file.empty())
        pixels = plat::Image{};
}

} // namespace plat::ui
