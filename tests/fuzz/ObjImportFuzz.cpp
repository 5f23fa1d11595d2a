// ImportObjText on any bytes, with the orientation options varied by the
// input's length: an import that succeeds must give a mesh that the writer
// accepts (indices in range, whole triangles, finite numbers), one that
// fails must leave no mesh, and every face, however tangled, must end.
#include "tools/meshbuild/ObjImport.h"

#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ImportOptions options;
    options.up = size % 2 ? UpAxis::kZ : UpAxis::kY;
    options.rotateYDegrees = float(size % 5) * 45.0f;
    options.fitHeight = size % 3 == 0 ? 2.0f : 0.0f;
    BuiltMesh mesh;
    std::string warning;
    const std::string error = ImportObjText(std::string(reinterpret_cast<const char*>(data), size),
                                            "fuzz.obj", options, mesh, &warning);
    if (error.empty() ? !CheckBuiltMesh(mesh).empty() : !mesh.vertices.empty() || !warning.empty())
        __builtin_trap();
    return 0;
}
