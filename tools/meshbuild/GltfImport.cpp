/*
 * Turns a .gltf or .glb into a BuiltMesh and a report of what was found. ImportGltfModel runs the
 * stages in an order that matters: the bytes are split into JSON text and buffers served from
 * memory, the extras are read from the text, tinygltf parses the rest, compressed views are
 * decoded, and Converter walks the node trees and appends placed vertices. The triangle counts
 * that the walk leaves then choose the picture and the colour, and the whole mesh is fitted and
 * checked last. Problems travel back as strings, empty for success; ImportGltf clears the mesh and
 * the report when one arrives.
 */
#include "tools/meshbuild/GltfImport.h"

#include "tools/common/FileBytes.h"
#include "tools/image/ImageFile.h"
#include "tools/meshbuild/DataUris.h"
#include "tools/meshbuild/GlbContainer.h"
#include "tools/meshbuild/GltfAccessor.h"
#include "tools/meshbuild/GltfExtensions.h"
#include "tools/meshbuild/GltfFiles.h"
#include "tools/meshbuild/GltfPrimitive.h"
#include "tools/meshbuild/MeshoptViews.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <unordered_map>

namespace {

// A node's transform as glTF writes it: 4 by 4, column by column, applied to
// column vectors. Doubles, so that a deep hierarchy loses nothing that the
// floats of the result keep.
struct Affine {
    // The identity. Element (row, column) is m[column * 4 + row], so the translation sits in
    // m[12], m[13] and m[14].
    double m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

    double At(int row, int column) const { return m[column * 4 + row]; }
};

// With column vectors the right factor acts first: Multiply(parent, local) takes a point into the
// parent's space and then into the world. The sums go into a fresh matrix, so the result may be
// assigned to either argument.
Affine Multiply(const Affine& a, const Affine& b)
{
    Affine product;
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column) {
            double sum = 0;
            for (int k = 0; k < 4; ++k)
                sum += a.At(row, k) * b.At(k, column);
            product.m[column * 4 + row] = sum;
        }
    return product;
}

// The node's own transform: its matrix, or translation * rotation * scale.
std::string LocalTransform(const tinygltf::Node& node, Affine& local)
{
    local = Affine();
    // A matrix, when there is one, wins: the other three are then not looked at. tinygltf leaves
    // absent properties as empty vectors, so empty means not given.
    if (!node.matrix.empty()) {
        if (node.matrix.size() != 16)
            return "has a matrix of " + std::to_string(node.matrix.size()) + " numbers, not 16";
        std::copy(node.matrix.begin(), node.matrix.end(), local.m);
        return std::string();
    }
    if ((!node.translation.empty() && node.translation.size() != 3) ||
        (!node.rotation.empty() && node.rotation.size() != 4) ||
        (!node.scale.empty() && node.scale.size() != 3))
        return "has a translation, rotation or scale with the wrong number of numbers";
    Affine rotation;
    if (!node.rotation.empty()) {
        double x = node.rotation[0], y = node.rotation[1], z = node.rotation[2],
               w = node.rotation[3];
        const double length = std::sqrt(x * x + y * y + z * z + w * w);
        // Written as a negation so that a NaN length is refused as well as 0.
        if (!(length > 0))
            return "has a rotation of no length";
        // Scaled to length 1, which the formula below needs. Rotation (0, 0, 2, 2) has length 2.83
        // and becomes z = w = 0.707; then r[0][0] = 0, r[0][1] = -1 and r[1][0] = 1, a quarter
        // turn about z.
        x /= length, y /= length, z /= length, w /= length;
        const double r[3][3] = {
            {1 - 2 * (y * y + z * z), 2 * (x * y - z * w), 2 * (x * z + y * w)},
            {2 * (x * y + z * w), 1 - 2 * (x * x + z * z), 2 * (y * z - x * w)},
            {2 * (x * z - y * w), 2 * (y * z + x * w), 1 - 2 * (x * x + y * y)}};
        for (int row = 0; row < 3; ++row)
            for (int column = 0; column < 3; ++column)
                rotation.m[column * 4 + row] = r[row][column];
    }
    Affine scale;
    for (int i = 0; i < 3 && !node.scale.empty(); ++i)
        scale.m[i * 5] = node.scale[size_t(i)];
    local = Multiply(rotation, scale);
    // The product of rotation and scale has no translation, so writing this one into the last
    // column equals multiplying by a translation from the left.
    for (int i = 0; i < 3 && !node.translation.empty(); ++i)
        local.m[12 + i] = node.translation[size_t(i)];
    return std::string();
}

// The base colour texture's image, for the user: a file as a path from
// where meshbuild runs, or an embedded image; empty for none.
std::string BaseColorImage(const tinygltf::Model& model, const GltfExtras& extras,
                           const std::string& folder, int material)
{
    // Material, texture and source may each be -1 or point past their lists, so the chain stops
    // with an empty string at the first that leads nowhere. The names come from extras.images,
    // indexed by the same source number, because the images were taken out of the text before
    // tinygltf read it.
    if (material < 0 || size_t(material) >= model.materials.size())
        return std::string();
    const int texture =
        model.materials[size_t(material)].pbrMetallicRoughness.baseColorTexture.index;
    if (texture < 0 || size_t(texture) >= model.textures.size())
        return std::string();
    const int source = model.textures[size_t(texture)].source;
    if (source < 0 || size_t(source) >= extras.images.size())
        return std::string();
    const ImageName& image = extras.images[size_t(source)];
    return image.file ? ModelFilePath(folder, image.text) : image.text;
}

const ImageName* BaseColorImageOf(const tinygltf::Model& model, const GltfExtras& extras,
                                  int material);

// Walks the scene and appends to mesh_ a placed copy of the triangle primitives for each node that
// uses them. Run must finish before TrianglesOfMaterials and FactorInVertices mean anything, and a
// second Run would add the geometry again. The model, the extras, the folder and the options are
// held by reference and must outlive the converter.
class Converter {
public:
    Converter(const tinygltf::Model& model, const GltfExtras& extras, const std::string& folder,
              const ImportOptions& options, BuiltMesh& mesh, GltfReport& report)
        : model_(model),
          extras_(extras),
          folder_(folder),
          options_(options),
          mesh_(mesh),
          report_(report),
          orientation_(OrientationFor(options)),
          trianglesOf_(model.materials.size()),
          factorInVertices_(model.materials.size())
    {
    }

    // The triangles that each material covers, and whether its base colour
    // factor went into vertex colours (a primitive of it had no COLOR_0).
    const std::vector<size_t>& TrianglesOfMaterials() const { return trianglesOf_; }
    const std::vector<bool>& FactorInVertices() const { return factorInVertices_; }

    std::string Run()
    {
        // Checked over the whole file first, since the walk below cannot see a cycle that no root
        // leads to.
        std::string problem = FindCycle();
        if (!problem.empty())
            return problem;
        std::vector<int> roots;
        problem = Roots(roots);
        if (!problem.empty())
            return problem;
        // Depth first, without recursion: a hierarchy may be as deep as the
        // file is long. Each node is reached once, or the nodes are no trees.
        std::vector<bool> reached(model_.nodes.size());
        std::vector<std::pair<int, Affine>> pending;
        // Pushed backwards because the stack gives back the last entry first: roots 4 and 7 are
        // pushed as 7, 4 and visited as 4, 7, in the file's order. Children are pushed the same
        // way.
        for (auto it = roots.rbegin(); it != roots.rend(); ++it)
            pending.push_back({*it, Affine()});
        while (!pending.empty()) {
            const auto [index, parent] = pending.back();
            pending.pop_back();
            const std::string name = "node " + std::to_string(index);
            if (index < 0 || size_t(index) >= model_.nodes.size())
                return name + " is not in the file";
            // Two parents that share a child pass FindCycle, as does a root listed twice, and are
            // caught here. Without this, shared children could double the work at each level of a
            // deep hierarchy.
            if (reached[size_t(index)])
                return name + " is reached twice (glTF's nodes form trees)";
            reached[size_t(index)] = true;
            const tinygltf::Node& node = model_.nodes[size_t(index)];
            Affine local;
            problem = LocalTransform(node, local);
            if (!problem.empty())
                return name + " " + problem;
            const Affine world = Multiply(parent, local);
            if (node.mesh >= 0 && VertexPlacement(orientation_, world.m).Flattens())
                report_.warnings.push_back(name +
                                           " has a scale of 0, so the mesh it places has no "
                                           "area and draws nothing");
            if (node.mesh >= 0) {
                if (size_t(node.mesh) >= model_.meshes.size())
                    return name + " has mesh " + std::to_string(node.mesh) +
                           ", which the file does not have";
                // Nodes may share a mesh. Each placement adds its own vertices and counts its
                // triangles for the material again, and a skipped primitive is counted once a
                // placement too.
                for (size_t p = 0; p < model_.meshes[size_t(node.mesh)].primitives.size(); ++p) {
                    problem = AddPrimitive(
                        model_.meshes[size_t(node.mesh)].primitives[p], world,
                        "mesh " + std::to_string(node.mesh) + " primitive " + std::to_string(p));
                    if (!problem.empty())
                        return problem;
                }
            } else if (node.mesh < -1) {
                // -1 is tinygltf's value for no mesh, so only a lower number is an error.
                return name + " has mesh " + std::to_string(node.mesh);
            }
            for (auto child = node.children.rbegin(); child != node.children.rend(); ++child)
                pending.push_back({*child, world});
        }
        if (skipped_ > 0)
            report_.warnings.push_back(std::to_string(skipped_) + " primitive" +
                                       (skipped_ > 1 ? "s" : "") +
                                       " of points or lines, or without positions, skipped");
        return std::string();
    }

private:
    // A node that is a child of its own descendant, which no scene can hold:
    // found over every node, depth first without recursion.
    std::string FindCycle() const
    {
        // kOnPath marks the nodes from the start down to the current one; kDone marks those whose
        // descendants hold no cycle. Meeting a kOnPath child closes a cycle: if 0 has the child 1
        // and 1 has the child 0, node 0 is still on the path when node 1 names it.
        enum : uint8_t { kUnseen, kOnPath, kDone };
        std::vector<uint8_t> state(model_.nodes.size(), kUnseen);
        std::vector<std::pair<size_t, size_t>> path;  // a node and its next child
        // Every node is tried as a start, not just the roots: in a file without scenes the nodes
        // of a cycle are all children, so Roots would find none of them and they would vanish
        // without a message.
        for (size_t start = 0; start < state.size(); ++start) {
            if (state[start] != kUnseen)
                continue;
            state[start] = kOnPath;
            path.push_back({start, 0});
            while (!path.empty()) {
                // References into the vector: they end with the push_back below, which may move
                // its storage, so `next` is advanced before it.
                auto& [node, next] = path.back();
                const std::vector<int>& children = model_.nodes[node].children;
                if (next == children.size()) {
                    state[node] = kDone;
                    path.pop_back();
                    continue;
                }
                const int child = children[next++];
                // A finished child is passed over, whichever parent led to it, so a node goes on
                // the path once and the search stays linear in nodes and child entries.
                if (child < 0 || size_t(child) >= state.size() || state[size_t(child)] == kDone)
                    continue;  // a child that is not there is reported when it is reached
                if (state[size_t(child)] == kOnPath)
                    return "node " + std::to_string(child) + " is a child of node " +
                           std::to_string(node) +
                           ", which descends from it (glTF's nodes form "
                           "trees)";
                state[size_t(child)] = kOnPath;
                path.push_back({size_t(child), 0});
            }
        }
        return std::string();
    }

    std::string Roots(std::vector<int>& roots)
    {
        if (model_.scenes.empty()) {
            std::vector<bool> child(model_.nodes.size());
            for (const tinygltf::Node& node : model_.nodes)
                for (int c : node.children)
                    if (c >= 0 && size_t(c) < child.size())
                        child[size_t(c)] = true;
            for (size_t i = 0; i < child.size(); ++i)
                if (!child[i])
                    roots.push_back(int(i));
            return std::string();
        }
        // tinygltf gives -1 when the file names no default scene; the first scene is then taken.
        // Its node numbers are checked in Run, not here.
        const int scene = model_.defaultScene < 0 ? 0 : model_.defaultScene;
        if (size_t(scene) >= model_.scenes.size())
            return "the default scene " + std::to_string(scene) + " is not in the file";
        roots = model_.scenes[size_t(scene)].nodes;
        return std::string();
    }

    // A primitive in steps: its attributes and indices read and checked, its
    // triangles taken apart, their windings turned round where a mirror
    // says so, then its vertices placed and added.
    std::string AddPrimitive(const tinygltf::Primitive& primitive, const Affine& world,
                             const std::string& name)
    {
        if (primitive.mode < TINYGLTF_MODE_POINTS || primitive.mode > TINYGLTF_MODE_TRIANGLE_FAN)
            return name + " has the mode " + std::to_string(primitive.mode) +
                   ", which glTF does not have";
        // The modes below TRIANGLES are points and the three kinds of lines. Such a primitive is
        // left before its accessors are read, so a faulty accessor there does not fail the import
        // at this step.
        if (primitive.mode < TINYGLTF_MODE_TRIANGLES || !primitive.attributes.count("POSITION")) {
            ++skipped_;
            return std::string();
        }
        // Looked up first: the material decides which TEXCOORD set ReadPrimitive loads.
        const UvMapping uvs = UvMappingOf(primitive.material);
        PrimitiveData data;
        std::string problem = ReadPrimitive(model_, primitive, uvs.set, data);
        if (!problem.empty())
            return name + ": " + problem;
        std::vector<uint32_t> triangles = Triangles(primitive.mode, data.indices);
        // Counted before anything is added, and with the vertices that AddVertices would leave out
        // as unused. Indices come three to a triangle, hence the factor 3.
        if (mesh_.vertices.size() + data.VertexCount() > kMostAccessorElements ||
            mesh_.indices.size() + triangles.size() > 3 * kMostAccessorElements)
            return "the model's meshes come to more than the " +
                   std::to_string(kMostAccessorElements) +
                   " vertices or triangles that meshbuild converts";
        // The file's winding is counter-clockwise, right-handed; the
        // orientation mirrors into the left-handed space, and so may the node.
        const VertexPlacement placement(orientation_, world.m);
        // Turned before AddVertices, which both stores these triangles and computes missing
        // normals from them, so that the two agree.
        if (placement.ReversesWindings())
            ReverseWindings(triangles);
        CountMaterial(primitive.material, triangles.size() / 3, !data.colors.empty());
        NoteBaseColorImage(primitive.material);
        AddVertices(data, triangles, placement, uvs, MaterialColor(primitive.material));
        return std::string();
    }

    UvMapping UvMappingOf(int material) const
    {
        return material >= 0 && size_t(material) < extras_.baseColorUvs.size()
                   ? extras_.baseColorUvs[size_t(material)]
                   : UvMapping();
    }

    void CountMaterial(int material, size_t triangles, bool hasColors)
    {
        if (material < 0 || size_t(material) >= trianglesOf_.size())
            return;
        trianglesOf_[size_t(material)] += triangles;
        // One primitive without COLOR_0 settles it for the whole material: FindPictureAndColor
        // then does not report the factor as the mesh's colour.
        if (!hasColors)
            factorInVertices_[size_t(material)] = true;
    }

    // Names the base colour texture's image once, for texbuild, when
    // --texture does not take it.
    void NoteBaseColorImage(int material)
    {
        // A result that is not empty also proves that `material` is a valid index, which the lines
        // below rely on.
        const std::string image = BaseColorImage(model_, extras_, folder_, material);
        if (image.empty() || options_.readsPicture)
            return;
        const std::string& materialName = model_.materials[size_t(material)].name;
        const ImageName* named = BaseColorImageOf(model_, extras_, material);
        const std::string note =
            "the base colour texture of material " +
            (materialName.empty() ? std::to_string(material) : "'" + materialName + "'") + " is " +
            image +
            (named && named->file ? " (make it a .dds with texbuild convert, or give --texture "
                                    "OUT.dds)"
                                  : " (give --texture OUT.dds to make it a texture)");
        // A material comes by once for each of its primitives and placements; comparing the whole
        // text keeps one note of it.
        if (std::find(report_.notes.begin(), report_.notes.end(), note) == report_.notes.end())
            report_.notes.push_back(note);
    }

    // Adds the vertices that the triangles use, placed, and the triangles.
    // Only those: the fit measures the model by them, as the OBJ import's
    // vertices are its corners.
    void AddVertices(const PrimitiveData& data, const std::vector<uint32_t>& triangles,
                     const VertexPlacement& placement, const UvMapping& uvs,
                     const Vec3& materialColor)
    {
        const size_t vertexCount = data.VertexCount();
        std::vector<Vec3> placed(vertexCount);
        for (size_t v = 0; v < vertexCount; ++v)
            placed[v] = placement.Position(&data.positions[3 * v]);
        std::vector<Vec3> smooth;
        std::vector<uint32_t> positionOf;
        if (data.normals.empty())
            SmoothNormalsOf(data.positions, placed, triangles, smooth, positionOf);
        constexpr uint32_t kUnused = 0xFFFFFFFF;
        // Two passes: the used vertices are first marked with 0, then numbered in file order from
        // the mesh's current size. With 10 vertices in the mesh and the triangle 0, 2, 3 of a
        // primitive of four, newIndex becomes 10, unused, 11, 12, and the indices 10, 11, 12 are
        // appended.
        std::vector<uint32_t> newIndex(vertexCount, kUnused);
        for (uint32_t index : triangles)
            newIndex[index] = 0;
        uint32_t next = uint32_t(mesh_.vertices.size());
        for (size_t v = 0; v < vertexCount; ++v) {
            if (newIndex[v] == kUnused)
                continue;
            newIndex[v] = next++;
            const Vec3 normal = data.normals.empty() ? UnitNormal(smooth[positionOf[v]])
                                                     : placement.Normal(&data.normals[3 * v]);
            const Vec3 color =
                options_.uniformColor ? options_.color : VertexColor(data, v, materialColor);
            float uv[2] = {0, 0};
            if (!data.texcoords.empty())
                MapUv(uvs, &data.texcoords[2 * v], uv);
            else
                MapUv(uvs, uv, uv);
            mesh_.vertices.push_back({{placed[v].x, placed[v].y, placed[v].z},
                                      {normal.x, normal.y, normal.z},
                                      {uv[0], uv[1]},
                                      {color.x, color.y, color.z},
                                      0});
        }
        for (uint32_t index : triangles)
            mesh_.indices.push_back(newIndex[index]);
    }

    // Smooth normals over the vertices that share a position in the file, as
    // the OBJ import shares them over its positions: a seam of texture
    // coordinates does not crease the shading.
    static void SmoothNormalsOf(const std::vector<float>& filePositions,
                                const std::vector<Vec3>& placed,
                                const std::vector<uint32_t>& triangles, std::vector<Vec3>& smooth,
                                std::vector<uint32_t>& positionOf)
    {
        // The three floats of a position as raw bits. Equality is exact: positions that differ in
        // the last bit remain apart, and so do 0.0 and -0.0, while a NaN equals itself when its
        // bits do, which a hash map needs of its keys.
        struct Key {
            uint32_t bits[3];
            bool operator==(const Key& o) const { return std::memcmp(bits, o.bits, 12) == 0; }
        };
        struct Hash {
            // Mixes the three words with large odd factors. Unequal keys with the same hash cost
            // time and nothing else, since operator== decides.
            size_t operator()(const Key& k) const
            {
                return (size_t(k.bits[0]) * 73856093u) ^ (size_t(k.bits[1]) * 19349663u) ^
                       (size_t(k.bits[2]) * 83492791u);
            }
        };
        std::unordered_map<Key, uint32_t, Hash> ids;
        std::vector<Vec3> shared;
        positionOf.resize(placed.size());
        for (size_t v = 0; v < placed.size(); ++v) {
            Key key;
            // Keyed by the file's positions, not the placed ones: placement can bring distinct
            // positions together, as a scale of 0 does, and these stay separate.
            std::memcpy(key.bits, &filePositions[3 * v], 12);
            // emplace adds nothing when the key is known, and `at` then points to the earlier
            // entry. The id is the size of `shared` before the push, so ids and places in `shared`
            // run together. Positions A, B, A give positionOf 0, 1, 0 and two entries in `shared`.
            const auto [at, added] = ids.emplace(key, uint32_t(shared.size()));
            if (added)
                shared.push_back(placed[v]);
            positionOf[v] = at->second;
        }
        std::vector<uint32_t> corners(triangles.size());
        for (size_t c = 0; c < triangles.size(); ++c)
            corners[c] = positionOf[triangles[c]];
        smooth = SmoothNormals(shared, corners);
    }

    // The factor is linear light and the mesh keeps display values, hence the conversion; the
    // fourth number, alpha, is not used. White stands for no material or no factor.
    Vec3 MaterialColor(int material) const
    {
        if (material < 0 || size_t(material) >= model_.materials.size())
            return {1, 1, 1};
        const std::vector<double>& factor =
            model_.materials[size_t(material)].pbrMetallicRoughness.baseColorFactor;
        if (factor.size() < 3)
            return {1, 1, 1};
        return {LinearToDisplay(float(factor[0])), LinearToDisplay(float(factor[1])),
                LinearToDisplay(float(factor[2]))};
    }

    const tinygltf::Model& model_;
    const GltfExtras& extras_;
    const std::string& folder_;
    const ImportOptions& options_;
    BuiltMesh& mesh_;
    GltfReport& report_;
    const Orientation orientation_;
    size_t skipped_ = 0;
    std::vector<size_t> trianglesOf_;
    std::vector<bool> factorInVertices_;
};

// The image of a material's base colour texture, or null.
const ImageName* BaseColorImageOf(const tinygltf::Model& model, const GltfExtras& extras,
                                  int material)
{
    // The same chain of indices as in BaseColorImage. The pointer leads into extras.images and is
    // good while that vector is not changed.
    if (material < 0 || size_t(material) >= model.materials.size())
        return nullptr;
    const int texture =
        model.materials[size_t(material)].pbrMetallicRoughness.baseColorTexture.index;
    if (texture < 0 || size_t(texture) >= model.textures.size())
        return nullptr;
    const int source = model.textures[size_t(texture)].source;
    if (source < 0 || size_t(source) >= extras.images.size())
        return nullptr;
    return &extras.images[size_t(source)];
}

// The index must be valid, as it is used without a check. A material without a name goes by its
// number, as in "material 3".
std::string MaterialName(const tinygltf::Model& model, int material)
{
    const std::string& name = model.materials[size_t(material)].name;
    return "material " + (name.empty() ? std::to_string(material) : "'" + name + "'");
}

// The picture's bytes, wherever the file keeps them. Returns an empty
// string or what is wrong, in words that follow the model's name.
std::string ReadPicture(const tinygltf::Model& model, const ImageName& image,
                        ModelFileAccess& access, std::vector<uint8_t>& bytes)
{
    // The places are tried in turn: a file, a data URI that was taken out of the text, a data URI
    // held whole, and a bufferView. The first that the image has is the one read.
    bytes.clear();
    if (image.file) {
        const std::string problem = CheckModelUri(image.text);
        if (!problem.empty())
            return "the picture's uri '" + Printable(image.text) + "' " + problem;
        if (!access.readsFiles)
            return "the picture's uri '" + Printable(image.text) +
                   "' names a file, and no files are read here";
        return access.ReadUri(image.text, bytes);
    }
    if (!image.served.empty()) {
        const auto found = access.served.find(image.served);
        if (found != access.served.end())
            bytes.assign(found->second.begin(), found->second.end());
        return std::string();
    }
    if (!image.dataUri.empty()) {
        const size_t comma = image.dataUri.find(',');
        // "data:image/png;base64," has its comma at 21, and the 7 characters from 14 are
        // ";base64". A comma before 7 is ruled out first because the unsigned subtraction would
        // wrap.
        if (comma == std::string::npos || comma < 7 ||
            image.dataUri.compare(comma - 7, 7, ";base64") != 0)
            return image.text + " is a data URI that is not base64";
        const std::string decoded = tinygltf::base64_decode(image.dataUri.substr(comma + 1));
        bytes.assign(decoded.begin(), decoded.end());
        return std::string();
    }
    if (image.bufferView < 0 || uint64_t(image.bufferView) >= model.bufferViews.size())
        return image.text + " has no uri and no bufferView of the file";
    const tinygltf::BufferView& view = model.bufferViews[size_t(image.bufferView)];
    // The range is checked against the buffer's real size before a pointer into it is made.
    if (view.buffer < 0 || size_t(view.buffer) >= model.buffers.size() ||
        !RangeFits(view.byteOffset, view.byteLength,
                   model.buffers[size_t(view.buffer)].data.size()))
        return image.text + " is in bufferView " + std::to_string(image.bufferView) +
               ", which runs past the end of its buffer";
    const unsigned char* begin = model.buffers[size_t(view.buffer)].data.data() + view.byteOffset;
    bytes.assign(begin, begin + view.byteLength);
    return std::string();
}

// Fills in the picture and the colour of the material that covers the most
// triangles. Returns an empty string or the error.
std::string FindPictureAndColor(const tinygltf::Model& model, const GltfExtras& extras,
                                const Converter& converter, const std::string& folder,
                                const ImportOptions& options, ModelFileAccess& access,
                                ImportReport& report)
{
    const std::vector<size_t>& triangles = converter.TrianglesOfMaterials();
    std::vector<bool> pictured(model.materials.size());
    // A material counts when it has a picture and covers triangles; one that the scene does not
    // use is left out of the choice.
    for (size_t m = 0; m < pictured.size(); ++m)
        pictured[m] = BaseColorImageOf(model, extras, int(m)) && triangles[m] > 0;
    report.materialsWithPictures = size_t(std::count(pictured.begin(), pictured.end(), true));
    const int chosen = MostCoveringMaterial(triangles, pictured);
    if (chosen >= 0) {
        const ImageName& image = *BaseColorImageOf(model, extras, chosen);
        report.pictureName = image.file ? ModelFilePath(folder, image.text) : image.text;
        report.pictureMaterial = MaterialName(model, chosen);
        const int tie = TiedMaterial(triangles, pictured, chosen);
        if (tie >= 0)
            report.pictureTie = MaterialName(model, tie);
        if (options.readsPicture) {
            const std::string problem = ReadPicture(model, image, access, report.picture);
            if (!problem.empty())
                return problem;
            // Judged by the bytes. The mimeType that the file claims appears in the message and
            // decides nothing.
            const std::string kind = PictureKind(report.picture.data(), report.picture.size());
            if (kind != "PNG" && kind != "JPEG")
                return report.pictureName + ", the base colour texture of " +
                       report.pictureMaterial + ", is " +
                       (kind.empty() ? "not a PNG or JPEG picture"
                                     : "a " + kind + " picture, not PNG or JPEG") +
                       (image.mimeType.empty() ? "" : " (its mimeType is " + image.mimeType + ")") +
                       ", which --texture reads";
        }
    }
    // Chosen afresh among all materials, pictured or not, so the colour may come from another
    // material than the picture.
    const int colored = MostCoveringMaterial(triangles, std::vector<bool>(triangles.size(), true));
    if (colored >= 0 && !converter.FactorInVertices()[size_t(colored)]) {
        const std::vector<double>& factor =
            model.materials[size_t(colored)].pbrMetallicRoughness.baseColorFactor;
        // White changes nothing and is not reported, and alpha is not looked at. A factor of 0.5,
        // 1, 1 is reported as about 0.735, 1, 1.
        if (factor.size() >= 3 && (factor[0] != 1 || factor[1] != 1 || factor[2] != 1)) {
            report.colorGiven = true;
            report.color = {LinearToDisplay(float(factor[0])), LinearToDisplay(float(factor[1])),
                            LinearToDisplay(float(factor[2]))};
        }
    }
    return std::string();
}

// Why a base colour texture has no picture that --texture reads: one only
// in a format of an optional extension (WebP, KTX2), without a fallback
// source. Empty when there is no such texture.
std::string UnreadablePictureFormat(const tinygltf::Model& model)
{
    const struct {
        const char* extension;
        const char* format;
    } formats[] = {{"EXT_texture_webp", "WebP"},
                   {"KHR_texture_basisu", "KTX2"},
                   {"MSFT_texture_dds", "DDS"},
                   {"EXT_texture_avif", "AVIF"}};
    // A texture with a source has an ordinary image to fall back on and is passed over. The first
    // material whose texture has none and carries a listed extension gives the message.
    for (size_t m = 0; m < model.materials.size(); ++m) {
        const int texture = model.materials[m].pbrMetallicRoughness.baseColorTexture.index;
        if (texture < 0 || size_t(texture) >= model.textures.size() ||
            model.textures[size_t(texture)].source >= 0)
            continue;
        for (const auto& format : formats)
            if (model.textures[size_t(texture)].extensions.count(format.extension))
                return "the base colour texture of " + MaterialName(model, int(m)) + " is a " +
                       format.format + " picture (" + format.extension +
                       ") with no PNG or JPEG source to fall back on; --texture reads PNG and "
                       "JPEG";
    }
    return std::string();
}

bool IgnoreImage(tinygltf::Image*, const int, std::string*, std::string*, int, int,
                 const unsigned char*, int, void*)
{
    // Reports success without touching the image: tinygltf takes false as a failure of the load.
    return true;
}

// tinygltf's error, which may run over several lines, as one.
std::string OneLine(std::string text)
{
    // Trimmed first, so that a closing line break does not turn into a closing "; ". In between,
    // each break becomes one: "a", break, "b" reads "a; b".
    while (!text.empty() && (text.back() == '\n' || text.back() == ' '))
        text.pop_back();
    for (size_t at = text.find('\n'); at != std::string::npos; at = text.find('\n', at))
        text.replace(at, 1, "; ");
    // Its messages may quote the file at length.
    if (text.size() > 300)
        text = text.substr(0, 300) + "...";
    return text.empty() ? "tinygltf cannot read it" : text;
}

}  // namespace

float LinearToDisplay(float linear)
{
    // Out of range stays out of range, as the file has it: the mesh check
    // and the program take any finite colour.
    if (!(linear > 0.0031308f))
        return linear * 12.92f;
    // The sRGB curve: 0.5 gives 1.055 * 0.749 - 0.055 = 0.735. Values up to 0.0031308, negative
    // ones and NaN take the straight line above, so pow never gets a negative base.
    return float(1.055 * std::pow(double(linear), 1 / 2.4) - 0.055);
}

namespace {

// The import on bytes that it may take apart: a .glb's BIN chunk becomes the
// buffer that tinygltf is handed, and a .gltf's long data URIs are decoded
// out of its text (DataUris.h), so that no buffer is held twice.
std::string ImportGltfModel(std::vector<uint8_t>& bytes, const std::string& name,
                            const std::string& folder, bool readsFiles,
                            const ImportOptions& options, BuiltMesh& mesh, GltfReport& said)
{
    std::string problem = CheckImportOptions(options);
    if (!problem.empty())
        return problem;
    ModelFileAccess access;
    access.folder = folder;
    access.readsFiles = readsFiles;
    // Counts the whole file once; the BIN chunk and the data URIs taken out of it are served later
    // without being counted again.
    if (!access.Take(bytes.size(), name))
        return name + ": " + access.error;

    // This one string is the key in access.served and the uri that ReadGltfExtras gives the
    // buffer, which is how FileExists and ReadFile find the chunk.
    const std::string binName = std::string(kServedPrefix) + "bin-chunk";
    std::string json;
    if (IsGlb(bytes.data(), bytes.size())) {
        GlbChunks chunks;
        problem = SplitGlb(bytes.data(), bytes.size(), chunks);
        if (!problem.empty())
            return name + " " + problem;
        // Copied out before the memmove, which may overwrite the memory that chunks.json points
        // into. It is a memmove because the chunk and its new place may overlap.
        json.assign(reinterpret_cast<const char*>(chunks.json), chunks.jsonSize);
        if (chunks.bin) {
            // The chunk moved to the front of the file's own memory, which
            // then is the buffer.
            std::memmove(bytes.data(), chunks.bin, chunks.binSize);
            bytes.resize(chunks.binSize);
            access.served[binName].swap(bytes);
        }
    } else {
        // Long data URIs leave `bytes` before the text is copied, so their base64 is not copied
        // with it.
        TakeOutDataUris(bytes, access.served);
        json.assign(bytes.begin(), bytes.end());
        // A byte-order mark is not allowed, but some writers add one.
        if (json.compare(0, 3, "\xEF\xBB\xBF") == 0)
            json.erase(0, 3);
    }
    // Assigned rather than cleared, since clear() would keep the memory. The text has its own copy
    // by now, and a BIN chunk has been swapped away.
    bytes = std::vector<uint8_t>();
    std::map<std::string, uint64_t> servedSizes;
    for (const auto& [servedName, servedBytes] : access.served)
        servedSizes[servedName] = servedBytes.size();
    GltfExtras extras;
    problem = ReadGltfExtras(json.data(), json.size(), extras, servedSizes,
                             access.served.count(binName) ? binName : std::string());
    json = std::string();
    if (!problem.empty())
        return name + " " + problem;
    if (extras.namesBin) {
        // The chunk may hold up to 3 bytes of padding past the buffer.
        std::vector<unsigned char>& bin = access.served[binName];
        // With a chunk of 104 bytes, a buffer of 101 passes and the chunk is cut to 101 below; a
        // buffer of 105 is refused.
        if (bin.size() < extras.binByteLength)
            return name + " has a BIN chunk of " + std::to_string(bin.size()) +
                   " bytes, shorter than the byteLength of its buffer, " +
                   std::to_string(extras.binByteLength);
        bin.resize(size_t(extras.binByteLength));
    }
    // These buffers take memory that the file's size does not show, so their lengths are charged
    // to the same budget before DecodeMeshoptViews runs.
    for (const FallbackBuffer& fallback : extras.fallbackBuffers)
        if (!access.Take(fallback.byteLength,
                         "its fallback buffer " + std::to_string(fallback.buffer)))
            return name + ": " + access.error;

    // The callbacks hold a pointer to `access`, which must stay in place while loading. The text
    // goes in as JSON even for a .glb, which was split above. `folder` is the base that tinygltf
    // joins to a uri and that UriInFolder takes off again.
    tinygltf::TinyGLTF loader;
    loader.SetFsCallbacks(access.Callbacks());
    loader.SetImageLoader(&IgnoreImage, nullptr);
    tinygltf::Model model;
    std::string error, warning;
    const bool loaded = loader.LoadASCIIFromString(&model, &error, &warning, extras.json.data(),
                                                   unsigned(extras.json.size()), folder);
    extras.json = std::string();
    // An error kept in `access` is preferred: it names the cause, where tinygltf saw no more than
    // a callback that failed.
    if (!loaded)
        return name + ": " + (access.error.empty() ? OneLine(error) : access.error);
    // Has to come before Run and ReadPicture, which read the buffers' bytes. The stages below are
    // guarded by `problem` being empty, so the first problem is the one reported.
    problem = DecodeMeshoptViews(extras, model);
    Converter converter(model, extras, folder, options, mesh, said);
    if (problem.empty())
        problem = converter.Run();
    if (problem.empty())
        problem = FindPictureAndColor(model, extras, converter, folder, options, access, said);
    // The particular reason is tried first; the general message below follows if no texture has
    // one of the optional formats.
    if (problem.empty() && options.readsPicture && said.pictureName.empty())
        problem = UnreadablePictureFormat(model);
    if (problem.empty() && options.readsPicture && said.pictureName.empty())
        problem =
            "no material of the scene has a base colour texture, so --texture has no "
            "picture to make a texture of";
    // Every picture file that the model names, taken or not: no output may
    // replace one.
    for (const ImageName& image : extras.images)
        if (image.file && CheckModelUri(image.text).empty())
            access.files.push_back(ModelFilePath(folder, image.text));
    if (problem.empty() && mesh.indices.empty())
        problem = "the scene has no triangles";
    // After the walk, because the fit needs the vertices of the whole model.
    if (problem.empty() && !PlaceModel(mesh, options))
        problem = "the model has no height to fit";
    if (problem.empty()) {
        problem = CheckBuiltMesh(mesh);
        if (!problem.empty())
            problem = "the mesh " + problem;
    }
    said.files.insert(said.files.end(), access.files.begin(), access.files.end());
    return problem.empty() ? problem : name + ": " + problem;
}

// ImportGltfModel with the mesh and the report cleared first, and cleared
// again on an error.
std::string ImportGltf(std::vector<uint8_t>& bytes, const std::string& name,
                       const std::string& folder, bool readsFiles, const ImportOptions& options,
                       BuiltMesh& mesh, GltfReport* report)
{
    mesh = BuiltMesh();
    GltfReport unused;
    // Without a report from the caller the results go to a local, so nothing below needs a null
    // check.
    GltfReport& said = report ? *report : unused;
    said = GltfReport();
    const std::string problem =
        ImportGltfModel(bytes, name, folder, readsFiles, options, mesh, said);
    if (!problem.empty()) {
        mesh = BuiltMesh();
        said = GltfReport();
    }
    return problem;
}

}  // namespace

std::string ImportGltfBytes(const uint8_t* bytes, size_t size, const std::string& name,
                            const std::string& folder, bool readsFiles,
                            const ImportOptions& options, BuiltMesh& mesh, GltfReport* report)
{
    // Copied because the import takes its bytes apart, and these belong to the caller.
    std::vector<uint8_t> copy(bytes, bytes + size);
    return ImportGltf(copy, name, folder, readsFiles, options, mesh, report);
}

std::string ImportGltfFile(const std::string& path, const ImportOptions& options, BuiltMesh& mesh,
                           GltfReport* report)
{
    // Cleared here as well, since a failed read returns before ImportGltf could do it.
    mesh = BuiltMesh();
    if (report)
        *report = GltfReport();
    std::vector<uint8_t> bytes;
    const std::string error = ReadWholeFile(path, bytes, kMostModelBytes);
    if (!error.empty())
        return error;
    const std::string problem =
        ImportGltf(bytes, path, ModelFolder(path), true, options, mesh, report);
    // Added after ImportGltf, which resets the report. The path thus comes first in the list and
    // is there even if the import failed.
    if (report)
        report->files.insert(report->files.begin(), path);
    return problem;
}
