/*
 * Builds a 3D model from a layout text in one pass over its lines. Each line becomes one node, and
 * a box line also gets a mesh of its own with a painted texture. A map from name to node index
 * resolves parents, so a parent must stand above its children. The first faulty line ends the
 * build with no model and an error that gives file and line number.
 */
#include "tools/schoolgen/Layout.h"

#include "tools/schoolgen/Textures.h"

#include <cmath>
#include <cstdio>
#include <map>
#include <sstream>

namespace schoolgen {

namespace {

// Needs all three numbers. On failure v may already hold the first ones, so the caller must not
// use it.
bool ParseVec(const std::string& s, plat::Vec3& v) {
    return std::sscanf(s.c_str(), "%f,%f,%f", &v.x, &v.y, &v.z) == 3;
}

// A box of size s centred at the origin: 24 vertices (own normals per face), uv 0..1 on
// each face, faces counter-clockwise seen from outside.
plat::MeshData Box(const plat::Vec3& s) {
    plat::MeshData m;
    plat::Vec3 h = s * 0.5f;
    struct Face {
        plat::Vec3 n, u, v; // normal, right and up directions on the face
    };
    const Face faces[6] = {{{0, 0, 1}, {1, 0, 0}, {0, 1, 0}},  {{0, 0, -1}, {-1, 0, 0}, {0, 1, 0}},
                           {{1, 0, 0}, {0, 0, -1}, {0, 1, 0}}, {{-1, 0, 0}, {0, 0, 1}, {0, 1, 0}},
                           {{0, 1, 0}, {1, 0, 0}, {0, 0, -1}}, {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}}};
    auto mul = [](const plat::Vec3& a, const plat::Vec3& b) {
        return plat::Vec3{a.x * b.x, a.y * b.y, a.z * b.z};
    };
    for (const Face& f : faces) {
        uint32_t base = uint32_t(m.vertices.size());
        for (int i = 0; i < 4; ++i) {
            // The corners run (-1,-1), (1,-1), (1,1), (-1,1) along u and v. As u x v equals n for
            // each face, that order is counter-clockwise from outside; a new face must keep this.
            float su = (i == 1 || i == 2) ? 1.f : -1.f, sv = i >= 2 ? 1.f : -1.f;
            plat::Vec3 p = mul(f.n + f.u * su + f.v * sv, h);
            // The second uv value is flipped: the lower corners get 1 and the upper ones 0, so row
            // 0 of the image lies at the top of a side face.
            m.vertices.push_back({p, f.n, {(su + 1) / 2, 1 - (sv + 1) / 2}});
        }
        m.indices.insert(m.indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
    }
    return m;
}

} // namespace

std::optional<plat::Model> BuildFromLayout(const std::string& text, const std::string& file,
                                           std::string& error) {
    plat::Model model;
    std::map<std::string, int> nodes;
    std::istringstream in(text);
    std::string line;
    int number = 0;
    auto fail = [&](const std::string& why) {
        error = file + ":" + std::to_string(number) + ": " + why;
        return std::nullopt;
    };
    while (std::getline(in, line)) {
        // Counted before blank and comment lines are skipped, so errors name the true line.
        ++number;
        if (size_t hash = line.find('#'); hash != std::string::npos)
            line.resize(hash);
        std::istringstream words(line);
        std::string kind, name, pos;
        if (!(words >> kind))
            continue;
        if (kind != "node" && kind != "box")
            return fail("unknown kind '" + kind + "' (node or box)");
        if (!(words >> name >> pos))
            return fail("needs a name and a position");
        if (nodes.count(name))
            return fail("the name '" + name + "' is used twice");
        plat::ModelNode node;
        node.name = name;
        if (!ParseVec(pos, node.translation))
            return fail("position '" + pos + "' is not x,y,z");
        if (kind == "box") {
            std::string size, texture;
            plat::Vec3 s;
            if (!(words >> size >> texture) || !ParseVec(size, s))
                return fail("a box needs a size w,h,d and a texture");
            plat::ModelMesh mesh;
            mesh.data = Box(s);
            mesh.texture = MakeTexture(texture);
            if (!mesh.texture)
                return fail("unknown texture '" + texture + "'");
            // These two are drawn without lighting, so they keep their own colours.
            if (texture == "marker" || texture == "exit")
                mesh.lit = false;
            node.mesh = int(model.meshes.size());
            model.meshes.push_back(std::move(mesh));
        }
        std::string pair;
        while (words >> pair) {
            size_t eq = pair.find('=');
            if (eq == std::string::npos || eq == 0)
                return fail("'" + pair + "' is not key=value");
            std::string key = pair.substr(0, eq), value = pair.substr(eq + 1);
            // Only names from earlier lines are found, so a parent's index is smaller than its
            // child's and no cycle can arise.
            if (key == "parent") {
                auto it = nodes.find(value);
                if (it == nodes.end())
                    return fail("parent '" + value + "' is not defined above");
                node.parent = it->second;
            } else if (key == "yaw") {
                // A quaternion takes half the angle, hence 360 and not 180: yaw=90 gives a = 0.785
                // and the rotation {0, 0.707, 0, 0.707} about the y axis.
                float a = std::strtof(value.c_str(), nullptr) * 3.14159265f / 360;
                node.rotation = {0, std::sin(a), 0, std::cos(a)};
            } else {
                node.extras[key] = value;
            }
        }
        // Taken before the push, the size is the index the node is about to get. As the name is
        // entered only here, a node cannot be its own parent.
        nodes[name] = int(model.nodes.size());
        model.nodes.push_back(std::move(node));
    }
    return model;
}

} // namespace schoolgen
