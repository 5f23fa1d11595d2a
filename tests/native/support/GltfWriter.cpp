/*
 * Builds a glTF model piece by piece and writes it out. Each Add call appends to one JSON array
 * and returns the new index, which the caller hands on: view to accessor, accessor to mesh
 * primitive, mesh to node. Views also append their bytes to `bin`, the model's buffer 0. Save
 * fills in the scene, buffer and uri that the JSON lacks, then writes the chosen form.
 */
#include "tests/native/support/GltfWriter.h"

#include "tools/meshbuild/DataUris.h"

#include <cstdio>
#include <cstring>

using Json = nlohmann::json;

GltfWriter::GltfWriter()
{
    json = {{"asset", {{"version", "2.0"}}}};
}

int GltfWriter::AddView(const void* bytes, size_t size, size_t byteStride)
{
    // Padding comes before the offset is taken: with 6 bytes in `bin`, two zeros are added and the
    // view starts at 8.
    while (bin.size() % 4 != 0)
        bin.push_back(0);
    Json view = {{"buffer", 0}, {"byteOffset", bin.size()}, {"byteLength", size}};
    if (byteStride)
        view["byteStride"] = byteStride;
    const uint8_t* begin = static_cast<const uint8_t*>(bytes);
    bin.insert(bin.end(), begin, begin + size);
    json["bufferViews"].push_back(view);
    return int(json["bufferViews"].size()) - 1;
}

int GltfWriter::AddAccessor(int view, int componentType, const char* type, size_t count,
                            size_t byteOffset, bool normalized)
{
    Json accessor = {{"componentType", componentType}, {"type", type}, {"count", count}};
    // A negative `view` leaves the key out; glTF reads such an accessor as zeros.
    if (view >= 0)
        accessor["bufferView"] = view;
    if (byteOffset)
        accessor["byteOffset"] = byteOffset;
    if (normalized)
        accessor["normalized"] = true;
    json["accessors"].push_back(accessor);
    return int(json["accessors"].size()) - 1;
}

int GltfWriter::AddFloats(const std::vector<float>& values, const char* type)
{
    // `type` must be VEC2, VEC3 or VEC4, as any other text divides by 3. Twelve floats as VEC3
    // make a count of 4.
    const size_t components = std::strcmp(type, "VEC2") == 0   ? 2
                              : std::strcmp(type, "VEC4") == 0 ? 4
                                                               : 3;
    return AddAccessor(AddView(values), 5126, type, values.size() / components);
}

int GltfWriter::AddIndices(const std::vector<uint16_t>& indices)
{
    return AddAccessor(AddView(indices), 5123, "SCALAR", indices.size());
}

int GltfWriter::AddMesh(const Json& primitive)
{
    json["meshes"].push_back({{"primitives", {primitive}}});
    return int(json["meshes"].size()) - 1;
}

int GltfWriter::AddNode(const Json& node)
{
    json["nodes"].push_back(node);
    return int(json["nodes"].size()) - 1;
}

std::vector<uint8_t> GlbBytes(const std::string& jsonText, const std::vector<uint8_t>& bin)
{
    std::vector<uint8_t> glb;
    const auto word = [&](uint32_t value) {
        for (int i = 0; i < 4; ++i)
            glb.push_back(uint8_t(value >> (8 * i)));
    };
    std::string text = jsonText;
    // The outer remainder turns a pad of 4 into 0: 10 bytes get two spaces, 12 get none. Spaces
    // keep the chunk valid JSON.
    text.append((4 - text.size() % 4) % 4, ' ');
    std::vector<uint8_t> data = bin;
    // Rounds up to a multiple of 4, so 5 becomes 8; 0 stays 0, and the chunk is then left out.
    data.resize((data.size() + 3) / 4 * 4, 0);
    word(0x46546C67);
    word(2);
    // The total includes the 12-byte header and 8 bytes before each chunk: 20 of JSON and 8 of
    // data give 56.
    word(uint32_t(12 + 8 + text.size() + (data.empty() ? 0 : 8 + data.size())));
    word(uint32_t(text.size()));
    word(0x4E4F534A);
    glb.insert(glb.end(), text.begin(), text.end());
    if (!data.empty()) {
        word(uint32_t(data.size()));
        word(0x004E4942);
        glb.insert(glb.end(), data.begin(), data.end());
    }
    return glb;
}

bool GltfWriter::Save(const std::string& path, GltfForm form, const std::string& binName) const
{
    // The defaults go into a copy, so one writer can be saved in several forms.
    Json model = json;
    if (!model.contains("scenes") && model.contains("nodes")) {
        // Children must be valid node indices, as they index `child` directly. If node 0 of three
        // lists node 1, the roots are 0 and 2.
        std::vector<bool> child(model["nodes"].size());
        for (const Json& node : model["nodes"])
            if (node.contains("children"))
                for (const Json& c : node["children"])
                    child[c.get<size_t>()] = true;
        Json roots = Json::array();
        for (size_t i = 0; i < child.size(); ++i)
            if (!child[i])
                roots.push_back(i);
        model["scenes"] = {{{"nodes", roots}}};
    }
    if (!bin.empty() && !model.contains("buffers"))
        model["buffers"] = {{{"byteLength", bin.size()}}};
    // A .glb gets no uri, which is how glTF points buffer 0 at the BIN chunk.
    const bool hasUri = model.contains("buffers") && model["buffers"][0].contains("uri");
    if (!bin.empty() && !hasUri && form == GltfForm::kGltfWithDataUri)
        model["buffers"][0]["uri"] =
            "data:application/octet-stream;base64," + EncodeBase64(bin.data(), bin.size());
    if (!bin.empty() && !hasUri && form == GltfForm::kGltfWithBin)
        model["buffers"][0]["uri"] = binName;
    std::vector<uint8_t> bytes;
    if (form == GltfForm::kGlb) {
        bytes = GlbBytes(model.dump(), bin);
    } else {
        const std::string text = model.dump();
        bytes.assign(text.begin(), text.end());
    }
    const auto write = [](const std::string& name, const std::vector<uint8_t>& data) {
        std::FILE* file = std::fopen(name.c_str(), "wb");
        if (!file)
            return false;
        const bool written = std::fwrite(data.data(), 1, data.size(), file) == data.size();
        // fclose comes first so that the file is closed even after a short write, and a failure to
        // flush counts too.
        return std::fclose(file) == 0 && written;
    };
    // This form needs a `binName`, and writes that file even when `bin` is empty.
    if (form == GltfForm::kGltfWithBin) {
        const size_t slash = path.find_last_of('/');
        const std::string folder = slash == std::string::npos ? "" : path.substr(0, slash + 1);
        if (!write(folder + binName, bin))
            return false;
    }
    return write(path, bytes);
}
