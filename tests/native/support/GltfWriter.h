#pragma once
// Small glTF models written by the tests themselves: the buffer's bytes and
// the JSON built side by side, then saved as a .glb, as a .gltf with a .bin,
// or as a .gltf with the buffer in a data URI. Portable.
#include <nlohmann/json.hpp>

#include <cstdint>
#include <string>
#include <vector>

enum class GltfForm { kGlb, kGltfWithBin, kGltfWithDataUri };

class GltfWriter {
public:
    GltfWriter();

    // Appends bytes to buffer 0 (4-byte aligned) as a new bufferView;
    // returns its index.
    int AddView(const void* bytes, size_t size, size_t byteStride = 0);
    template <typename T>
    int AddView(const std::vector<T>& values, size_t byteStride = 0)
    {
        return AddView(values.data(), values.size() * sizeof(T), byteStride);
    }
    // An accessor on a view; returns its index.
    int AddAccessor(int view, int componentType, const char* type, size_t count,
                    size_t byteOffset = 0, bool normalized = false);
    // A view and a tight accessor of floats, VEC3 or VEC2 by `type`.
    int AddFloats(const std::vector<float>& values, const char* type);
    int AddIndices(const std::vector<uint16_t>& indices);

    // Adds a mesh of one primitive; returns its index.
    int AddMesh(const nlohmann::json& primitive);
    // Adds a node; returns its index. Nodes that no other node lists as a
    // child are the scene's, in order, when Save makes the scene.
    int AddNode(const nlohmann::json& node);

    nlohmann::json json;
    std::vector<uint8_t> bin;

    // Writes the model to `path` (plus `binName`, next to it, for
    // kGltfWithBin). Buffer 0 is `bin`, unless the JSON has buffers of its
    // own, and its uri is set unless it has one. Returns false when a file
    // cannot be written.
    bool Save(const std::string& path, GltfForm form, const std::string& binName = "") const;
};

// A .glb of the given JSON text and BIN chunk, as the format lays it out.
std::vector<uint8_t> GlbBytes(const std::string& jsonText, const std::vector<uint8_t>& bin);
