#pragma once
// Wavefront OBJ files brought into the program's convention.
#include "tools/meshbuild/BuiltMesh.h"

#include <string>

struct ObjOptions {
    bool uniformColour = false;  // otherwise the file's vertex colours, white when it has none
    Vec3 colour{1, 1, 1};
    float scale = 1;             // applied before the offset; must be positive
    Vec3 offset;
};

// Reads an OBJ file (tinyobjloader): positions, normals, texture
// coordinates, polygons triangulated as fans. OBJ is right-handed with
// counter-clockwise fronts and v growing upwards; the result is left-handed
// with clockwise fronts and v growing downwards: z and the normals' z are
// negated, each triangle's winding is reversed and v becomes 1 - v. Corners
// without a normal get a smooth one, the average over the triangles that
// share their position weighted by their angles there. Then scale, then
// offset. Materials
// are not read. Returns an empty string, or the error with the file name
// and, for a malformed line, its number.
std::string ImportObjFile(const std::string& path, const ObjOptions& options, BuiltMesh& mesh);

// The same on the text of a file; `name` stands for the file in messages.
std::string ImportObjText(const std::string& text, const std::string& name,
                          const ObjOptions& options, BuiltMesh& mesh);
