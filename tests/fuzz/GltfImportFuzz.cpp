// ImportGltfBytes on any bytes (a .gltf's text or a .glb), with no files
// read and the options varied by the input's length: an import that
// succeeds must give a mesh that the writer accepts, one that fails must
// leave no mesh and no notes, one that reads the picture must have one,
// and nothing may be read outside the buffers.
#include "tests/fuzz/ImportOptionsForFuzz.h"
#include "tools/meshbuild/GltfImport.h"

#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const ImportOptions options = ImportOptionsForLength(size);
    BuiltMesh mesh;
    GltfReport report;
    const std::string error =
        ImportGltfBytes(data, size, "fuzz.gltf", "", false, options, mesh, &report);
    if (error.empty() ? !CheckBuiltMesh(mesh).empty()
                      : !mesh.vertices.empty() || !report.notes.empty())
        __builtin_trap();
    // A picture taken for --texture is one that it can read.
    if (error.empty() && options.readsPicture && report.picture.empty())
        __builtin_trap();
    return 0;
}
