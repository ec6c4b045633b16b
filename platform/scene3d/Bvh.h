// A bounding-volume hierarchy over one collider's triangles: the raycast structure of the 3D
// scenes. Built once from the collider's mesh (in its own space); a ray visits only the boxes
// it enters, nearest first, so a cast costs about the depth of the tree.
#pragma once

#include "platform/scene3d/Bounds.h"

#include <cstdint>
#include <vector>

namespace plat {

struct RayHit {
    float distance = 0;
    Vec3 point;
    Vec3 normal;           // of the face hit, towards the ray's origin
    uint32_t triangle = 0; // index of the triangle (three indices each)
};

class Bvh {
public:
    Bvh() = default;
    // positions and three indices per triangle; indices out of range are skipped.
    Bvh(const std::vector<Vec3>& positions, const std::vector<uint32_t>& indices);

    // The nearest front face within maxDist (back faces are not hit, so a ray that starts
    // inside a closed mesh sees nothing); false when nothing is hit.
    bool Raycast(const Ray& ray, float maxDist, RayHit& hit) const;

    const Aabb& Bounds() const { return nodes.empty() ? empty : nodes.front().box; }
    size_t TriangleCount() const { return tris.size(); }
    size_t NodeCount() const { return nodes.size(); }
    int Depth() const { return depth; }

private:
    struct Tri {
        Vec3 a, b, c;
        uint32_t index;
    };
    struct Node {
        Aabb box;
        uint32_t first = 0; // leaf: first triangle; inner: index of the right child
        uint32_t count = 0; // leaf: triangle count; 0 for an inner node (left child follows)
    };
    uint32_t Build(uint32_t first, uint32_t count, int level);

    std::vector<Tri> tris;
    std::vector<Node> nodes;
    int depth = 0;
    Aabb empty;
};

} // namespace plat
