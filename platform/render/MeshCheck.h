// The checks every renderer makes before it accepts mesh data.
#pragma once

#include "platform/render/Mesh.h"

#include <string>

namespace plat {

// Empty when the data is usable, else what is wrong with it.
std::string MeshDataProblem(const MeshData& data);

} // namespace plat
