// meshbuild: makes the program's .mesh files, procedurally or from OBJ.
#include "tools/common/OptionValues.h"
#include "tools/common/ToolShell.h"
#include "tools/meshbuild/CatModel.h"
#include "tools/meshbuild/MeshOptimize.h"
#include "tools/meshbuild/ObjImport.h"
#include "tools/meshbuild/Preview.h"
#include "tools/meshbuild/Primitives.h"
#include "tools/meshbuild/ShippedMeshes.h"
#include "tools/texbuild/ImageFile.h"

#include <deque>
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

int Obj(const std::vector<std::string>& args)
{
    if (args.size() < 2)
        return Fail("obj needs an input file and an output file");
    const CommandOptions options = ParseOptions(
        args, 2, {{"--color"}, {"--scale"}, {"--offset"}, {"--up"}, {"--rotate-y"}}, {"--fit"});
    if (!options.error.empty())
        return Fail(options.error);
    ImportOptions obj;
    bool scaled = false;
    for (const auto& [name, value] : options.named) {
        std::string problem;
        if (name == "--fit") {
            obj.fitHeight = ShippedCatHeight();
        } else if (name == "--up") {
            if (value != "y" && value != "z")
                return Fail("--up needs y or z");
            obj.up = value == "z" ? UpAxis::kZ : UpAxis::kY;
        } else if (name == "--rotate-y") {
            if (!ParseNumber(value, obj.rotateYDegrees))
                return Fail("--rotate-y needs a number of degrees");
        } else if (name == "--color") {
            problem = ParseVector(value, obj.color);
            if (!problem.empty())
                return Fail("--color needs three numbers R,G,B from 0 to 1: " + problem);
            obj.uniformColor = true;
        } else if (name == "--scale") {
            if (!ParseNumber(value, obj.scale) || !(obj.scale > 0))
                return Fail("--scale needs a positive number");
            scaled = true;
        } else {
            problem = ParseVector(value, obj.offset);
            if (!problem.empty())
                return Fail("--offset needs three numbers X,Y,Z: " + problem);
        }
    }
    if (scaled && obj.fitHeight > 0)
        return Fail("--fit sets the size itself: leave out --scale");
    BuiltMesh mesh;
    std::string warning;
    const std::string error = ImportObjFile(args[0], obj, mesh, &warning);
    if (!error.empty())
        return Fail(error);
    if (!warning.empty())
        ToolWarning(kTool, warning);
    return Write(args[1], mesh);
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
