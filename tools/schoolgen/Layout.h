// The layout description of a 3D scene, one object a line:
//   node NAME x,y,z [parent=NAME] [key=value ...]
//   box  NAME x,y,z w,h,d TEXTURE [parent=NAME] [yaw=DEGREES] [key=value ...]
// Positions are the centre (of a box) in metres, relative to the parent; y is up. The other
// key=value pairs become the node's extras. '#' starts a comment.
#pragma once

#include "platform/scene3d/GltfModel.h"

#include <optional>
#include <string>

namespace schoolgen {

std::optional<plat::Model> BuildFromLayout(const std::string& text, const std::string& file,
                                           std::string& error);

} // namespace schoolgen
