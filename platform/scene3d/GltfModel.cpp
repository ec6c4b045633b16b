/*
 * Converts between binary glTF files and the program's Model, in both directions, with tinygltf
 * doing the parsing and the writing. Loading checks the header, lets tinygltf parse the bytes,
 * then copies the meshes in file order and the nodes in parent-first order, stopping at the first
 * thing it cannot represent. Writing packs the vertex and index data into one buffer and relies on
 * that same parent-first order. Failures come back as an empty optional or false with a message in
 * error; on success error is left as it was.
 */
#include "platform/scene3d/GltfModel.h"

#include "platform/render/MeshCheck.h"

#include <tiny_gltf.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <sstream>

namespace plat {

namespace {

// Turns one extras value into text. Whole numbers are caught before the general number case; the
// stream then prints 2.5 as "2.5", where std::to_string would give "2.500000", and keeps six
// significant digits. Arrays, objects and null become an empty string.
std::string ValueText(const tinygltf::Value& v) {
    if (v.IsString())
        return v.Get<std::string>();
    if (v.IsBool())
        return v.Get<bool>() ? "true" : "false";
    if (v.IsInt())
        return std::to_string(v.Get<int>());
    if (v.IsNumber()) {
        std::ostringstream out;
        out << v.GetNumberAsDouble();
        return out.str();
    }
    return {};
}

// Reads `count` elements of `components` floats (or normalised integers for texture
// coordinates) from an accessor; false with the reason when the accessor cannot be read.
bool ReadFloats(const tinygltf::Model& m, int accessorIndex, int components,
                std::vector<float>& out, std::string& why) {
    if (accessorIndex < 0 || size_t(accessorIndex) >= m.accessors.size()) {
        why = "accessor " + std::to_string(accessorIndex) + " does not exist";
        return false;
    }
    const tinygltf::Accessor& a = m.accessors[size_t(accessorIndex)];
    // A components value other than 2 is taken as 3. Only 32-bit float data passes the test below;
    // normalised integer coordinates are refused with a message.
    int expected = components == 2 ? TINYGLTF_TYPE_VEC2 : TINYGLTF_TYPE_VEC3;
    if (a.type != expected || a.componentType != TINYGLTF_COMPONENT_TYPE_FLOAT) {
        why = "accessor " + std::to_string(accessorIndex) + " is not a float vector of " +
              std::to_string(components);
        return false;
    }
    // glTF allows an accessor without a buffer view, standing for zeros; here it is an error.
    if (a.bufferView < 0 || size_t(a.bufferView) >= m.bufferViews.size()) {
        why = "accessor " + std::to_string(accessorIndex) + " has no buffer view";
        return false;
    }
    const tinygltf::BufferView& view = m.bufferViews[size_t(a.bufferView)];
    if (view.buffer < 0 || size_t(view.buffer) >= m.buffers.size()) {
        why = "buffer view " + std::to_string(a.bufferView) + " has no buffer";
        return false;
    }
    const std::vector<unsigned char>& data = m.buffers[size_t(view.buffer)].data;
    // A byteStride of 0 means tightly packed, 12 bytes apart for three floats. Interleaved
    // vertices give a larger stride, of which only the first components are copied.
    size_t stride = view.byteStride ? view.byteStride : sizeof(float) * size_t(components);
    size_t start = view.byteOffset + a.byteOffset;
    // The last element needs only its own bytes, not a full stride: three positions 32 bytes apart
    // need 2 * 32 + 12 = 76 bytes from start. An empty accessor needs none.
    size_t need = a.count ? start + stride * (a.count - 1) + sizeof(float) * size_t(components) : 0;
    if (need > data.size() || need > view.byteOffset + view.byteLength + a.byteOffset) {
        why = "accessor " + std::to_string(accessorIndex) + " runs past its buffer";
        return false;
    }
    out.resize(a.count * size_t(components));
    // Copied bytewise because the data is an unsigned char array with no promise of float
    // alignment. With a count of 0 neither array is indexed.
    for (size_t i = 0; i < a.count; ++i)
        std::memcpy(&out[i * size_t(components)], &data[start + i * stride],
                    sizeof(float) * size_t(components));
    return true;
}

// Widens 8, 16 or 32-bit indices to uint32_t. Whether they stay within the vertex list is not
// looked at here; ReadMesh runs its mesh check afterwards.
bool ReadIndices(const tinygltf::Model& m, int accessorIndex, std::vector<uint32_t>& out,
                 std::string& why) {
    if (accessorIndex < 0 || size_t(accessorIndex) >= m.accessors.size()) {
        why = "the mesh has no index accessor";
        return false;
    }
    const tinygltf::Accessor& a = m.accessors[size_t(accessorIndex)];
    // Size 0 stands for a component type that cannot be an index, such as float or a signed
    // integer, and is refused below.
    size_t size = a.componentType == TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT     ? 4
                  : a.componentType == TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT ? 2
                  : a.componentType == TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE  ? 1
                                                                              : 0;
    if (a.type != TINYGLTF_TYPE_SCALAR || size == 0 || a.bufferView < 0 ||
        size_t(a.bufferView) >= m.bufferViews.size()) {
        why = "index accessor " + std::to_string(accessorIndex) + " is not unsigned scalars";
        return false;
    }
    const tinygltf::BufferView& view = m.bufferViews[size_t(a.bufferView)];
    if (view.buffer < 0 || size_t(view.buffer) >= m.buffers.size()) {
        why = "buffer view " + std::to_string(a.bufferView) + " has no buffer";
        return false;
    }
    const std::vector<unsigned char>& data = m.buffers[size_t(view.buffer)].data;
    // Elements are taken as tightly packed and byteStride is not consulted, since glTF gives a
    // stride only to vertex attribute views.
    size_t start = view.byteOffset + a.byteOffset;
    if (start + size * a.count > data.size()) {
        why = "index accessor " + std::to_string(accessorIndex) + " runs past its buffer";
        return false;
    }
    out.resize(a.count);
    for (size_t i = 0; i < a.count; ++i) {
        const unsigned char* p = &data[start + i * size];
        // Must start at zero, because a narrow index fills only the low bytes: the bytes 05 01
        // give 261 on a little-endian machine.
        uint32_t v = 0;
        std::memcpy(&v, p, size); // little-endian, as glTF is
        out[i] = v;
    }
    return true;
}

// Fills one ModelMesh from a glTF mesh. POSITION sets the vertex count and the optional attributes
// must match it. The caller must pass why empty, since an empty why is how a count mismatch is
// told from a failed read. On failure out may be partly filled and is to be dropped.
bool ReadMesh(const tinygltf::Model& m, const tinygltf::Mesh& mesh, ModelMesh& out,
              std::string& why) {
    // out has room for one colour and one texture, so further primitives would have nowhere to
    // keep their materials.
    if (mesh.primitives.size() != 1) {
        why = "has " + std::to_string(mesh.primitives.size()) + " primitives (one is supported)";
        return false;
    }
    const tinygltf::Primitive& prim = mesh.primitives[0];
    // tinygltf uses -1 for a mode that was never set, and glTF's default mode is triangles.
    if (prim.mode != TINYGLTF_MODE_TRIANGLES && prim.mode != -1) {
        why = "is not made of triangles";
        return false;
    }
    auto attr = [&](const char* name) {
        auto it = prim.attributes.find(name);
        // -1 can stand for a missing attribute because accessor indices start at 0.
        return it == prim.attributes.end() ? -1 : it->second;
    };
    std::vector<float> pos, nrm, uv;
    if (attr("POSITION") < 0) {
        why = "has no POSITION";
        return false;
    }
    if (!ReadFloats(m, attr("POSITION"), 3, pos, why))
        return false;
    size_t n = pos.size() / 3;
    if (attr("NORMAL") >= 0 &&
        (!ReadFloats(m, attr("NORMAL"), 3, nrm, why) || nrm.size() != pos.size())) {
        if (why.empty())
            why = "NORMAL and POSITION differ in count";
        return false;
    }
    if (attr("TEXCOORD_0") >= 0 &&
        (!ReadFloats(m, attr("TEXCOORD_0"), 2, uv, why) || uv.size() / 2 != n)) {
        if (why.empty())
            why = "TEXCOORD_0 and POSITION differ in count";
        return false;
    }
    // Attributes the file lacks keep the defaults of MeshVertex.
    out.data.vertices.resize(n);
    for (size_t i = 0; i < n; ++i) {
        MeshVertex& v = out.data.vertices[i];
        v.position = {pos[i * 3], pos[i * 3 + 1], pos[i * 3 + 2]};
        if (!nrm.empty())
            v.normal = {nrm[i * 3], nrm[i * 3 + 1], nrm[i * 3 + 2]};
        if (!uv.empty())
            v.uv = {uv[i * 2], uv[i * 2 + 1]};
    }
    if (prim.indices >= 0) {
        if (!ReadIndices(m, prim.indices, out.data.indices, why))
            return false;
    } else {
        // Without indices glTF takes the vertices in order, three to a triangle; writing 0, 1, 2
        // and so on lets later code treat both forms alike.
        for (uint32_t i = 0; i < n; ++i)
            out.data.indices.push_back(i);
    }
    // Runs only once vertices and indices are both in place, as it judges them together.
    if (std::string problem = MeshDataProblem(out.data); !problem.empty()) {
        why = problem;
        return false;
    }
    // A missing or out-of-range material leaves the mesh's default colour and lighting. An
    // out-of-range texture index is passed over in the same way, but a texture that exists without
    // a usable image fails the load.
    if (prim.material >= 0 && size_t(prim.material) < m.materials.size()) {
        const tinygltf::Material& mat = m.materials[size_t(prim.material)];
        const auto& f = mat.pbrMetallicRoughness.baseColorFactor;
        if (f.size() == 4)
            out.colour = Colour{float(f[0]), float(f[1]), float(f[2]), float(f[3])};
        // The presence of the extension alone decides; its contents are not read.
        out.lit = mat.extensions.count("KHR_materials_unlit") == 0;
        int tex = mat.pbrMetallicRoughness.baseColorTexture.index;
        if (tex >= 0 && size_t(tex) < m.textures.size()) {
            int src = m.textures[size_t(tex)].source;
            if (src < 0 || size_t(src) >= m.images.size()) {
                why = "texture " + std::to_string(tex) + " has no image";
                return false;
            }
            const tinygltf::Image& img = m.images[size_t(src)];
            // Requires four channels of one byte each. A 2 x 2 picture must hold 16 bytes, so one
            // decoded to 16 bits per channel, with 32, is refused rather than misread.
            if (img.width <= 0 || img.height <= 0 || img.component != 4 ||
                img.image.size() != size_t(img.width) * size_t(img.height) * 4) {
                why = "image " + std::to_string(src) + " could not be decoded";
                return false;
            }
            Image picture;
            picture.width = img.width;
            picture.height = img.height;
            picture.rgba = img.image;
            out.texture = std::move(picture);
        }
    }
    return true;
}

// tinygltf leaves a vector empty when the file omits that part, so ModelNode's defaults stay.
// Rotation is a quaternion in x, y, z, w order in glTF.
void ReadTransform(const tinygltf::Node& node, ModelNode& out) {
    if (node.translation.size() == 3)
        out.translation = {float(node.translation[0]), float(node.translation[1]),
                           float(node.translation[2])};
    if (node.rotation.size() == 4)
        out.rotation = {float(node.rotation[0]), float(node.rotation[1]), float(node.rotation[2]),
                        float(node.rotation[3])};
    if (node.scale.size() == 3)
        out.scale = {float(node.scale[0]), float(node.scale[1]), float(node.scale[2])};
}

// Builds the whole Model or nothing. Meshes keep their file positions, so a node's mesh index
// carries over unchanged; nodes are renumbered and their parent links translated through newIndex.
std::optional<Model> Convert(const tinygltf::Model& m, const std::string& name,
                             std::string& error) {
    Model model;
    for (size_t i = 0; i < m.meshes.size(); ++i) {
        ModelMesh mesh;
        std::string why;
        if (!ReadMesh(m, m.meshes[i], mesh, why)) {
            error = name + ": mesh " + std::to_string(i) + " '" + m.meshes[i].name + "' " + why;
            return std::nullopt;
        }
        model.meshes.push_back(std::move(mesh));
    }
    // Nodes in parent-first order from the scene's roots (or every unparented node).
    std::vector<int> parentOf(m.nodes.size(), -1);
    for (size_t i = 0; i < m.nodes.size(); ++i)
        for (int c : m.nodes[i].children) {
            // Refuses a child that is out of range, is the node itself or already has a parent. A
            // node listed twice would otherwise enter the queue twice, and a loop reachable from a
            // root would never end.
            if (c < 0 || size_t(c) >= m.nodes.size() || parentOf[size_t(c)] != -1 ||
                size_t(c) == i) {
                error = name + ": node " + std::to_string(i) + " '" + m.nodes[i].name +
                        "' has a bad child " + std::to_string(c);
                return std::nullopt;
            }
            parentOf[size_t(c)] = int(i);
        }
    std::vector<int> newIndex(m.nodes.size(), -1);
    std::vector<int> queue;
    // The file's scene lists are not consulted: any node without a parent counts as a root, even
    // one that no scene names.
    for (size_t i = 0; i < m.nodes.size(); ++i)
        if (parentOf[i] == -1)
            queue.push_back(int(i));
    // The queue grows while it is read, so it is walked by index. A parent is numbered before its
    // children are queued. If node 0 is the child of node 2 and node 1 stands alone, the order is
    // 1, 2, 0, and old node 0 becomes node 2 with parent 1.
    for (size_t q = 0; q < queue.size(); ++q) {
        const tinygltf::Node& node = m.nodes[size_t(queue[q])];
        ModelNode out;
        out.name = node.name;
        out.parent =
            parentOf[size_t(queue[q])] >= 0 ? newIndex[size_t(parentOf[size_t(queue[q])])] : -1;
        // ModelNode stores translation, rotation and scale apart, and a general matrix cannot
        // always be split into them, so it is refused.
        if (node.matrix.size() == 16) {
            error = name + ": node '" + node.name + "' uses a matrix (give TRS instead)";
            return std::nullopt;
        }
        ReadTransform(node, out);
        if (node.mesh >= 0 && size_t(node.mesh) >= m.meshes.size()) {
            error = name + ": node '" + node.name + "' names mesh " + std::to_string(node.mesh) +
                    ", which does not exist";
            return std::nullopt;
        }
        // A negative index means the node draws nothing, as for a pure group or marker.
        out.mesh = node.mesh;
        if (node.extras.IsObject())
            for (const std::string& key : node.extras.Keys())
                out.extras[key] = ValueText(node.extras.Get(key));
        newIndex[size_t(queue[q])] = int(model.nodes.size());
        model.nodes.push_back(std::move(out));
        for (int c : node.children)
            queue.push_back(c);
    }
    // Nodes on a cycle all have parents, so no root leads to them and they are never queued. Two
    // nodes naming each other give 0 converted nodes against 2 in the file.
    if (model.nodes.size() != m.nodes.size()) {
        error = name + ": the node hierarchy has a cycle";
        return std::nullopt;
    }
    return model;
}

// Removes line ends from the end of the text only; breaks inside it stay.
std::string FirstLine(std::string text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
        text.pop_back();
    return text;
}

} // namespace

// Parses a GLB held in memory; name serves only to begin the error messages.
std::optional<Model> LoadGlbFromMemory(const std::vector<unsigned char>& bytes,
                                       const std::string& name, std::string& error) {
    // A GLB header takes 12 bytes. The size is tested first so that the comparison cannot read
    // past a short input.
    if (bytes.size() < 12 || std::memcmp(bytes.data(), "glTF", 4) != 0) {
        error = name + ": not a glTF binary file (no glTF header)";
        return std::nullopt;
    }
    tinygltf::TinyGLTF loader;
    tinygltf::Model m;
    std::string err, warn;
    // Warnings from tinygltf are collected but not passed on; only a failed parse stops the load.
    if (!loader.LoadBinaryFromMemory(&m, &err, &warn, bytes.data(),
                                     static_cast<unsigned int>(bytes.size()))) {
        error = name + ": damaged glTF file: " + FirstLine(err.empty() ? "unreadable" : err);
        return std::nullopt;
    }
    return Convert(m, name, error);
}

std::optional<Model> LoadGlb(const std::string& path, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = path + ": the file is missing or cannot be read";
        return std::nullopt;
    }
    // Stream buffer iterators copy raw bytes; formatted extraction would skip those that look like
    // white space.
    std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)),
                                     std::istreambuf_iterator<char>());
    return LoadGlbFromMemory(bytes, path, error);
}

namespace {

// Appends one block of data to the shared buffer with a buffer view and an accessor of its own,
// and returns the accessor's index. The caller must keep bytes equal to count times the element
// size, as nothing here compares them.
int AddAccessor(tinygltf::Model& m, std::vector<unsigned char>& buf, const void* data, size_t bytes,
                size_t count, int type, int componentType, int target) {
    // glTF wants accessor data aligned to its component size, and four covers floats and 32-bit
    // indices. A buffer of 10 bytes is padded to 12 before the view's offset is taken.
    while (buf.size() % 4)
        buf.push_back(0);
    tinygltf::BufferView view;
    view.buffer = 0;
    view.byteOffset = buf.size();
    view.byteLength = bytes;
    view.target = target;
    const auto* p = static_cast<const unsigned char*>(data);
    buf.insert(buf.end(), p, p + bytes);
    m.bufferViews.push_back(view);
    tinygltf::Accessor a;
    a.bufferView = int(m.bufferViews.size() - 1);
    a.count = count;
    a.type = type;
    a.componentType = componentType;
    m.accessors.push_back(a);
    return int(m.accessors.size() - 1);
}

} // namespace

// Writes the model as a single GLB. Mesh and node positions are kept, so the indices held by the
// nodes stay valid. The file is written last, after the whole glTF document has been built in
// memory.
bool WriteGlb(const Model& model, const std::string& path, std::string& error) {
    tinygltf::Model m;
    m.asset.version = "2.0";
    m.asset.generator = "ghostline";
    m.buffers.emplace_back();
    // This reference holds only while m.buffers does not grow; AddAccessor likewise puts all its
    // views on buffer 0.
    std::vector<unsigned char>& buf = m.buffers[0].data;
    for (const ModelMesh& mesh : model.meshes) {
        std::vector<float> pos, nrm, uv;
        for (const MeshVertex& v : mesh.data.vertices) {
            pos.insert(pos.end(), {v.position.x, v.position.y, v.position.z});
            nrm.insert(nrm.end(), {v.normal.x, v.normal.y, v.normal.z});
            uv.insert(uv.end(), {v.uv.x, v.uv.y});
        }
        size_t n = mesh.data.vertices.size();
        tinygltf::Primitive prim;
        prim.mode = TINYGLTF_MODE_TRIANGLES;
        prim.attributes["POSITION"] =
            AddAccessor(m, buf, pos.data(), pos.size() * 4, n, TINYGLTF_TYPE_VEC3,
                        TINYGLTF_COMPONENT_TYPE_FLOAT, TINYGLTF_TARGET_ARRAY_BUFFER);
        // glTF wants the bounds of positions.
        Vec3 lo = mesh.data.vertices.empty() ? Vec3{} : mesh.data.vertices[0].position, hi = lo;
        for (const MeshVertex& v : mesh.data.vertices) {
            lo = {std::min(lo.x, v.position.x), std::min(lo.y, v.position.y),
                  std::min(lo.z, v.position.z)};
            hi = {std::max(hi.x, v.position.x), std::max(hi.y, v.position.y),
                  std::max(hi.z, v.position.z)};
        }
        // The bounds belong to the POSITION accessor, which is the last one only until the next
        // AddAccessor call, so they are set before the normals are added.
        m.accessors.back().minValues = {lo.x, lo.y, lo.z};
        m.accessors.back().maxValues = {hi.x, hi.y, hi.z};
        // Normals and texture coordinates are written for all meshes, so ones missing from a
        // loaded file come out as MeshVertex's defaults.
        prim.attributes["NORMAL"] =
            AddAccessor(m, buf, nrm.data(), nrm.size() * 4, n, TINYGLTF_TYPE_VEC3,
                        TINYGLTF_COMPONENT_TYPE_FLOAT, TINYGLTF_TARGET_ARRAY_BUFFER);
        prim.attributes["TEXCOORD_0"] =
            AddAccessor(m, buf, uv.data(), uv.size() * 4, n, TINYGLTF_TYPE_VEC2,
                        TINYGLTF_COMPONENT_TYPE_FLOAT, TINYGLTF_TARGET_ARRAY_BUFFER);
        prim.indices =
            AddAccessor(m, buf, mesh.data.indices.data(), mesh.data.indices.size() * 4,
                        mesh.data.indices.size(), TINYGLTF_TYPE_SCALAR,
                        TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT, TINYGLTF_TARGET_ELEMENT_ARRAY_BUFFER);
        tinygltf::Material mat;
        mat.pbrMetallicRoughness.baseColorFactor = {mesh.colour.r, mesh.colour.g, mesh.colour.b,
                                                    mesh.colour.a};
        // glTF's default is 1, which would make other viewers shade the surface as bare metal.
        mat.pbrMetallicRoughness.metallicFactor = 0;
        if (!mesh.lit) {
            // An empty object is enough to mark the material unlit, which is all ReadMesh tests
            // for. glTF also wants the extension named once for the whole file, hence the search
            // before adding.
            mat.extensions["KHR_materials_unlit"] = tinygltf::Value(tinygltf::Value::Object());
            if (std::find(m.extensionsUsed.begin(), m.extensionsUsed.end(),
                          "KHR_materials_unlit") == m.extensionsUsed.end())
                m.extensionsUsed.push_back("KHR_materials_unlit");
        }
        if (mesh.texture) {
            tinygltf::Image img;
            // The pixels are handed over raw as 8-bit RGBA, matching what ReadMesh accepts. A
            // picture used by two meshes is stored twice, as none are compared.
            img.width = mesh.texture->width;
            img.height = mesh.texture->height;
            img.component = 4;
            img.bits = 8;
            img.pixel_type = TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE;
            img.image = mesh.texture->rgba;
            img.mimeType = "image/png";
            m.images.push_back(std::move(img));
            tinygltf::Texture tex;
            tex.source = int(m.images.size() - 1);
            m.textures.push_back(tex);
            mat.pbrMetallicRoughness.baseColorTexture.index = int(m.textures.size() - 1);
        }
        m.materials.push_back(std::move(mat));
        prim.material = int(m.materials.size() - 1);
        tinygltf::Mesh out;
        out.primitives.push_back(std::move(prim));
        m.meshes.push_back(std::move(out));
    }
    m.buffers[0].data = buf;
    tinygltf::Scene scene;
    for (size_t i = 0; i < model.nodes.size(); ++i) {
        const ModelNode& node = model.nodes[i];
        tinygltf::Node out;
        out.name = node.name;
        out.mesh = node.mesh;
        out.translation = {node.translation.x, node.translation.y, node.translation.z};
        out.rotation = {node.rotation.x, node.rotation.y, node.rotation.z, node.rotation.w};
        out.scale = {node.scale.x, node.scale.y, node.scale.z};
        if (!node.extras.empty()) {
            // Values are written as strings, so a number read from another file as 5 is saved as
            // "5"; ValueText gives the same text when it is loaded again.
            tinygltf::Value::Object obj;
            for (const auto& [k, v] : node.extras)
                obj[k] = tinygltf::Value(v);
            out.extras = tinygltf::Value(std::move(obj));
        }
        m.nodes.push_back(std::move(out));
        // A parent must already be in m.nodes to receive its child, so its index has to be lower.
        // Convert yields this order; a hand-built model with node 3 under node 5 is refused before
        // the file is written.
        if (node.parent < 0)
            scene.nodes.push_back(int(i));
        else if (size_t(node.parent) < i)
            m.nodes[size_t(node.parent)].children.push_back(int(i));
        else {
            error = path + ": node '" + node.name + "' comes before its parent";
            return false;
        }
    }
    // The scene lists only the root nodes; the others are reached through their parents' children.
    m.scenes.push_back(scene);
    m.defaultScene = 0;
    tinygltf::TinyGLTF writer;
    if (!writer.WriteGltfSceneToFile(&m, path, /*embedImages=*/true, /*embedBuffers=*/true,
                                     /*prettyPrint=*/false, /*writeBinary=*/true)) {
        error = path + ": could not be written";
        return false;
    }
    return true;
}

} // namespace plat
