// ImportObjText on any bytes, with the orientation options varied by the
// input's length: an import that succeeds must give a mesh that the writer
// accepts (indices in range, whole triangles, finite numbers), one that
// fails must leave no mesh, and every face, however tangled, must end.
#include "tests/fuzz/ImportOptionsForFuzz.h"
#include "tools/meshbuild/ObjImport.h"

#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const ImportOptions options = ImportOptionsForLength(size);
    BuiltMesh mesh;
    std::string warning;
    const std::string error = ImportObjText(std::string(reinterpret_cast<const char*>(data), size),
                                            "fuzz.obj", options, mesh, &warning);
    if (error.empty() ? !CheckBuiltMesh(mesh).empty() : !mesh.vertices.empty() || !warning.empty())
        __builtin_trap();
    return 0;
}
