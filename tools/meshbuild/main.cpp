// meshbuild: makes the program's .mesh files, procedurally or from OBJ.
#include "tools/meshbuild/CatModel.h"
#include "tools/meshbuild/MeshOptimize.h"
#include "tools/meshbuild/ObjImport.h"
#include "tools/meshbuild/Preview.h"
#include "tools/meshbuild/Primitives.h"
#include "tools/meshbuild/ShippedMeshes.h"
#include "tools/texbuild/DdsFile.h"
#include "tools/texbuild/ImageFile.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <string>
#include <vector>

namespace {

const char kUsage[] =
    "meshbuild: makes .mesh files (little-endian: vertex and triangle counts,\n"
    "48-byte vertices, index triples; clockwise fronts, left-handed)\n"
    "\n"
    "usage:\n"
    "  meshbuild all FOLDER\n"
    "      every mesh that data/ ships, into FOLDER: cube.mesh, plane.mesh, cat.mesh\n"
    "  meshbuild cube OUT.mesh\n"
    "  meshbuild plane OUT.mesh [--size S] [--repeats R] [--cells N]\n"
    "  meshbuild cat OUT.mesh [--seed N]\n"
    "  meshbuild shipped\n"
    "      the command that makes each mesh data/ ships, one a line\n"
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
    "      A face that crosses itself is still split, with a warning.\n"
    "  meshbuild preview OUT.png [--eye X,Y,Z] [--size WxH]\n"
    "                    --draw MESH TEXTURE.dds X,Y,Z [--draw ...]\n"
    "      draws meshes as the program's scene does, in software, to look at\n"
    "  meshbuild --help\n"
    "\n"
    "Every mesh is checked before it is written (counts, indices, finite\n"
    "numbers), identical vertices are welded and the triangles ordered for\n"
    "the vertex cache.\n";

int Fail(const std::string& message)
{
    std::fprintf(stderr, "meshbuild: error: %s\n", message.c_str());
    return 1;
}

bool ParseFloat(const std::string& text, float& value)
{
    char* end = nullptr;
    value = std::strtof(text.c_str(), &end);
    return !text.empty() && *end == 0;
}

bool ParseVector(const std::string& text, Vec3& value)
{
    const size_t first = text.find(','), second = text.find(',', first + 1);
    if (first == std::string::npos || second == std::string::npos)
        return false;
    return ParseFloat(text.substr(0, first), value.x) &&
           ParseFloat(text.substr(first + 1, second - first - 1), value.y) &&
           ParseFloat(text.substr(second + 1), value.z);
}

// Options of the form --name value after the positional arguments, and
// flags (--name alone, given with an empty value).
struct Options {
    std::vector<std::pair<std::string, std::string>> named;
    std::string error;
};

Options ParseOptions(const std::vector<std::string>& args, size_t first,
                     const std::vector<std::string>& allowed,
                     const std::vector<std::string>& flags = {})
{
    Options options;
    for (size_t i = first; i < args.size(); i += 2) {
        bool known = false, flag = false;
        for (const std::string& name : allowed)
            known = known || args[i] == name;
        for (const std::string& name : flags)
            flag = flag || args[i] == name;
        if (flag) {
            options.named.push_back({args[i], ""});
            --i;
            continue;
        }
        if (!known) {
            options.error = "unknown option " + args[i];
            break;
        }
        if (i + 1 >= args.size()) {
            options.error = "option " + args[i] + " needs a value";
            break;
        }
        options.named.push_back({args[i], args[i + 1]});
    }
    return options;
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

int Plane(const std::vector<std::string>& args)
{
    if (args.empty())
        return Fail("plane needs an output file");
    const Options options = ParseOptions(args, 1, {"--size", "--repeats", "--cells"});
    if (!options.error.empty())
        return Fail(options.error);
    PlaneOptions plane;
    for (const auto& [name, value] : options.named) {
        float number = 0;
        if (!ParseFloat(value, number) || !(number > 0) || number > 1e6f)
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
    const Options options = ParseOptions(args, 1, {"--seed"});
    if (!options.error.empty())
        return Fail(options.error);
    uint32_t seed = kShippedCatSeed;
    for (const auto& option : options.named) {
        char* end = nullptr;
        const unsigned long value = std::strtoul(option.second.c_str(), &end, 10);
        if (option.second.empty() || *end != 0 || value > 0xFFFFFFFFul)
            return Fail("--seed needs a whole number");
        seed = uint32_t(value);
    }
    return Write(args[0], BuildCat(seed));
}

int Obj(const std::vector<std::string>& args)
{
    if (args.size() < 2)
        return Fail("obj needs an input file and an output file");
    const Options options = ParseOptions(
        args, 2, {"--color", "--scale", "--offset", "--up", "--rotate-y"}, {"--fit"});
    if (!options.error.empty())
        return Fail(options.error);
    ObjOptions obj;
    bool scaled = false;
    for (const auto& [name, value] : options.named) {
        if (name == "--fit") {
            obj.fitHeight = ShippedCatHeight();
        } else if (name == "--up") {
            if (value != "y" && value != "z")
                return Fail("--up needs y or z");
            obj.up = value == "z" ? ObjUp::kZ : ObjUp::kY;
        } else if (name == "--rotate-y") {
            if (!ParseFloat(value, obj.rotateYDegrees) || !std::isfinite(obj.rotateYDegrees))
                return Fail("--rotate-y needs a number of degrees");
        } else if (name == "--color") {
            if (!ParseVector(value, obj.color))
                return Fail("--color needs three numbers R,G,B from 0 to 1");
            obj.uniformColor = true;
        } else if (name == "--scale") {
            if (!ParseFloat(value, obj.scale) || !(obj.scale > 0))
                return Fail("--scale needs a positive number");
            scaled = true;
        } else if (!ParseVector(value, obj.offset)) {
            return Fail("--offset needs three numbers X,Y,Z");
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
        std::fprintf(stderr, "meshbuild: warning: %s\n", warning.c_str());
    return Write(args[1], mesh);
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
            if (!ParseVector(args[i + 1], camera.eye))
                return Fail("--eye needs three numbers X,Y,Z");
            i += 2;
        } else if (args[i] == "--size" && i + 1 < args.size()) {
            if (std::sscanf(args[i + 1].c_str(), "%ux%u", &width, &height) != 2 || width < 1 ||
                height < 1 || width > 8192 || height > 8192)
                return Fail("--size needs WIDTHxHEIGHT");
            i += 2;
        } else if (args[i] == "--draw" && i + 3 < args.size()) {
            meshes.emplace_back();
            std::string error = ReadMeshFile(args[i + 1], meshes.back());
            if (!error.empty())
                return Fail(error);
            std::vector<uint8_t> bytes;
            error = ReadBytes(args[i + 2], bytes);
            if (!error.empty())
                return Fail(error);
            textures.emplace_back();
            error = DecodeDds(bytes.data(), bytes.size(), textures.back());
            if (!error.empty())
                return Fail(args[i + 2] + " " + error);
            Vec3 offset;
            if (!ParseVector(args[i + 3], offset))
                return Fail("--draw needs a mesh, a texture and an offset X,Y,Z");
            draws.push_back({&meshes.back(), &textures.back(), offset});
            i += 4;
        } else {
            return Fail("unknown or incomplete option " + args[i] + " (see --help)");
        }
    }
    const std::string error = SavePng(args[0], RenderPreview(draws, camera, width, height));
    return error.empty() ? 0 : Fail(error);
}

}  // namespace

int main(int argc, char** argv)
{
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.empty() || args[0] == "--help" || args[0] == "-h") {
        std::fputs(kUsage, args.empty() ? stderr : stdout);
        return args.empty() ? 1 : 0;
    }
    const std::string command = args[0];
    args.erase(args.begin());
    if (command == "all")
        return All(args);
    if (command == "cube")
        return args.size() == 1 ? Write(args[0], BuildCube()) : Fail("cube needs one output file");
    if (command == "plane")
        return Plane(args);
    if (command == "cat")
        return Cat(args);
    if (command == "obj")
        return Obj(args);
    if (command == "preview")
        return Preview(args);
    if (command == "shipped")
        return args.empty() ? PrintShippedMeshes() : Fail("shipped takes no arguments");
    return Fail("unknown command " + command + " (see --help)");
}
