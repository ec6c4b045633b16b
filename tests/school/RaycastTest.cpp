/*
 * Tests ray queries in two ways. The first test places wall meshes and a box collider in an engine
 * and sends hand-computed rays through Physics::Raycast, checking the name and distance of what is
 * hit. The second drives plat::Bvh directly with random rays and compares it with a search over
 * single triangles. Both get their meshes from AddBox, which appends to shared vertex and index
 * lists, so several boxes can go into one tree.
 */
#include "platform/engine/Engine.h"
#include "platform/scene3d/Bvh.h"
#include "school/Collider.h"
#include "school/Transform.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

using namespace ghostline;

namespace {

// The triangles of a box's outward faces.
void AddBox(std::vector<plat::Vec3>& pos, std::vector<uint32_t>& idx, plat::Vec3 lo,
            plat::Vec3 hi) {
    plat::Vec3 c[8];
    // Bit 0 of the index picks x, bit 1 y and bit 2 z: corner 5 (binary 101) is {hi.x, lo.y,
    // hi.z}.
    for (int i = 0; i < 8; ++i)
        c[i] = {i & 1 ? hi.x : lo.x, i & 2 ? hi.y : lo.y, i & 4 ? hi.z : lo.z};
    // The corners run counter-clockwise seen from outside, so the cross product of a face's edges
    // points outwards. A new order must keep that winding.
    const int quads[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4},
                             {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
    for (const auto& q : quads) {
        // Taken before this face's corners are appended, so the indices stay right when the lists
        // already hold other boxes.
        uint32_t base = uint32_t(pos.size());
        for (int k : q)
            pos.push_back(c[k]);
        idx.insert(idx.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
    }
}

Collider& MeshCollider(plat::Engine& engine, const char* name, plat::Vec3 lo, plat::Vec3 hi) {
    std::vector<plat::Vec3> pos;
    std::vector<uint32_t> idx;
    AddBox(pos, idx, lo, hi);
    plat::GameObject& o = engine.CreateObject(name);
    TransformOf(o);
    auto& c = o.AddComponent<Collider>();
    c.shape = Collider::Shape::Mesh;
    c.bvh = std::make_shared<plat::Bvh>(pos, idx);
    // Read from the tree, so the tree must be built first.
    c.localBounds = c.bvh->Bounds();
    return c;
}

} // namespace

// A wall at z = -5 with a door gap between x = -0.5 and 0.5, a back wall at z = -10, and a
// box collider around x = 3 (box-shaped, moved there by its transform).
TEST(SchoolRaycast, TableOfRays) {
    plat::Engine engine;
    MeshCollider(engine, "WallLeft", {-5, 0, -5.2f}, {-0.5f, 3, -5});
    MeshCollider(engine, "WallRight", {0.5f, 0, -5.2f}, {5, 3, -5});
    MeshCollider(engine, "BackWall", {-5, 0, -10.2f}, {5, 3, -10});
    plat::GameObject& boxObject = engine.CreateObject("Crate");
    TransformOf(boxObject).localPosition = {3, 1, 0};
    auto& box = boxObject.AddComponent<Collider>();
    // In the object's own space: with the transform at {3, 1, 0} the front face lies at z = 0.5,
    // hence 4.5 from an origin at z = 5.
    box.localBounds = {{-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}};

    struct Case {
        const char* what;
        plat::Vec3 origin, direction;
        const char* expected; // nullptr: no hit
        float distance;
    } cases[] = {
        {"through the door gap", {0, 1, 0}, {0, 0, -1}, "BackWall", 10},
        {"into the wall beside the gap", {-2, 1, 0}, {0, 0, -1}, "WallLeft", 5},
        {"grazing the gap's edge", {-0.5f, 1, 0}, {0, 0, -1}, "WallLeft", 5},
        {"behind the camera", {0, 1, -11}, {0, 0, -1}, nullptr, 0},
        {"from inside the box, out to the wall", {3, 1, 0}, {0, 0, -1}, "WallRight", 5},
        {"at the box from outside", {3, 1, 5}, {0, 0, -1}, "Crate", 4.5f},
        {"beyond the ray's length", {0, 1, 0}, {0, 0, -1}, nullptr, 0},
    };
    for (const Case& c : cases) {
        RaycastHit hit;
        // The same ray as the first case, but 9 long, so it stops short of the back wall at 10.
        float maxDist = std::string(c.what) == "beyond the ray's length" ? 9.f : 500.f;
        bool found =
            Physics::Raycast(engine, {c.origin, plat::Normalized(c.direction)}, maxDist, hit);
        if (!c.expected) {
            EXPECT_FALSE(found) << c.what << " hit " << (found ? hit.collider->Owner().Name() : "");
            continue;
        }
        ASSERT_TRUE(found) << c.what;
        EXPECT_EQ(hit.collider->Owner().Name(), c.expected) << c.what;
        EXPECT_NEAR(hit.distance, c.distance, 1e-3) << c.what;
    }
}

// The tree answers what testing every triangle answers, on a mesh big enough to be deep.
TEST(SchoolRaycast, TreeAgreesWithEveryTriangle) {
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> u(-10, 10);
    std::vector<plat::Vec3> pos;
    std::vector<uint32_t> idx;
    // 600 boxes of 12 triangles make 7200 triangles.
    for (int i = 0; i < 600; ++i) {
        plat::Vec3 lo{u(rng), u(rng), u(rng)};
        AddBox(pos, idx, lo, lo + plat::Vec3{0.4f, 0.4f, 0.4f});
    }
    plat::Bvh tree(pos, idx);
    ASSERT_GT(tree.Depth(), 5);
    for (int r = 0; r < 300; ++r) {
        plat::Ray ray{{u(rng), u(rng), u(rng)}, plat::Normalized({u(rng), u(rng), u(rng)})};
        // Stands for "no hit": far above the ray length of 100, so no real distance reaches it.
        float best = 1e9f;
        for (size_t t = 0; t + 2 < idx.size(); t += 3) {
            std::vector<plat::Vec3> tri = {pos[idx[t]], pos[idx[t + 1]], pos[idx[t + 2]]};
            // A tree of one triangle uses the same Raycast, so a difference points to how the big
            // tree is built or walked.
            plat::Bvh one(tri, {0, 1, 2});
            plat::RayHit h;
            if (one.Raycast(ray, 100, h))
                best = std::min(best, h.distance);
        }
        plat::RayHit hit;
        bool found = tree.Raycast(ray, 100, hit);
        EXPECT_EQ(found, best < 1e9f) << "ray " << r;
        if (found && best < 1e9f) {
            EXPECT_NEAR(hit.distance, best, 1e-4) << "ray " << r;
        }
    }
}
