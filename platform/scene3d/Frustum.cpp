#include "platform/scene3d/Frustum.h"

namespace plat {

Frustum::Frustum(const Mat4& m) {
    // Rows of the matrix combined: left, right, bottom, top, near, far (w +- x, y, z).
    for (int i = 0; i < 6; ++i) {
        int axis = i / 2;
        float sign = i % 2 == 0 ? 1.f : -1.f;
        Plane& p = planes[size_t(i)];
        p.n = {m.At(3, 0) + sign * m.At(axis, 0), m.At(3, 1) + sign * m.At(axis, 1),
               m.At(3, 2) + sign * m.At(axis, 2)};
        p.d = m.At(3, 3) + sign * m.At(axis, 3);
    }
}

bool Frustum::Intersects(const Aabb& box) const {
    if (box.Empty())
        return false;
    for (const Plane& p : planes) {
        // The corner farthest along the plane's normal.
        Vec3 v{p.n.x >= 0 ? box.max.x : box.min.x, p.n.y >= 0 ? box.max.y : box.min.y,
               p.n.z >= 0 ? box.max.z : box.min.z};
        if (Dot(p.n, v) + p.d < 0)
            return false;
    }
    return true;
}

} // namespace plat
