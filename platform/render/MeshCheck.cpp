/*
 * Checks for emptiness, then the index count, then the range, and reports the first failure; with
 * 4 vertices, index 4 is refused because the last usable one is 3.
 */
#include "platform/render/MeshCheck.h"

namespace plat {

std::string MeshDataProblem(const MeshData& data) {
    if (data.vertices.empty() || data.indices.empty())
        return "mesh without triangles";
    if (data.indices.size() % 3 != 0)
        return "mesh index count " + std::to_string(data.indices.size()) +
               " is not a multiple of 3";
    for (uint32_t i : data.indices)
        if (i >= data.vertices.size())
            return "mesh index " + std::to_string(i) + " beyond its " +
                   std::to_string(data.vertices.size()) + " vertices";
    return {};
}

} // namespace plat
