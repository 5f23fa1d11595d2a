#pragma once
// Wavefront OBJ files brought into the program's convention.
#include "tools/meshbuild/ImportOptions.h"

#include <string>

// Reads an OBJ file (tinyobjloader): positions, normals, texture
// coordinates, polygons of any shape split by ear clipping in their own
// plane. OBJ is right-handed with counter-clockwise fronts and v growing
// upwards; the result is left-handed with clockwise fronts and v growing
// downwards: z and the normals' z are negated, each triangle's winding is
// reversed and v becomes 1 - v. A Z-up file is first turned about x so that
// its +z points up and its -y (its front) towards the viewer; then the turn
// about y, then the scale or the fit, then the offset. Corners without a
// normal get a smooth one, the average over the triangles that share their
// position weighted by their angles there. The model's .mtl files (mtllib,
// beside it) are read only when the options read its materials or its
// picture: then the picture (map_Kd) and the colour (Kd, when not white) of
// the materials that cover the most triangles go into `report`, with every
// file read; a .mtl that cannot be read is a warning there. Returns
// an empty string, or the error with the file name and, for a malformed
// line, its number. A face that cannot be split cleanly (it crosses itself)
// is still split, and `warning`, when given, says where; otherwise it is
// cleared.
std::string ImportObjFile(const std::string& path, const ImportOptions& options, BuiltMesh& mesh,
                          std::string* warning = nullptr, ImportReport* report = nullptr);

// The same on the text of a file; `name` stands for the file in messages.
// No other file is read, so materials are not.
// UTF-16 text is refused; a UTF-8 byte-order mark is skipped.
std::string ImportObjText(const std::string& text, const std::string& name,
                          const ImportOptions& options, BuiltMesh& mesh,
                          std::string* warning = nullptr);
