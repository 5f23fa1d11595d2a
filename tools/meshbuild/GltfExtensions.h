#pragma once
// What tinygltf 2.7 does not read of a glTF's JSON, read here with the same
// JSON library (nlohmann-json) before tinygltf sees the text:
// - extensionsRequired, checked against the two extensions meshbuild
//   handles (EXT_meshopt_compression, KHR_mesh_quantization,
//   KHR_texture_transform);
// - EXT_meshopt_compression: each compressed bufferView's record, and the
//   fallback buffers that have no data of their own (tinygltf would refuse a
//   buffer without a uri in a .gltf, and would take the BIN chunk for one in
//   a .glb), which are handed to tinygltf as one byte and grown here;
// - how each material's base colour texture lies on its primitives: the UV
//   set that it names and its KHR_texture_transform (tinygltf keeps the
//   transform's numbers as it finds them, unchecked);
// - the images, named for the message about the base colour texture and
//   then taken out of the text, so that tinygltf neither decodes embedded
//   pictures nor looks into a bufferView for one.
// Numbers are read in 64 bits; tinygltf keeps extension numbers in an int.
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

struct MeshoptView {
    size_t view = 0;                                      // the bufferView it decodes into
    uint64_t buffer = 0, byteOffset = 0, byteLength = 0;  // the compressed bytes
    uint64_t byteStride = 0, count = 0;
    std::string mode;             // "ATTRIBUTES", "TRIANGLES" or "INDICES"
    std::string filter = "NONE";  // "NONE", "OCTAHEDRAL", "QUATERNION" or "EXPONENTIAL"
};

struct FallbackBuffer {
    size_t buffer = 0;
    uint64_t byteLength = 0;
};

// An image as the file names it: for the user a file (its uri,
// percent-escapes decoded, relative to the model's folder), or an embedded
// image by its name or number; and where its bytes are: that file, a data
// URI, or a bufferView.
struct ImageName {
    std::string text;
    bool file = false;
    std::string dataUri;      // the whole "data:..." text, for one in a data URI
    std::string served;       // for a long data URI taken out (DataUris.h): its name
    int64_t bufferView = -1;  // for one in a bufferView
    std::string mimeType;     // as the file gives it, perhaps empty
};

// The UV set that a material's base colour texture is drawn with
// (TEXCOORD_<set>) and its KHR_texture_transform as the matrix that takes
// (u, v, 1) to where the texture is read: translation, then rotation, then
// scale, as the extension composes them.
struct UvMapping {
    uint64_t set = 0;
    double matrix[2][3] = {{1, 0, 0}, {0, 1, 0}};
};

struct GltfExtras {
    std::vector<MeshoptView> meshoptViews;
    std::vector<FallbackBuffer> fallbackBuffers;
    std::vector<ImageName> images;
    std::vector<UvMapping> baseColorUvs;  // one a material
    std::string json;                     // the text for tinygltf
    // The byteLength of the buffer that names the served BIN chunk, if any.
    bool namesBin = false;
    uint64_t binByteLength = 0;
};

// Reads the extras of the JSON text. `served` holds the sizes of the
// buffers served by name (DataUris.h): a buffer whose uri names one must be
// of that size, as a data URI must. For the JSON of a .glb, `binServed`
// names the BIN chunk, served too, and the first buffer without a uri is
// given that name as its uri. Returns an empty string or what is wrong, in
// words that follow the file name. Safe on any bytes.
std::string ReadGltfExtras(const char* text, size_t size, GltfExtras& extras,
                           const std::map<std::string, uint64_t>& served = {},
                           const std::string& binServed = "");
