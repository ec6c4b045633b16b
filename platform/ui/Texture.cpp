#include "platform/ui/Texture.h"

namespace plat::ui {

std::shared_ptr<Texture> Texture::FromFile(const std::string& path) {
    auto image = plat::LoadImageFile(path);
    if (!image)
        return nullptr;
    return Make(std::move(*image));
}

} // namespace plat::ui
