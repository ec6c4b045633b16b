// The generated textures of the 3D scenes, by name.
#pragma once

#include "platform/image/Image.h"

#include <optional>
#include <string>

namespace schoolgen {

// Nothing for an unknown name.
std::optional<plat::Image> MakeTexture(const std::string& name);

} // namespace schoolgen
