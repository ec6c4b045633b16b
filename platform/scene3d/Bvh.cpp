/*
 * Sorts a mesh's triangles into a tree of boxes and finds the nearest front face a ray meets. The
 * constructor copies the usable triangles, then Build reorders them in place while appending nodes
 * parent first, so a leaf is a run of the triangle array and a left child sits right after its
 * parent. Raycast walks the tree with a local stack and a shrinking distance limit, and changes no
 * member.
 */
#include "platform/scene3d/Bvh.h"

#include <algorithm>
#include <cmath>

namespace plat {

namespace {

constexpr uint32_t kLeafSize = 4;

Vec3 Centroid(const Vec3& a, const Vec3& b, const Vec3& c) {
    return (a + b + c) * (1.f / 3);
}

// Möller-Trumbore, front faces only. Edges and corners count as inside (with a small
// tolerance) so that a ray through the seam of two triangles never slips between them.
bool HitTriangle(const Ray& ray, const Vec3& a, const Vec3& b, const Vec3& c, float& t) {
    constexpr float kEdge = 1e-6f;
    Vec3 e1 = b - a, e2 = c - a;
    Vec3 p = Cross(ray.direction, e2);
    float det = Dot(e1, p);
    // det is minus the dot product of the direction and the face normal Cross(e1, e2), so it is
    // positive only when the two oppose each other.
    if (det <= 1e-12f) // back face or parallel
        return false;
    float inv = 1 / det;
    Vec3 s = ray.origin - a;
    float u = Dot(s, p) * inv;
    if (u < -kEdge || u > 1 + kEdge)
        return false;
    Vec3 q = Cross(s, e1);
    float v = Dot(ray.direction, q) * inv;
    if (v < -kEdge || u + v > 1 + kEdge)
        return false;
    // t counts in lengths of ray.direction, so it is a distance only for a unit direction.
    t = Dot(e2, q) * inv;
    return t >= 0;
}

} // namespace

Bvh::Bvh(const std::vector<Vec3>& positions, const std::vector<uint32_t>& indices) {
    tris.reserve(indices.size() / 3);
    for (size_t i = 0; i + 2 < indices.size(); i += 3) {
        uint32_t ia = indices[i], ib = indices[i + 1], ic = indices[i + 2];
        if (ia >= positions.size() || ib >= positions.size() || ic >= positions.size())
            continue;
        // The place in the index list is stored because skipped triangles and the reordering in
        // Build change the place in tris.
        tris.push_back({positions[ia], positions[ib], positions[ic], uint32_t(i / 3)});
    }
    if (tris.empty())
        return;
    nodes.reserve(2 * tris.size() / kLeafSize + 1);
    Build(0, uint32_t(tris.size()), 1);
}

uint32_t Bvh::Build(uint32_t first, uint32_t count, int level) {
    depth = std::max(depth, level);
    // The node is held by index because the recursive calls append to nodes and may reallocate it:
    // ten triangles make 7 nodes where 2 * 10 / 4 + 1 = 6 were reserved.
    uint32_t at = uint32_t(nodes.size());
    nodes.push_back({});
    Aabb box, centres;
    for (uint32_t i = first; i < first + count; ++i) {
        box.Grow(tris[i].a);
        box.Grow(tris[i].b);
        box.Grow(tris[i].c);
        centres.Grow(Centroid(tris[i].a, tris[i].b, tris[i].c));
    }
    nodes[at].box = box;
    if (count <= kLeafSize) {
        nodes[at].first = first;
        nodes[at].count = count;
        return at;
    }
    // Median split along the longest side of the centres' box.
    Vec3 ext = centres.max - centres.min;
    int axis = ext.x >= ext.y && ext.x >= ext.z ? 0 : (ext.y >= ext.z ? 1 : 2);
    auto key = [axis](const Tri& t) {
        Vec3 c = Centroid(t.a, t.b, t.c);
        return axis == 0 ? c.x : axis == 1 ? c.y : c.z;
    };
    // Splitting by count fills both halves even when all centroids coincide. Five triangles split
    // into 2 and 3, so no leaf is empty and a count of 0 can mark an inner node.
    uint32_t half = count / 2;
    std::nth_element(tris.begin() + first, tris.begin() + first + half,
                     tris.begin() + first + count,
                     [&](const Tri& l, const Tri& r) { return key(l) < key(r); });
    Build(first, half, level + 1);
    uint32_t right = Build(first + half, count - half, level + 1);
    nodes[at].first = right;
    nodes[at].count = 0;
    return at;
}

bool Bvh::Raycast(const Ray& ray, float maxDist, RayHit& hit) const {
    if (nodes.empty())
        return false;
    float best = maxDist;
    const Tri* bestTri = nullptr;
    // A median split halves every level: 2 x depth entries suffice for any mesh in memory.
    uint32_t stack[128];
    int top = 0;
    if (RayBoxEntry(ray, nodes[0].box, best) < 0)
        return false;
    stack[top++] = 0;
    while (top > 0) {
        const Node& node = nodes[stack[--top]];
        if (node.count > 0) {
            for (uint32_t i = node.first; i < node.first + node.count; ++i) {
                float t;
                // Boxes are tested when pushed, so a popped node may lie beyond a hit found since;
                // this comparison rejects its triangles.
                if (HitTriangle(ray, tris[i].a, tris[i].b, tris[i].c, t) && t <= best) {
                    best = t;
                    bestTri = &tris[i];
                }
            }
            continue;
        }
        uint32_t left = uint32_t(&node - nodes.data()) + 1, right = node.first;
        float tl = RayBoxEntry(ray, nodes[left].box, best);
        float tr = RayBoxEntry(ray, nodes[right].box, best);
        // The nearer child is visited first: pushed last.
        if (tl >= 0 && tr >= 0) {
            if (tl <= tr) {
                stack[top++] = right;
                stack[top++] = left;
            } else {
                stack[top++] = left;
                stack[top++] = right;
            }
        } else if (tl >= 0) {
            stack[top++] = left;
        } else if (tr >= 0) {
            stack[top++] = right;
        }
    }
    if (!bestTri)
        return false;
    hit.distance = best;
    hit.point = ray.origin + ray.direction * best;
    // Only front faces are hit, so the winding normal already points against the ray.
    hit.normal = Normalized(Cross(bestTri->b - bestTri->a, bestTri->c - bestTri->a));
    hit.triangle = bestTri->index;
    return true;
}

} // namespace plat
