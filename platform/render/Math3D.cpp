/*
 * Builds the transforms for meshes and the camera, starting from the identity that a default Mat4
 * holds. Vectors are columns, so in a * b the right-hand matrix acts first, and translation sits
 * in column 3.
 */
#include "platform/render/Math3D.h"

namespace plat {

Mat4 Mat4::Translation(const Vec3& t) {
    Mat4 r;
    r.At(0, 3) = t.x;
    r.At(1, 3) = t.y;
    r.At(2, 3) = t.z;
    return r;
}

Mat4 Mat4::Scale(const Vec3& s) {
    Mat4 r;
    r.At(0, 0) = s.x;
    r.At(1, 1) = s.y;
    r.At(2, 2) = s.z;
    return r;
}

Mat4 Mat4::Rotation(const Quat& q) {
    Mat4 r;
    float x = q.x, y = q.y, z = q.z, w = q.w;
    // The formula expects a unit quaternion. With z = w = 0.7071, a quarter turn about z, this
    // entry is 0 and entry (1, 0) is 1, so the x axis lands on y.
    r.At(0, 0) = 1 - 2 * (y * y + z * z);
    r.At(0, 1) = 2 * (x * y - z * w);
    r.At(0, 2) = 2 * (x * z + y * w);
    r.At(1, 0) = 2 * (x * y + z * w);
    r.At(1, 1) = 1 - 2 * (x * x + z * z);
    r.At(1, 2) = 2 * (y * z - x * w);
    r.At(2, 0) = 2 * (x * z - y * w);
    r.At(2, 1) = 2 * (y * z + x * w);
    r.At(2, 2) = 1 - 2 * (x * x + y * y);
    return r;
}

Mat4 Mat4::Perspective(float fovY, float aspect, float zNear, float zFar) {
    Mat4 r;
    float f = 1 / std::tan(fovY / 2);
    // Clears the identity's ones, since (3, 3) must be 0 for w to become -z.
    r.m.fill(0);
    r.At(0, 0) = f / aspect;
    r.At(1, 1) = f;
    r.At(2, 2) = (zFar + zNear) / (zNear - zFar);
    r.At(2, 3) = 2 * zFar * zNear / (zNear - zFar);
    r.At(3, 2) = -1;
    return r;
}

Mat4 Mat4::LookAt(const Vec3& eye, const Vec3& target, const Vec3& up) {
    Vec3 f = Normalized(target - eye);
    // An up vector parallel to the view direction gives a zero cross product, so up must differ
    // from it.
    Vec3 s = Normalized(Cross(f, up));
    Vec3 u = Cross(s, f);
    Mat4 r;
    r.At(0, 0) = s.x, r.At(0, 1) = s.y, r.At(0, 2) = s.z;
    r.At(1, 0) = u.x, r.At(1, 1) = u.y, r.At(1, 2) = u.z;
    r.At(2, 0) = -f.x, r.At(2, 1) = -f.y, r.At(2, 2) = -f.z;
    r.At(0, 3) = -Dot(s, eye);
    r.At(1, 3) = -Dot(u, eye);
    r.At(2, 3) = Dot(f, eye);
    return r;
}

Mat4 Mat4::operator*(const Mat4& o) const {
    Mat4 r;
    for (int row = 0; row < 4; ++row)
        for (int col = 0; col < 4; ++col) {
            float sum = 0;
            for (int k = 0; k < 4; ++k)
                sum += At(row, k) * o.At(k, col);
            r.At(row, col) = sum;
        }
    return r;
}

Vec3 Mat4::TransformPoint(const Vec3& p) const {
    float v[4] = {p.x, p.y, p.z, 1};
    float out[4];
    for (int row = 0; row < 4; ++row)
        out[row] = At(row, 0) * v[0] + At(row, 1) * v[1] + At(row, 2) * v[2] + At(row, 3) * v[3];
    float w = out[3] != 0 ? out[3] : 1;
    return Vec3{out[0] / w, out[1] / w, out[2] / w};
}

} // namespace plat
