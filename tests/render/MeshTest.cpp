/*
 * Checks matrix and quaternion maths, and how a renderer without a window takes and records
 * meshes. The maths tests send points with known answers through composed matrices and compare
 * within a small tolerance. The mesh tests start from one valid triangle, hand it to CreateMesh
 * and then read the captured log or the recorded commands.
 */
#include "platform/core/Log.h"
#include "platform/render/HeadlessRenderer.h"
#include "platform/render/Math3D.h"

#include <gtest/gtest.h>

#include <numbers>

namespace {

using plat::Mat4;
using plat::Vec3;

void ExpectNear(const Vec3& a, const Vec3& b) {
    EXPECT_NEAR(a.x, b.x, 1e-4);
    EXPECT_NEAR(a.y, b.y, 1e-4);
    EXPECT_NEAR(a.z, b.z, 1e-4);
}

TEST(Math3D, CameraPutsTheTargetInTheMiddleAndDepthBetweenTheClipPlanes) {
    Mat4 view = Mat4::LookAt({0, 1, 5}, {0, 1, 0}, {0, 1, 0});
    Mat4 proj = Mat4::Perspective(float(std::numbers::pi / 2), 1, 1, 10);
    Mat4 vp = proj * view;
    ExpectNear(vp.TransformPoint({0, 1, 0}), {0, 0, vp.TransformPoint({0, 1, 0}).z});
    // The eye stands at z = 5, so z = 4 is 1 away and z = -5 is 10 away: the near and far
    // distances given to Perspective, which map to depths -1 and 1.
    EXPECT_NEAR(vp.TransformPoint({0, 1, 4}).z, -1, 1e-4); // the near plane
    EXPECT_NEAR(vp.TransformPoint({0, 1, -5}).z, 1, 1e-4); // the far plane
    // With a 90 degree field of view the edge of the view at distance d is d to the side.
    ExpectNear(vp.TransformPoint({2, 1, 3}), {1, 0, vp.TransformPoint({2, 1, 3}).z});
    // Up on screen is up in the world.
    EXPECT_GT(vp.TransformPoint({0, 2, 0}).y, 0);
}

TEST(Math3D, RotationsAndTranslationsCompose) {
    // A quaternion holds the sine and cosine of half the angle, hence pi / 4 for a turn of pi / 2.
    const float half = float(std::numbers::pi / 4); // a quarter turn about y
    plat::Quat q{0, std::sin(half), 0, std::cos(half)};
    ExpectNear(Mat4::Rotation(q).TransformPoint({1, 0, 0}), {0, 0, -1});
    // The rightmost factor acts first: (1, 0, 0) is scaled to (2, 0, 0), turned to (0, 0, -2) and
    // then moved to (10, 0, -2).
    Mat4 m = Mat4::Translation({10, 0, 0}) * Mat4::Rotation(q) * Mat4::Scale({2, 2, 2});
    ExpectNear(m.TransformPoint({1, 0, 0}), {10, 0, -2});
    EXPECT_EQ(Mat4::Identity() * m, m);
}

plat::MeshData Triangle() {
    plat::MeshData d;
    d.vertices = {{{0, 0, 0}, {0, 0, 1}, {0, 0}},
                  {{1, 0, 0}, {0, 0, 1}, {1, 0}},
                  {{0, 1, 0}, {0, 0, 1}, {0, 1}}};
    d.indices = {0, 1, 2};
    return d;
}

TEST(Mesh, UnusableDataMakesNoMesh) {
    plat::HeadlessRenderer r;
    struct Case {
        const char* problem;
        std::vector<uint32_t> indices;
    } cases[] = {
        {"without triangles", {}},
        {"not a multiple of 3", {0, 1}},
        {"beyond its 3 vertices", {0, 1, 3}},
    };
    for (const Case& c : cases) {
        plat::MeshData d = Triangle();
        d.indices = c.indices;
        // A new capture for each case, so a message logged for an earlier one cannot satisfy this
        // one.
        plat::LogCapture log;
        EXPECT_FALSE(r.CreateMesh(d).Valid()) << c.problem;
        EXPECT_TRUE(log.Contains(c.problem)) << c.problem;
    }
    EXPECT_TRUE(r.CreateMesh(Triangle()).Valid());
}

TEST(Mesh, HeadlessRecordsMeshDrawsInOrderWithTheClip) {
    plat::HeadlessRenderer r;
    plat::MeshId mesh = r.CreateMesh(Triangle());
    Mat4 model = Mat4::Translation({1, 2, 3});
    r.BeginFrame(plat::Colour{});
    r.DrawRect(plat::Rect{0, 0, 10, 10}, plat::Colour{});
    r.PushClip(plat::Rect{0, 0, 100, 50});
    r.DrawMesh(mesh, model, Mat4::Identity());
    r.PopClip();
    r.DestroyMesh(mesh);
    r.DrawMesh(mesh, model, Mat4::Identity()); // destroyed: nothing
    r.EndFrame();
    const auto& cmds = *r.RecordedCommands();
    // The rectangle and the first mesh draw; the draw after DestroyMesh adds no command, and the
    // one recorded before it stays.
    ASSERT_EQ(cmds.size(), 2u);
    EXPECT_EQ(cmds[1].kind, plat::DrawCommand::Kind::Mesh);
    EXPECT_EQ(cmds[1].mesh, mesh);
    EXPECT_EQ(cmds[1].model, model);
    EXPECT_EQ(cmds[1].clip, (plat::Rect{0, 0, 100, 50}));
}

} // namespace
