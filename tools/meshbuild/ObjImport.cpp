#include "tools/meshbuild/ObjImport.h"

#include <tiny_obj_loader.h>

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <vector>

namespace {

bool IsNumber(const std::string& token)
{
    char* end = nullptr;
    std::strtod(token.c_str(), &end);
    return !token.empty() && *end == 0;
}

// "7", "7/2", "7//3", "7/2/3", negatives allowed, zero not (OBJ counts from 1).
bool IsFaceCorner(const std::string& token)
{
    std::vector<std::string> parts;
    std::string part;
    std::istringstream in(token);
    while (std::getline(in, part, '/'))
        parts.push_back(part);
    if (!token.empty() && token.back() == '/')
        parts.push_back("");
    if (parts.empty() || parts.size() > 3)
        return false;
    for (size_t i = 0; i < parts.size(); ++i) {
        if (parts[i].empty() && i > 0 && !(i == 1 && parts.size() == 3))
            return false;
        if (parts[i].empty())
            continue;
        char* end = nullptr;
        const long value = std::strtol(parts[i].c_str(), &end, 10);
        if (*end != 0 || value == 0)
            return false;
    }
    return !parts[0].empty();
}

// tinyobjloader reads a malformed number as 0 without a word, so the lines
// that carry geometry are checked here first.
std::string CheckLines(const std::string& text, const std::string& name)
{
    std::istringstream lines(text);
    std::string line;
    for (int number = 1; std::getline(lines, line); ++number) {
        std::istringstream words(line);
        std::string keyword, word;
        words >> keyword;
        std::vector<std::string> rest;
        while (words >> word)
            rest.push_back(word);
        const auto fail = [&](const std::string& what) {
            return name + ":" + std::to_string(number) + ": " + what;
        };
        if (keyword == "v" || keyword == "vn" || keyword == "vt") {
            const size_t least = keyword == "vt" ? 1 : 3;
            const size_t most = keyword == "v" ? 7 : 3;
            if (rest.size() < least || rest.size() > most)
                return fail("'" + keyword + "' needs " + std::to_string(least) +
                            (least == most ? "" : " to " + std::to_string(most)) + " numbers");
            for (const std::string& token : rest)
                if (!IsNumber(token))
                    return fail("'" + token + "' is not a number");
        } else if (keyword == "f") {
            if (rest.size() < 3)
                return fail("a face needs at least three corners");
            for (const std::string& token : rest)
                if (!IsFaceCorner(token))
                    return fail("'" + token + "' is not a face corner (v, v/vt, v//vn or v/vt/vn)");
        }
    }
    return std::string();
}

}  // namespace

std::string ImportObjText(const std::string& text, const std::string& name,
                          const ObjOptions& options, BuiltMesh& mesh)
{
    mesh = BuiltMesh();
    if (!(options.scale > 0))
        return "the scale must be positive";
    std::string problem = CheckLines(text, name);
    if (!problem.empty())
        return problem;

    tinyobj::ObjReaderConfig config;
    config.triangulate = true;
    config.vertex_color = true;
    tinyobj::ObjReader reader;
    if (!reader.ParseFromString(text, "", config)) {
        std::string error = reader.Error();
        while (!error.empty() && error.back() == '\n')
            error.pop_back();
        return name + ": " + error;
    }
    const tinyobj::attrib_t& attrib = reader.GetAttrib();
    const size_t positionCount = attrib.vertices.size() / 3;
    const size_t normalCount = attrib.normals.size() / 3;
    const size_t texcoordCount = attrib.texcoords.size() / 2;

    // Corners in the program's convention, winding reversed.
    std::vector<tinyobj::index_t> corners;
    for (const tinyobj::shape_t& shape : reader.GetShapes()) {
        const auto& indices = shape.mesh.indices;
        for (size_t i = 0; i + 2 < indices.size(); i += 3) {
            for (int k : {0, 2, 1}) {
                const tinyobj::index_t& index = indices[i + k];
                if (index.vertex_index < 0 || size_t(index.vertex_index) >= positionCount)
                    return name + ": a face refers to vertex " + std::to_string(index.vertex_index + 1) +
                           ", but the file has " + std::to_string(positionCount);
                if (index.normal_index >= 0 && size_t(index.normal_index) >= normalCount)
                    return name + ": a face refers to normal " + std::to_string(index.normal_index + 1) +
                           ", but the file has " + std::to_string(normalCount);
                if (index.texcoord_index >= 0 && size_t(index.texcoord_index) >= texcoordCount)
                    return name + ": a face refers to texture coordinate " +
                           std::to_string(index.texcoord_index + 1) + ", but the file has " +
                           std::to_string(texcoordCount);
                corners.push_back(index);
            }
        }
    }
    if (corners.empty())
        return name + " has no faces";

    const auto position = [&](int i) {
        return Vec3{attrib.vertices[3 * i], attrib.vertices[3 * i + 1], -attrib.vertices[3 * i + 2]};
    };
    // Smooth normals for corners that have none, per position. Each
    // triangle counts by its angle at the corner, so that how a polygon was
    // split into triangles does not tilt the normal.
    std::vector<Vec3> smooth(positionCount);
    for (size_t c = 0; c < corners.size(); c += 3) {
        Vec3 p[3];
        for (int k = 0; k < 3; ++k)
            p[k] = position(corners[c + k].vertex_index);
        const Vec3 n = Normalize(Cross(p[1] - p[0], p[2] - p[0]));
        for (int k = 0; k < 3; ++k) {
            const Vec3 toNext = Normalize(p[(k + 1) % 3] - p[k]);
            const Vec3 toPrevious = Normalize(p[(k + 2) % 3] - p[k]);
            const float angle = std::acos(std::fmax(-1.0f, std::fmin(1.0f, Dot(toNext, toPrevious))));
            smooth[corners[c + k].vertex_index] += n * angle;
        }
    }

    for (const tinyobj::index_t& corner : corners) {
        const int i = corner.vertex_index;
        Vec3 normal;
        if (corner.normal_index >= 0) {
            const float* n = &attrib.normals[3 * corner.normal_index];
            normal = {n[0], n[1], -n[2]};
        } else {
            normal = smooth[i];
        }
        normal = Length(normal) > 0 ? Normalize(normal) : Vec3{0, 1, 0};
        float u = 0, v = 0;
        if (corner.texcoord_index >= 0) {
            u = attrib.texcoords[2 * corner.texcoord_index];
            v = 1.0f - attrib.texcoords[2 * corner.texcoord_index + 1];
        }
        Vec3 colour = options.colour;
        if (!options.uniformColour && attrib.colors.size() >= 3 * positionCount)
            colour = {attrib.colors[3 * i], attrib.colors[3 * i + 1], attrib.colors[3 * i + 2]};
        const Vec3 p = position(i) * options.scale + options.offset;
        mesh.vertices.push_back({{p.x, p.y, p.z}, {normal.x, normal.y, normal.z}, {u, v},
                                 {colour.x, colour.y, colour.z}, 0});
        mesh.indices.push_back(uint32_t(mesh.indices.size()));
    }
    problem = CheckBuiltMesh(mesh);
    if (!problem.empty()) {
        mesh = BuiltMesh();
        return name + ": the mesh " + problem;
    }
    return std::string();
}

std::string ImportObjFile(const std::string& path, const ObjOptions& options, BuiltMesh& mesh)
{
    mesh = BuiltMesh();
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return "cannot open " + path + ": " + std::strerror(errno);
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    return ImportObjText(text, path, options, mesh);
}
