// meshbuild: makes the program's .mesh files, procedurally or from OBJ or glTF.
#include "tools/common/OptionValues.h"
#include "tools/common/ToolShell.h"
#include "tools/meshbuild/CatModel.h"
#include "tools/meshbuild/GltfImport.h"
#include "tools/meshbuild/MeshOptimize.h"
#include "tools/meshbuild/ObjImport.h"
#include "tools/meshbuild/Preview.h"
#include "tools/meshbuild/Primitives.h"
#include "tools/meshbuild/ShippedMeshes.h"
#include "tools/image/ImageFile.h"

#include <cstdio>
#include <deque>
#include <functional>
#include <string>
#include <vector>

namespace {

const char kTool[] = "meshbuild";

int Fail(const std::string& message)
{
    return ToolError(kTool, message);
}

// The three numbers of an X,Y,Z option. Returns an empty string or what is
// wrong, to follow the option's own message.
std::string ParseVector(const std::string& text, Vec3& value)
{
    float numbers[3];
    const std::string problem = ParseNumberList(text, numbers, 3);
    if (problem.empty())
        value = {numbers[0], numbers[1], numbers[2]};
    return problem;
}

int Write(const std::string& path, BuiltMesh mesh)
{
    WeldAndOptimize(mesh);
    const std::string error = WriteMeshFile(path, mesh);
    return error.empty() ? 0 : Fail(error);
}

int All(const std::vector<std::string>& args)
{
    if (args.size() != 1)
        return Fail("all needs one folder (see --help)");
    for (const NamedMesh& mesh : ShippedMeshes()) {
        const std::string error = WriteMeshFile(args[0] + "/" + mesh.name + ".mesh", mesh.make());
        if (!error.empty())
            return Fail(error);
    }
    return 0;
}

int Cube(const std::vector<std::string>& args)
{
    return args.size() == 1 ? Write(args[0], BuildCube()) : Fail("cube needs one output file");
}

int Plane(const std::vector<std::string>& args)
{
    if (args.empty())
        return Fail("plane needs an output file");
    const CommandOptions options = ParseOptions(args, 1, {{"--size"}, {"--repeats"}, {"--cells"}});
    if (!options.error.empty())
        return Fail(options.error);
    PlaneOptions plane;
    for (const auto& [name, value] : options.named) {
        float number = 0;
        if (!ParseNumber(value, number) || !(number > 0) || number > 1e6f)
            return Fail(name + " needs a positive number");
        if (name == "--size")
            plane.size = number;
        else if (name == "--repeats")
            plane.repeats = number;
        else if (number < 1 || number > 1000 || number != float(int(number)))
            return Fail("--cells needs a whole number from 1 to 1000");
        else
            plane.cells = int(number);
    }
    return Write(args[0], BuildPlane(plane));
}

int Cat(const std::vector<std::string>& args)
{
    if (args.empty())
        return Fail("cat needs an output file");
    const CommandOptions options = ParseOptions(args, 1, {{"--seed"}});
    if (!options.error.empty())
        return Fail(options.error);
    uint32_t seed = kShippedCatSeed;
    for (const auto& option : options.named) {
        uint64_t value = 0;
        if (!ParseWholeNumber(option.second, value) || value > 0xFFFFFFFFu)
            return Fail("--seed needs a whole number");
        seed = uint32_t(value);
    }
    return Write(args[0], BuildCat(seed));
}

// The options that `obj` and `gltf` share, after the input and the output.
// Returns an empty string or the error.
std::string ParseImportOptions(const std::vector<std::string>& args, ImportOptions& import)
{
    const CommandOptions options = ParseOptions(
        args, 2, {{"--color"}, {"--scale"}, {"--offset"}, {"--up"}, {"--rotate-y"}}, {"--fit"});
    if (!options.error.empty())
        return options.error;
    bool scaled = false;
    for (const auto& [name, value] : options.named) {
        std::string problem;
        if (name == "--fit") {
            import.fitHeight = ShippedCatHeight();
        } else if (name == "--up") {
            if (value != "y" && value != "z")
                return "--up needs y or z";
            import.up = value == "z" ? UpAxis::kZ : UpAxis::kY;
        } else if (name == "--rotate-y") {
            if (!ParseNumber(value, import.rotateYDegrees))
                return "--rotate-y needs a number of degrees";
        } else if (name == "--color") {
            problem = ParseVector(value, import.color);
            if (!problem.empty())
                return "--color needs three numbers R,G,B from 0 to 1: " + problem;
            import.uniformColor = true;
        } else if (name == "--scale") {
            if (!ParseNumber(value, import.scale) || !(import.scale > 0))
                return "--scale needs a positive number";
            scaled = true;
        } else {
            problem = ParseVector(value, import.offset);
            if (!problem.empty())
                return "--offset needs three numbers X,Y,Z: " + problem;
        }
    }
    if (scaled && import.fitHeight > 0)
        return "--fit sets the size itself: leave out --scale";
    return std::string();
}

// An import command: the input and output files, the options, then
// `import`, which reads the input into the mesh, says what it has to say and
// returns an error or an empty string; the mesh is then written.
int ImportCommand(
    const std::vector<std::string>& args, const char* command,
    const std::function<std::string(const std::string&, const ImportOptions&, BuiltMesh&)>& import)
{
    if (args.size() < 2)
        return Fail(std::string(command) + " needs an input file and an output file");
    ImportOptions options;
    std::string error = ParseImportOptions(args, options);
    if (!error.empty())
        return Fail(error);
    BuiltMesh mesh;
    error = import(args[0], options, mesh);
    return error.empty() ? Write(args[1], mesh) : Fail(error);
}

int Obj(const std::vector<std::string>& args)
{
    return ImportCommand(args, "obj",
                         [](const std::string& in, const ImportOptions& options, BuiltMesh& mesh) {
                             std::string warning;
                             const std::string error = ImportObjFile(in, options, mesh, &warning);
                             if (!warning.empty())
                                 ToolWarning(kTool, warning);
                             return error;
                         });
}

int Gltf(const std::vector<std::string>& args)
{
    return ImportCommand(args, "gltf",
                         [](const std::string& in, const ImportOptions& options, BuiltMesh& mesh) {
                             GltfReport report;
                             const std::string error = ImportGltfFile(in, options, mesh, &report);
                             for (const std::string& warning : report.warnings)
                                 ToolWarning(kTool, in + ": " + warning);
                             for (const std::string& note : report.notes)
                                 std::printf("%s: %s: %s\n", kTool, in.c_str(), note.c_str());
                             return error;
                         });
}

// WIDTHxHEIGHT, each from 1 to 8192.
bool ParsePictureSize(const std::string& text, uint32_t& width, uint32_t& height)
{
    const size_t x = text.find('x');
    uint64_t w = 0, h = 0;
    if (x == std::string::npos || !ParseWholeNumber(text.substr(0, x), w) ||
        !ParseWholeNumber(text.substr(x + 1), h) || w < 1 || h < 1 || w > 8192 || h > 8192)
        return false;
    width = uint32_t(w);
    height = uint32_t(h);
    return true;
}

int Preview(const std::vector<std::string>& args)
{
    if (args.empty())
        return Fail("preview needs an output file");
    PreviewCamera camera;
    uint32_t width = 640, height = 480;
    std::deque<BuiltMesh> meshes;
    std::deque<std::vector<Image>> textures;
    std::vector<PreviewDraw> draws;
    for (size_t i = 1; i < args.size();) {
        if (args[i] == "--eye" && i + 1 < args.size()) {
            const std::string problem = ParseVector(args[i + 1], camera.eye);
            if (!problem.empty())
                return Fail("--eye needs three numbers X,Y,Z: " + problem);
            i += 2;
        } else if (args[i] == "--size" && i + 1 < args.size()) {
            if (!ParsePictureSize(args[i + 1], width, height))
                return Fail("--size needs WIDTHxHEIGHT");
            i += 2;
        } else if (args[i] == "--draw" && i + 3 < args.size()) {
            meshes.emplace_back();
            std::string error = ReadMeshFile(args[i + 1], meshes.back());
            if (!error.empty())
                return Fail(error);
            textures.emplace_back();
            error = LoadDdsFile(args[i + 2], textures.back());
            if (!error.empty())
                return Fail(error);
            Vec3 offset;
            error = ParseVector(args[i + 3], offset);
            if (!error.empty())
                return Fail("--draw needs a mesh, a texture and an offset X,Y,Z: " + error);
            draws.push_back({&meshes.back(), &textures.back(), offset});
            i += 4;
        } else {
            return Fail("unknown or incomplete option " + args[i] + " (see --help)");
        }
    }
    const std::string error = SavePng(args[0], RenderPreview(draws, camera, width, height));
    return error.empty() ? 0 : Fail(error);
}

int Shipped(const std::vector<std::string>& args)
{
    return args.empty() ? PrintShippedMeshes() : Fail("shipped takes no arguments");
}

const ToolShell kShell{
    kTool,
    "meshbuild: makes .mesh files (little-endian: vertex and triangle counts,\n"
    "48-byte vertices, index triples; clockwise fronts, left-handed)\n",
    {
        {"all", All,
         "  meshbuild all FOLDER\n"
         "      every mesh that data/ ships, into FOLDER: cube.mesh, plane.mesh, cat.mesh\n"},
        {"cube", Cube, "  meshbuild cube OUT.mesh\n"},
        {"plane", Plane, "  meshbuild plane OUT.mesh [--size S] [--repeats R] [--cells N]\n"},
        {"cat", Cat, "  meshbuild cat OUT.mesh [--seed N]\n"},
        {"obj", Obj,
         "  meshbuild obj IN.obj OUT.mesh [--up y|z] [--rotate-y DEGREES]\n"
         "                [--fit | --scale S] [--offset X,Y,Z] [--color R,G,B]\n"
         "      a Wavefront OBJ (UTF-8 or ASCII): z and the winding flipped into the\n"
         "      left-handed convention, v flipped, missing normals made smooth,\n"
         "      polygons of any shape split into triangles by ear clipping\n"
         "      --up z        the file is Z-up: stood up, its -y side facing the camera\n"
         "      --rotate-y D  turned D degrees about the vertical; +z turns towards +x\n"
         "      --fit         scaled to the cat's height, standing on y = -1 and\n"
         "                    centred on x and z (in place of --scale)\n"
         "      --offset      moved by X,Y,Z last\n"
         "      --color       one colour, 0 to 1 (default: the file's vertex\n"
         "                    colours, or white)\n"
         "      A face that crosses itself is still split, with a warning.\n"},
        {"gltf", Gltf,
         "  meshbuild gltf IN.gltf|IN.glb OUT.mesh [--up y|z] [--rotate-y DEGREES]\n"
         "                [--fit | --scale S] [--offset X,Y,Z] [--color R,G,B]\n"
         "      a glTF 2.0 model, the options as for obj: the default scene (scene 0,\n"
         "      or every root node without scenes), each node's mesh placed by the\n"
         "      transforms down to it (a mirroring one turns its windings round);\n"
         "      triangles, strips and fans (points and lines are skipped, with a\n"
         "      warning); z and the winding flipped as for obj, v kept (glTF's v\n"
         "      grows downwards already); missing normals made smooth as for obj;\n"
         "      COLOR_0, else the material's base colour factor, else white, from\n"
         "      glTF's linear values to the display values the program draws (0.5\n"
         "      becomes 188 of 255; --color and OBJ colours are display values); the\n"
         "      UV set that the base colour texture names (TEXCOORD_0 unless it says\n"
         "      otherwise), through its KHR_texture_transform.\n"
         "      Reads every accessor type, sparse accessors, KHR_mesh_quantization,\n"
         "      KHR_texture_transform and EXT_meshopt_compression; a file that\n"
         "      requires another extension (KHR_draco_mesh_compression, say) is\n"
         "      refused. A skinned mesh comes in its bind pose, placed by its node;\n"
         "      morph targets are ignored.\n"
         "      The material's base colour texture is named on a line of output,\n"
         "      to be converted with texbuild. Buffer uris must name files in the\n"
         "      model's folder or below (no '..', ':', '\\' or device names); the\n"
         "      model's files may hold 1 GiB together.\n"},
        {"shipped", Shipped,
         "  meshbuild shipped\n"
         "      the command that makes each mesh data/ ships, one a line\n"},
        {"preview", Preview,
         "  meshbuild preview OUT.png [--eye X,Y,Z] [--size WxH]\n"
         "                    --draw MESH TEXTURE.dds X,Y,Z [--draw ...]\n"
         "      draws meshes as the program's scene does, in software, to look at\n"},
    },
    "Every mesh is checked before it is written (counts, indices, finite\n"
    "numbers), identical vertices are welded and the triangles ordered for\n"
    "the vertex cache.\n"};

}  // namespace

int main(int argc, char** argv)
{
    return RunToolShell(kShell, argc, argv);
}
