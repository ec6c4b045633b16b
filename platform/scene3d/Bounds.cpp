/*
 * Carries boxes and directions through a matrix, inverts affine matrices and finds where a ray
 * enters a box. No state is kept. Matrices are read as At(row, column), with the translation in
 * column 3.
 */
#include "platform/scene3d/Bounds.h"

#include <cmath>

namespace plat {

Aabb Aabb::Transformed(const Mat4& m) const {
    Aabb out;
    if (Empty())
        return out;
    // Bits 0, 1 and 2 of i pick max or min on x, y and z: i = 5 gives (max.x, min.y, max.z).
    for (int i = 0; i < 8; ++i)
        out.Grow(m.TransformPoint(
            {i & 1 ? max.x : min.x, i & 2 ? max.y : min.y, i & 4 ? max.z : min.z}));
    return out;
}

float RayBoxEntry(const Ray& ray, const Aabb& box, float maxDist) {
    float tMin = 0, tMax = maxDist;
    const float o[3] = {ray.origin.x, ray.origin.y, ray.origin.z};
    const float d[3] = {ray.direction.x, ray.direction.y, ray.direction.z};
    const float lo[3] = {box.min.x, box.min.y, box.min.z};
    const float hi[3] = {box.max.x, box.max.y, box.max.z};
    for (int a = 0; a < 3; ++a) {
        if (std::fabs(d[a]) < 1e-12f) {
            // Parallel to the slab: inside it or never.
            if (o[a] < lo[a] || o[a] > hi[a])
                return -1;
            continue;
        }
        float inv = 1 / d[a];
        float t0 = (lo[a] - o[a]) * inv, t1 = (hi[a] - o[a]) * inv;
        if (t0 > t1)
            std::swap(t0, t1);
        // The ray is in the box where its slab intervals overlap. From x = -5 towards +x, the slab
        // -1..1 gives 4..6, so it enters at 4.
        tMin = std::max(tMin, t0);
        tMax = std::min(tMax, t1);
        if (tMin > tMax)
            return -1;
    }
    return tMin;
}

Mat4 InverseAffine(const Mat4& m) {
    // The upper 3x3 block inverted by its adjugate, then the translation moved back.
    float a = m.At(0, 0), b = m.At(0, 1), c = m.At(0, 2);
    float d = m.At(1, 0), e = m.At(1, 1), f = m.At(1, 2);
    float g = m.At(2, 0), h = m.At(2, 1), i = m.At(2, 2);
    float det = a * (e * i - f * h) - b * (d * i - f * g) + c * (d * h - e * g);
    Mat4 r;
    // A flattened matrix has no inverse: the caller gets a default Mat4 and no error.
    if (std::fabs(det) < 1e-20f)
        return r;
    float s = 1 / det;
    r.At(0, 0) = (e * i - f * h) * s;
    r.At(0, 1) = (c * h - b * i) * s;
    r.At(0, 2) = (b * f - c * e) * s;
    r.At(1, 0) = (f * g - d * i) * s;
    r.At(1, 1) = (a * i - c * g) * s;
    r.At(1, 2) = (c * d - a * f) * s;
    r.At(2, 0) = (d * h - e * g) * s;
    r.At(2, 1) = (b * g - a * h) * s;
    r.At(2, 2) = (a * e - b * d) * s;
    Vec3 t{m.At(0, 3), m.At(1, 3), m.At(2, 3)};
    // The new translation is minus the inverted block times the old one, so that block must be
    // filled first.
    for (int row = 0; row < 3; ++row)
        r.At(row, 3) = -(r.At(row, 0) * t.x + r.At(row, 1) * t.y + r.At(row, 2) * t.z);
    return r;
}

// Column 3 is left out, so translation has no effect; the result is not renormalised.
Vec3 TransformDirection(const Mat4& m, const Vec3& d) {
    return {m.At(0, 0) * d.x + m.At(0, 1) * d.y + m.At(0, 2) * d.z,
            m.At(1, 0) * d.x + m.At(1, 1) * d.y + m.At(1, 2) * d.z,
            m.At(2, 0) * d.x + m.At(2, 1) * d.y + m.At(2, 2) * d.z};
}

} // namespace plat
