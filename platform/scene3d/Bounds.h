// Axis-aligned boxes and rays for culling and raycasts.
#pragma once

#include "platform/render/Math3D.h"

#include <algorithm>
#include <limits>

namespace plat {

struct Aabb {
    Vec3 min{std::numeric_limits<float>::max(), std::numeric_limits<float>::max(),
             std::numeric_limits<float>::max()};
    Vec3 max{std::numeric_limits<float>::lowest(), std::numeric_limits<float>::lowest(),
             std::numeric_limits<float>::lowest()};

    bool Empty() const { return min.x > max.x; }
    void Grow(const Vec3& p) {
        min = {std::min(min.x, p.x), std::min(min.y, p.y), std::min(min.z, p.z)};
        max = {std::max(max.x, p.x), std::max(max.y, p.y), std::max(max.z, p.z)};
    }
    void Grow(const Aabb& b) {
        if (!b.Empty()) {
            Grow(b.min);
            Grow(b.max);
        }
    }
    Vec3 Centre() const { return (min + max) * 0.5f; }
    bool Contains(const Vec3& p) const {
        return p.x >= min.x && p.y >= min.y && p.z >= min.z && p.x <= max.x && p.y <= max.y &&
               p.z <= max.z;
    }
    // The box around this one after the transform (its eight corners).
    Aabb Transformed(const Mat4& m) const;
};

struct Ray {
    Vec3 origin;
    Vec3 direction; // unit length
};

// The entry distance of the ray into the box within [0, maxDist], or a negative value when it
// misses. A ray that starts inside enters at 0.
float RayBoxEntry(const Ray& ray, const Aabb& box, float maxDist);

// The inverse of an affine transform (rotation, translation, positive scale).
Mat4 InverseAffine(const Mat4& m);
Vec3 TransformDirection(const Mat4& m, const Vec3& d);

} // namespace plat
