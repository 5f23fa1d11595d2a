#include "tools/meshbuild/ObjImport.h"

#include "tools/common/FileBytes.h"
#include "tools/image/ImageFile.h"
#include "tools/meshbuild/EarClipping.h"
#include "tools/meshbuild/ModelPaths.h"

#include <tiny_obj_loader.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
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

// Ear clipping takes time that grows with the square of a face's corners
// where many are reflex (a star of 20000 corners takes about a second):
// beyond this a face is refused rather than left to run for hours.
constexpr size_t kMostFaceCorners = 65535;

// A face line: where it is and how many corners it has. tinyobjloader keeps
// a face's corner count in a byte, so the count is taken from here.
struct FaceLine {
    uint32_t line;
    uint32_t cornerCount;
};

// tinyobjloader reads a malformed number as 0 without a word, so the lines
// that carry geometry are checked here first, and the face lines listed in
// `faces`. Words are looked at in place: this runs over every line of files
// of millions of lines.
std::string CheckLines(const std::string& text, const std::string& name,
                       std::vector<FaceLine>& faces, std::vector<std::string>& materialFiles)
{
    const char* const textEnd = text.data() + text.size();
    const char* line = text.data();
    for (size_t number = 1; line != textEnd; ++number) {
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
            if (restCount > kMostFaceCorners)
                return fail("a face has " + std::to_string(restCount) + " corners, more than the " +
                            std::to_string(kMostFaceCorners) + " that are split into triangles");
            checkRest(IsFaceCorner, "is not a face corner (v, v/vt, v//vn or v/vt/vn)");
            if (number > 0xFFFFFFFF)
                return fail("the file has too many lines");
            faces.push_back({uint32_t(number), uint32_t(restCount)});
        } else if (keywordText == "mtllib" && restCount > 0) {
            // The rest of the line, spaces kept: exporters write names with
            // spaces as they are.
            const char* begin = keyword.end;
            const char* end = lineEnd;
            while (begin != end && IsSpace(*begin))
                ++begin;
            while (end != begin && IsSpace(end[-1]))
                --end;
            materialFiles.emplace_back(begin, end);
        }
        if (!problem.empty())
            return problem;
        line = lineEnd == textEnd ? textEnd : lineEnd + 1;
    }
    return std::string();
}

// The encoding that a UTF-16 text shows, or an empty string for anything
// else. Without a byte-order mark, OBJ's ASCII words show as every other
// byte zero.
std::string Utf16Encoding(const std::string& text)
{
    if (text.size() >= 2 && uint8_t(text[0]) == 0xFF && uint8_t(text[1]) == 0xFE)
        return "little-endian, with a byte-order mark";
    if (text.size() >= 2 && uint8_t(text[0]) == 0xFE && uint8_t(text[1]) == 0xFF)
        return "big-endian, with a byte-order mark";
    size_t pairs = 0, little = 0, big = 0;
    for (size_t i = 0; i + 1 < text.size() && pairs < 256; i += 2, ++pairs) {
        little += text[i] != 0 && text[i + 1] == 0;
        big += text[i] == 0 && text[i + 1] != 0;
    }
    if (pairs > 0 && 2 * little > pairs)
        return "little-endian";
    if (pairs > 0 && 2 * big > pairs)
        return "big-endian";
    return std::string();
}

// The corners of the file's faces, three a triangle, each face split by ear
// clipping and every winding reversed when `mirrored`. Returns an empty
// string or the error; `tangled` says where faces crossed themselves.
std::string SplitFaces(const tinyobj::ObjReader& reader, const std::vector<FaceLine>& faceLines,
                       const std::string& name, bool mirrored,
                       std::vector<tinyobj::index_t>& corners, std::string& tangled,
                       std::vector<size_t>& trianglesOfMaterials)
{
    trianglesOfMaterials.assign(reader.GetMaterials().size(), 0);
    const std::string misread =
        name +
        ": a face line cannot be read as it is written (are its words separated by "
        "spaces or tabs?)";
    const tinyobj::attrib_t& attrib = reader.GetAttrib();
    const size_t positionCount = attrib.vertices.size() / 3;
    const size_t normalCount = attrib.normals.size() / 3;
    const size_t texcoordCount = attrib.texcoords.size() / 2;
    const std::array<size_t, 3> cornerOrder =
        mirrored ? std::array<size_t, 3>{0, 2, 1} : std::array<size_t, 3>{0, 1, 2};
    std::vector<Vec3> polygon;
    std::vector<uint32_t> triangles;
    size_t faceNumber = 0, tangledCount = 0, firstTangledLine = 0;
    for (const tinyobj::shape_t& shape : reader.GetShapes()) {
        const auto& indices = shape.mesh.indices;
        const auto& materialIds = shape.mesh.material_ids;
        size_t first = 0, faceInShape = 0;
        for (const unsigned char storedCount : shape.mesh.num_face_vertices) {
            // The check and the parser must have seen the same faces; the
            // parser keeps only the low byte of a face's corner count.
            if (faceNumber >= faceLines.size() ||
                faceLines[faceNumber].cornerCount % 256 != storedCount ||
                faceLines[faceNumber].cornerCount > indices.size() - first)
                return misread;
            const size_t cornerCount = faceLines[faceNumber].cornerCount;
            for (size_t k = 0; k < cornerCount; ++k) {
                const tinyobj::index_t& index = indices[first + k];
                if (index.vertex_index < 0 || size_t(index.vertex_index) >= positionCount)
                    return name + ": a face refers to vertex " +
                           std::to_string(index.vertex_index + 1) + ", but the file has " +
                           std::to_string(positionCount);
                if (index.normal_index >= 0 && size_t(index.normal_index) >= normalCount)
                    return name + ": a face refers to normal " +
                           std::to_string(index.normal_index + 1) + ", but the file has " +
                           std::to_string(normalCount);
                if (index.texcoord_index >= 0 && size_t(index.texcoord_index) >= texcoordCount)
                    return name + ": a face refers to texture coordinate " +
                           std::to_string(index.texcoord_index + 1) + ", but the file has " +
                           std::to_string(texcoordCount);
            }
            triangles.clear();
            if (cornerCount == 3) {
                triangles = {0, 1, 2};
            } else {
                // Split as the file has it: turning, mirroring and scaling
                // change no ear.
                polygon.clear();
                for (size_t k = 0; k < cornerCount; ++k) {
                    const float* p = &attrib.vertices[3 * size_t(indices[first + k].vertex_index)];
                    polygon.push_back({p[0], p[1], p[2]});
                }
                if (ClipEars(polygon.data(), cornerCount, triangles) == EarClipping::kTangled &&
                    tangledCount++ == 0)
                    firstTangledLine = faceLines[faceNumber].line;
            }
            for (size_t t = 0; t < triangles.size(); t += 3)
                for (const size_t k : cornerOrder)
                    corners.push_back(indices[first + triangles[t + k]]);
            if (faceInShape < materialIds.size() && materialIds[faceInShape] >= 0 &&
                size_t(materialIds[faceInShape]) < trianglesOfMaterials.size())
                trianglesOfMaterials[size_t(materialIds[faceInShape])] += triangles.size() / 3;
            first += cornerCount;
            ++faceNumber;
            ++faceInShape;
        }
        if (first != indices.size())
            return misread;
    }
    if (faceNumber != faceLines.size())
        return misread;
    if (tangledCount > 0)
        tangled = name + ":" + std::to_string(firstTangledLine) +
                  ": the face crosses itself or is far from flat, so its triangles may overlap" +
                  (tangledCount > 1 ? " (and " + std::to_string(tangledCount - 1) + " faces more)"
                                    : std::string());
    return std::string();
}

// Parses the checked text into `reader`, faces as the file has them and
// vertex colours read. An empty string, or tinyobjloader's error.
std::string Parse(const std::string& text, const std::string& materialText, const std::string& name,
                  tinyobj::ObjReader& reader)
{
    tinyobj::ObjReaderConfig config;
    config.triangulate = false;
    config.vertex_color = true;
    if (reader.ParseFromString(text, materialText, config))
        return std::string();
    std::string error = reader.Error();
    while (!error.empty() && error.back() == '\n')
        error.pop_back();
    return name + ": " + error;
}

// One vertex and one index a corner, in the program's space: the file's
// normal or the smooth one, v flipped, the file's color or the options'.
void AddCorners(const std::vector<tinyobj::index_t>& corners, const tinyobj::attrib_t& attrib,
                const Orientation& orientation, const ImportOptions& options, BuiltMesh& mesh)
{
    const size_t positionCount = attrib.vertices.size() / 3;
    const VertexPlacement placement(orientation);
    std::vector<Vec3> positions(positionCount);
    for (size_t i = 0; i < positionCount; ++i)
        positions[i] = placement.Position(&attrib.vertices[3 * i]);
    std::vector<uint32_t> positionCorners(corners.size());
    for (size_t c = 0; c < corners.size(); ++c)
        positionCorners[c] = uint32_t(corners[c].vertex_index);
    const std::vector<Vec3> smooth = SmoothNormals(positions, positionCorners);
    for (const tinyobj::index_t& corner : corners) {
        const int i = corner.vertex_index;
        const Vec3 normal = corner.normal_index >= 0
                                ? placement.Normal(&attrib.normals[3 * size_t(corner.normal_index)])
                                : UnitNormal(smooth[i]);
        float u = 0, v = 0;
        if (corner.texcoord_index >= 0) {
            u = attrib.texcoords[2 * corner.texcoord_index];
            v = 1.0f - attrib.texcoords[2 * corner.texcoord_index + 1];
        }
        Vec3 color = options.color;
        if (!options.uniformColor && attrib.colors.size() >= 3 * positionCount)
            color = {attrib.colors[3 * i], attrib.colors[3 * i + 1], attrib.colors[3 * i + 2]};
        const Vec3 p = positions[i];
        mesh.vertices.push_back({{p.x, p.y, p.z},
                                 {normal.x, normal.y, normal.z},
                                 {u, v},
                                 {color.x, color.y, color.z},
                                 0});
        mesh.indices.push_back(uint32_t(mesh.indices.size()));
    }
}

// A name from a .mtl, relative to `folder`: OBJ files from Windows write
// backslashes, which other systems take as a part of a name.
std::string PathInFolder(const std::string& folder, std::string name)
{
#ifndef _WIN32
    for (char& c : name)
        if (c == '\\')
            c = '/';
#endif
    if (name.empty() || name[0] == '/' || (name.size() > 1 && name[1] == ':'))
        return name;
    return ModelFilePath(folder, name);
}

// The names of the .mtl text's materials that have a Kd line: one without is
// white, whatever tinyobjloader's default.
std::vector<std::string> MaterialsWithKd(const std::string& materialText)
{
    std::vector<std::string> named;
    std::istringstream lines(materialText);
    std::string line, current;
    while (std::getline(lines, line)) {
        std::istringstream words(line);
        std::string word;
        words >> word;
        if (word == "newmtl") {
            std::getline(words >> std::ws, current);
            while (!current.empty() && IsSpace(current.back()))
                current.pop_back();
        } else if (word == "Kd") {
            named.push_back(current);
        }
    }
    return named;
}

// Every picture that the materials name, each once: files that no output may
// replace, whether this run reads them or not.
void AddNamedPictures(const std::vector<tinyobj::material_t>& materials,
                      const std::string& materialFolder, ImportReport& report)
{
    for (const tinyobj::material_t& material : materials)
        for (const std::string* name :
             {&material.ambient_texname, &material.diffuse_texname, &material.specular_texname,
              &material.specular_highlight_texname, &material.bump_texname,
              &material.displacement_texname, &material.alpha_texname,
              &material.reflection_texname})
            if (!name->empty()) {
                const std::string path = PathInFolder(materialFolder, *name);
                if (std::find(report.files.begin(), report.files.end(), path) == report.files.end())
                    report.files.push_back(path);
            }
}

// The picture (map_Kd) and the colour (Kd) of the materials that cover the
// most triangles. Returns an empty string or the error.
std::string FindPictureAndColor(const tinyobj::ObjReader& reader,
                                const std::vector<size_t>& triangles,
                                const std::string& materialFolder, const std::string& materialText,
                                const ImportOptions& options, ImportReport& report)
{
    const std::vector<tinyobj::material_t>& materials = reader.GetMaterials();
    std::vector<bool> pictured(materials.size());
    for (size_t m = 0; m < materials.size(); ++m)
        pictured[m] = !materials[m].diffuse_texname.empty() && triangles[m] > 0;
    report.materialsWithPictures = size_t(std::count(pictured.begin(), pictured.end(), true));
    const int chosen = MostCoveringMaterial(triangles, pictured);
    if (chosen >= 0) {
        const tinyobj::material_t& material = materials[size_t(chosen)];
        report.pictureName = PathInFolder(materialFolder, material.diffuse_texname);
        report.pictureMaterial = "material '" + material.name + "'";
        const int tie = TiedMaterial(triangles, pictured, chosen);
        if (tie >= 0)
            report.pictureTie = "material '" + materials[size_t(tie)].name + "'";
        const tinyobj::texture_option_t& placing = material.diffuse_texopt;
        for (int i = 0; i < 3; ++i)
            if (placing.origin_offset[i] != 0 || placing.scale[i] != 1) {
                report.warnings.push_back(
                    "the map_Kd of " + report.pictureMaterial +
                    " has -o or -s options, which the import does not apply: the picture is "
                    "drawn once across the texture coordinates as the file gives them");
                break;
            }
        if (options.readsPicture) {
            std::string problem = ReadWholeFile(report.pictureName, report.picture);
            if (!problem.empty())
                return problem;
            const std::string kind = PictureKind(report.picture.data(), report.picture.size());
            if (kind != "PNG" && kind != "JPEG")
                return report.pictureName + ", the map_Kd of " + report.pictureMaterial + ", is " +
                       (kind.empty() ? "not a PNG or JPEG picture"
                                     : "a " + kind + " picture, not PNG or JPEG") +
                       ", which --texture reads";
        }
    }
    const int colored = MostCoveringMaterial(triangles, std::vector<bool>(triangles.size(), true));
    if (colored >= 0) {
        const tinyobj::material_t& material = materials[size_t(colored)];
        const std::vector<std::string> withKd = MaterialsWithKd(materialText);
        const float* kd = material.diffuse;
        if (std::find(withKd.begin(), withKd.end(), material.name) != withKd.end() &&
            (kd[0] != 1 || kd[1] != 1 || kd[2] != 1)) {
            report.colorGiven = true;
            report.color = {kd[0], kd[1], kd[2]};
        }
    }
    return std::string();
}

// The text of the model's .mtl files, one after another, as far as they
// can be read; a file that cannot is a warning when `warns`, and the model
// goes on without its materials.
std::string ReadMaterialFiles(const std::vector<std::string>& names, const std::string& folder,
                              bool warns, ImportReport& report, std::string& materialFolder)
{
    std::string text;
    for (const std::string& name : names) {
        const std::string path = PathInFolder(folder, name);
        std::string file;
        const std::string error = ReadWholeFile(path, file);
        report.files.push_back(path);
        if (!error.empty()) {
            if (warns)
                report.warnings.push_back(error + "; its materials are left out");
            continue;
        }
        if (text.empty())
            materialFolder = ModelFolder(path);
        text += file + "\n";
    }
    return text;
}

// The import of ImportObjText, with the folder that the model's .mtl files
// are looked for in, when it reads them.
std::string ImportObj(const std::string& fileText, const std::string& name,
                      const std::string& folder, bool readsFiles, const ImportOptions& options,
                      BuiltMesh& mesh, std::string* warning, ImportReport& report)
{
    mesh = BuiltMesh();
    if (warning)
        warning->clear();
    std::string problem = CheckImportOptions(options);
    if (!problem.empty())
        return problem;
    const std::string encoding = Utf16Encoding(fileText);
    if (!encoding.empty())
        return name + " is UTF-16 text (" + encoding + "); an OBJ file must be UTF-8 or ASCII";
    if (fileText.find('\0') != std::string::npos)
        return name + " holds binary data, not text; an OBJ file is UTF-8 or ASCII text";
    // tinyobjloader would take a byte-order mark for a word of the first line.
    const bool marked = fileText.compare(0, 3, "\xEF\xBB\xBF") == 0;
    const std::string unmarked = marked ? fileText.substr(3) : std::string();
    const std::string& text = marked ? unmarked : fileText;

    std::vector<FaceLine> faceLines;
    std::vector<std::string> materialFiles;
    problem = CheckLines(text, name, faceLines, materialFiles);
    if (!problem.empty())
        return problem;
    // The .mtl files are read whenever the model is read from a file: their
    // pictures are files that no output may replace.
    std::string materialText, materialFolder = folder;
    if (readsFiles)
        materialText =
            ReadMaterialFiles(materialFiles, folder, options.readsMaterials || options.readsPicture,
                              report, materialFolder);
    tinyobj::ObjReader reader;
    problem = Parse(text, materialText, name, reader);
    if (!problem.empty())
        return problem;
    AddNamedPictures(reader.GetMaterials(), materialFolder, report);
    const Orientation orientation = OrientationFor(options);
    std::vector<tinyobj::index_t> corners;
    std::string tangled;
    std::vector<size_t> trianglesOfMaterials;
    problem = SplitFaces(reader, faceLines, name, orientation.Mirrors(), corners, tangled,
                         trianglesOfMaterials);
    if (!problem.empty())
        return problem;
    if (corners.empty())
        return name + " has no faces";
    problem = FindPictureAndColor(reader, trianglesOfMaterials, materialFolder, materialText,
                                  options, report);
    if (!problem.empty())
        return name + ": " + problem;
    if (options.readsPicture && report.pictureName.empty())
        return name +
               ": no material of the model has a map_Kd picture, so --texture has no "
               "picture to make a texture of";

    AddCorners(corners, reader.GetAttrib(), orientation, options, mesh);
    if (!PlaceModel(mesh, options)) {
        mesh = BuiltMesh();
        return name + ": the model has no height to fit";
    }
    problem = CheckBuiltMesh(mesh);
    if (!problem.empty()) {
        mesh = BuiltMesh();
        return name + ": the mesh " + problem;
    }
    if (warning)
        *warning = tangled;
    return std::string();
}

}  // namespace

std::string ImportObjText(const std::string& fileText, const std::string& name,
                          const ImportOptions& options, BuiltMesh& mesh, std::string* warning)
{
    ImportReport report;
    ImportOptions withoutFiles = options;
    withoutFiles.readsMaterials = withoutFiles.readsPicture = false;
    return ImportObj(fileText, name, "", false, withoutFiles, mesh, warning, report);
}

std::string ImportObjFile(const std::string& path, const ImportOptions& options, BuiltMesh& mesh,
                          std::string* warning, ImportReport* report)
{
    mesh = BuiltMesh();
    if (warning)
        warning->clear();
    ImportReport unused;
    ImportReport& said = report ? *report : unused;
    said = ImportReport();
    said.files.push_back(path);
    std::string text;
    std::string error = ReadWholeFile(path, text);
    if (!error.empty())
        return error;
    error = ImportObj(text, path, ModelFolder(path), true, options, mesh, warning, said);
    // The files and the warnings stay: a missing .mtl is said also when the
    // model is then refused for want of a picture.
    if (!error.empty()) {
        ImportReport kept;
        kept.files = said.files;
        kept.warnings = said.warnings;
        said = kept;
    }
    return error;
}
