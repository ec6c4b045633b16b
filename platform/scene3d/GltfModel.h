// 3D models as glTF 2.0 binary files (.glb), read and written with tinygltf. A model is a
// flat list of nodes (each with its parent, local transform, optional mesh and the `extras`
// of the file as text values) and the meshes with their base colour and texture. Only what
// the 3D scenes use is read: triangles with positions, normals and texture coordinates, one
// primitive per mesh, a base colour factor and an embedded base colour texture.
#pragma once

#include "platform/image/Image.h"
#include "platform/render/Mesh.h"
#include "platform/render/RenderTypes.h"

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace plat {

struct ModelMesh {
    MeshData data;
    Colour colour;
    std::optional<Image> texture; // the base colour texture, when the material has one
    bool lit = true;
};

struct ModelNode {
    std::string name;
    int parent = -1; // index in Model::nodes, -1 for a root
    Vec3 translation;
    Quat rotation;
    Vec3 scale{1, 1, 1};
    int mesh = -1; // index in Model::meshes
    // The node's extras: an object of plain values, each kept as text ("true", "2.5", "door").
    std::map<std::string, std::string> extras;
};

struct Model {
    std::vector<ModelNode> nodes; // parents come before their children
    std::vector<ModelMesh> meshes;
};

// The model of a .glb file; nothing, with `error` naming the file and what is wrong, when the
// file is missing, damaged or uses what is not supported.
std::optional<Model> LoadGlb(const std::string& path, std::string& error);
// The same from bytes in memory; `name` is the name errors give.
std::optional<Model> LoadGlbFromMemory(const std::vector<unsigned char>& bytes,
                                       const std::string& name, std::string& error);
// Writes the model as one .glb (textures embedded as PNG); false and `error` on failure.
bool WriteGlb(const Model& model, const std::string& path, std::string& error);

} // namespace plat
