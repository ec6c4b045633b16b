// Small 3D math for meshes and the gyroscope: vectors, quaternions and column-major 4x4
// matrices as OpenGL takes them (right-handed, camera looking down -z, depth -1..1).
#pragma once

#include <array>
#include <cmath>

namespace plat {

struct Vec3 {
    float x = 0, y = 0, z = 0;
    Vec3 operator+(const Vec3& o) const { return {x + o.x, y + o.y, z + o.z}; }
    Vec3 operator-(const Vec3& o) const { return {x - o.x, y - o.y, z - o.z}; }
    Vec3 operator*(float s) const { return {x * s, y * s, z * s}; }
    friend bool operator==(const Vec3&, const Vec3&) = default;
};

inline float Dot(const Vec3& a, const Vec3& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
inline Vec3 Cross(const Vec3& a, const Vec3& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
inline Vec3 Normalized(const Vec3& v) {
    float len = std::sqrt(Dot(v, v));
    return len > 0 ? v * (1 / len) : v;
}

struct Quat {
    float x = 0, y = 0, z = 0, w = 1;
};

struct Mat4 {
    std::array<float, 16> m{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}; // identity

    float& At(int row, int col) { return m[size_t(col * 4 + row)]; }
    float At(int row, int col) const { return m[size_t(col * 4 + row)]; }

    static Mat4 Identity() { return Mat4{}; }
    static Mat4 Translation(const Vec3& t);
    static Mat4 Scale(const Vec3& s);
    static Mat4 Rotation(const Quat& q);
    // Vertical field of view in radians; aspect = width / height.
    static Mat4 Perspective(float fovY, float aspect, float zNear, float zFar);
    static Mat4 LookAt(const Vec3& eye, const Vec3& target, const Vec3& up);

    Mat4 operator*(const Mat4& o) const;
    // The point after the transform and the perspective divide.
    Vec3 TransformPoint(const Vec3& p) const;
    friend bool operator==(const Mat4&, const Mat4&) = default;
};

} // namespace plat
