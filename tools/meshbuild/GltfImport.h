#pragma once
// glTF 2.0 models (.gltf with its buffers, or one .glb) brought into the
// program's convention, through tinygltf.
#include "tools/meshbuild/ImportOptions.h"

#include <string>
#include <vector>

// What a glTF import has to say: warnings (primitives that are skipped),
// notes (the base colour textures, to be converted with texbuild, when the
// picture is not read), the files read, and the picture and colour of the
// material that covers the most triangles. The picture is the base colour
// texture's image: a file beside the model, a data URI or a bufferView of a
// .glb, PNG or JPEG; another kind is refused by name when it is read. The
// colour is the base colour factor, given only when it is not white and not
// already in the vertex colours (the material's primitives have COLOR_0).
using GltfReport = ImportReport;

// Reads a glTF 2.0 model and converts the scene that it names as its
// default (scene 0 without one; every root node when it has no scenes):
// each node's mesh placed by the node's transform down the hierarchy (a
// mirroring one turns that mesh's windings round), the triangles of every
// primitive drawn as triangles, a strip or a fan (points and lines are
// skipped with a warning). POSITION, NORMAL (smooth normals, as the OBJ
// import makes them, when there are none), TEXCOORD_0 as it is (glTF's v
// grows downwards, as the program's does) and COLOR_0 (its alpha dropped),
// else the material's base colour factor, else white, linear colours turned
// into display values (LinearToDisplay); the options' colour wins, as it is. Skinned meshes come in
// their bind pose, morph targets are ignored. EXT_meshopt_compression and KHR_mesh_quantization are
// read; a file that requires any other extension is refused. glTF is right-handed, Y-up, with
// counter-clockwise fronts: converted as OBJ files are (z and the windings
// flipped), then the options. Returns an empty string or the error, one line
// with the file named in it.
std::string ImportGltfFile(const std::string& path, const ImportOptions& options, BuiltMesh& mesh,
                           GltfReport* report = nullptr);

// A glTF colour (linear light, 0 to 1) as the display value that a
// picture's texel or an OBJ colour would hold for it: the sRGB curve,
// straight below 0.0031308, 1.055 x^(1/2.4) - 0.055 above. COLOR_0 and the
// base colour factor are taken through it, since the program draws vertex
// colours as they are, as display values.
float LinearToDisplay(float linear);

// The same on the bytes of a .gltf or .glb; `name` stands for the file in
// messages and `folder` is where its uris are looked for. With
// `readsFiles` false a uri that names a file is refused and nothing is read
// from the disk (for the fuzzer).
std::string ImportGltfBytes(const uint8_t* bytes, size_t size, const std::string& name,
                            const std::string& folder, bool readsFiles,
                            const ImportOptions& options, BuiltMesh& mesh,
                            GltfReport* report = nullptr);
