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

// The text's own whitespace, as the C locale has it.
bool IsSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// A word of the text: [begin, end), followed by whitespace or by the text's
// terminating zero, so that strtod and strtol stop at its end on their own.
struct Word {
    const char* begin;
    const char* end;

    std::string Text() const { return std::string(begin, end); }
};

// A zero byte inside a word ends the number there, as it ends a C string.
bool IsNumber(Word token)
{
    char* end = nullptr;
    std::strtod(token.begin, &end);
    return token.begin != token.end && (end == token.end || *end == 0);
}

// "7", "7/2", "7//3", "7/2/3", negatives allowed, zero not (OBJ counts from 1).
bool IsFaceCorner(Word token)
{
    size_t partCount = 1;
    for (const char* c = token.begin; c != token.end; ++c)
        partCount += *c == '/';
    if (partCount > 3)
        return false;
    const char* part = token.begin;
    for (size_t i = 0; i < partCount; ++i) {
        const char* partEnd = part;
        while (partEnd != token.end && *partEnd != '/')
            ++partEnd;
        if (part == partEnd) {
            if (i > 0 && !(i == 1 && partCount == 3))
                return false;
        } else {
            char* end = nullptr;
            const long value = std::strtol(part, &end, 10);
            if ((end != partEnd && *end != 0) || value == 0)
                return false;
        }
        part = partEnd + 1;
    }
    return token.begin != token.end && *token.begin != '/';
}

// Calls visit(word) for each word of [begin, end) until it returns false.
template <typename Visit>
void ForEachWord(const char* begin, const char* end, Visit visit)
{
    const char* c = begin;
    while (true) {
        while (c != end && IsSpace(*c))
            ++c;
        if (c == end)
            return;
        const char* wordEnd = c;
        while (wordEnd != end && !IsSpace(*wordEnd))
            ++wordEnd;
        if (!visit(Word{c, wordEnd}))
            return;
        c = wordEnd;
    }
}

// tinyobjloader reads a malformed number as 0 without a word, so the lines
// that carry geometry are checked here first. Words are looked at in place:
// this runs over every line of files of millions of lines.
std::string CheckLines(const std::string& text, const std::string& name)
{
    const char* const textEnd = text.data() + text.size();
    const char* line = text.data();
    for (int number = 1; line != textEnd; ++number) {
        const char* lineEnd = static_cast<const char*>(std::memchr(line, '\n', textEnd - line));
        if (!lineEnd)
            lineEnd = textEnd;
        const auto fail = [&](const std::string& what) {
            return name + ":" + std::to_string(number) + ": " + what;
        };
        Word keyword{lineEnd, lineEnd};
        size_t restCount = 0;
        ForEachWord(line, lineEnd, [&](Word word) {
            if (keyword.begin == lineEnd)
                keyword = word;
            else
                ++restCount;
            return true;
        });
        const std::string keywordText = keyword.Text();
        std::string problem;
        const auto checkRest = [&](bool (*isValid)(Word), const char* what) {
            ForEachWord(keyword.end, lineEnd, [&](Word word) {
                if (!isValid(word))
                    problem = fail("'" + word.Text() + "' " + what);
                return problem.empty();
            });
        };
        if (keywordText == "v" || keywordText == "vn" || keywordText == "vt") {
            const size_t least = keywordText == "vt" ? 1 : 3;
            const size_t most = keywordText == "v" ? 7 : 3;
            if (restCount < least || restCount > most)
                return fail("'" + keywordText + "' needs " + std::to_string(least) +
                            (least == most ? "" : " to " + std::to_string(most)) + " numbers");
            checkRest(IsNumber, "is not a number");
        } else if (keywordText == "f") {
            if (restCount < 3)
                return fail("a face needs at least three corners");
            checkRest(IsFaceCorner, "is not a face corner (v, v/vt, v//vn or v/vt/vn)");
        }
        if (!problem.empty())
            return problem;
        line = lineEnd == textEnd ? textEnd : lineEnd + 1;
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
    // One read of the whole file where it can be sized, rather than a
    // character at a time.
    std::string text;
    in.seekg(0, std::ios::end);
    const std::streamoff size = in.tellg();
    in.seekg(0, std::ios::beg);
    if (size > 0 && in) {
        text.resize(static_cast<size_t>(size));
        in.read(&text[0], size);
        text.resize(static_cast<size_t>(in.gcount()));
    } else {
        in.clear();
        text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    return ImportObjText(text, path, options, mesh);
}
