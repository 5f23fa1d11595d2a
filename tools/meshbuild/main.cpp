// meshbuild: makes the program's .mesh files, procedurally or from OBJ or glTF.
#include "files/Utf8Files.h"
#include "formats/MaterialText.h"
#include "formats/MeshFormat.h"
#include "tools/common/FileBytes.h"
#include "tools/common/OptionValues.h"
#include "tools/common/ToolShell.h"
#include "tools/image/ImageFile.h"
#include "tools/image/PictureTexture.h"
#include "tools/meshbuild/CatModel.h"
#include "tools/meshbuild/GltfImport.h"
#include "tools/meshbuild/MeshOptimize.h"
#include "tools/meshbuild/ObjImport.h"
#include "tools/meshbuild/Preview.h"
#include "tools/meshbuild/Primitives.h"
#include "tools/meshbuild/ShippedMeshes.h"

#include <cmath>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace {

const char kTool[] = "meshbuild";

// Lets a command report its error and leave in one expression: what ToolError returns becomes the
// exit code.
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
    // Set only when all three numbers were read, so a caller's default stays as it was after a
    // failure: "1,2,3" gives x = 1, y = 2, z = 3.
    if (problem.empty())
        value = {numbers[0], numbers[1], numbers[2]};
    return problem;
}

// Takes the mesh by value because welding and ordering change it in place. The commands that build
// a single mesh end here; All does not, since the `make` of a shipped mesh has already done that
// work.
int Write(const std::string& path, BuiltMesh mesh)
{
    WeldAndOptimize(mesh);
    const std::string error = WriteMeshFile(path, mesh);
    return error.empty() ? 0 : Fail(error);
}

// Writes one file after another and stops at the first failure, so the files before it are already
// in the folder by then. ImportCommand, in contrast, gathers its outputs and writes them in one
// call.
int All(const std::vector<std::string>& args)
{
    if (args.size() != 1)
        return Fail("all needs one folder (see --help)");
    for (const NamedMesh& mesh : ShippedMeshes()) {
        const std::string error = WriteMeshFile(args[0] + "/" + mesh.name + ".mesh", mesh.make());
        if (!error.empty())
            return Fail(error);
    }
    const std::string material = ShippedCatMaterialText();
    const std::string error =
        WriteWholeFile(args[0] + "/cat.mat.lua", material.data(), material.size());
    return error.empty() ? 0 : Fail(error);
}

int Cube(const std::vector<std::string>& args)
{
    return args.size() == 1 ? Write(args[0], BuildCube()) : Fail("cube needs one output file");
}

int Plane(const std::vector<std::string>& args)
{
    if (args.empty())
        return Fail("plane needs an output file");
    // Options start at argument 1, after the output file. The loop below takes a name that is
    // neither --size nor --repeats for --cells, so an option added to this list needs its own
    // branch there.
    const CommandOptions options = ParseOptions(args, 1, {{"--size"}, {"--repeats"}, {"--cells"}});
    if (!options.error.empty())
        return Fail(options.error);
    PlaneOptions plane;
    for (const auto& [name, value] : options.named) {
        float number = 0;
        // Written as !(number > 0) so that a NaN is refused too: it would slip through number <=
        // 0, because comparisons with a NaN are false. The upper limit refuses infinity.
        if (!ParseNumber(value, number) || !(number > 0) || number > 1e6f)
            return Fail(name + " needs a positive number");
        // For --cells the range is tested before the conversion to int, which is undefined for a
        // value that an int cannot hold. The trip through int then finds fractions: 12.5 comes
        // back as 12 and is refused. At the limit of 1000 cells the grid has 1001 x 1001 =
        // 1,002,001 vertices, far below what a 32-bit index can reach.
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
    // The seed of the shipped cat, so that the command without --seed builds the same cat as `all`
    // does.
    uint32_t seed = kShippedCatSeed;
    for (const auto& option : options.named) {
        uint64_t value = 0;
        // Read into 64 bits so that a seed too large for 32 is refused instead of cut: 4294967295
        // is the largest accepted, and 4294967296 would otherwise turn into seed 0.
        if (!ParseWholeNumber(option.second, value) || value > 0xFFFFFFFFu)
            return Fail("--seed needs a whole number");
        seed = uint32_t(value);
    }
    return Write(args[0], BuildCat(seed));
}

// What an import command writes besides the mesh.
struct ImportOutputs {
    std::string texture;   // --texture OUT.dds, or empty
    std::string material;  // --material OUT.mat.lua, or empty
    // The format and the largest side matter only when `texture` is set: ImportCommand uses them
    // just where it decodes and encodes the picture.
    DdsFormat format = DdsFormat::kA8R8G8B8;
    uint32_t mostPictureSide = kDefaultMostPictureSide;
};

// The options that `obj` and `gltf` share, after the input and the output.
// Returns an empty string or the error.
std::string ParseImportOptions(const std::vector<std::string>& args, ImportOptions& import,
                               ImportOutputs& outputs)
{
    // Options start at argument 2, after the input and the output. --fit stands in a list of its
    // own because it takes no value. The last branch of the loop below treats whatever name is
    // left as --offset, so a new option needs a branch before it.
    const CommandOptions options =
        ParseOptions(args, 2,
                     {{"--color"},
                      {"--scale"},
                      {"--offset"},
                      {"--up"},
                      {"--rotate-y"},
                      {"--texture"},
                      {"--material"},
                      {"--format", "--format needs a8r8g8b8, dxt1 or dxt5"},
                      {"--max-size"}},
                     {"--fit"});
    if (!options.error.empty())
        return options.error;
    // These remember that an option was given, because the value alone cannot tell: --format
    // a8r8g8b8 leaves the same format as the default. The tests that use them wait until after the
    // loop, so that the options may come in any order.
    bool scaled = false, formatGiven = false;
    for (const auto& [name, value] : options.named) {
        std::string problem;
        // The first call of ShippedCatHeight builds a cat to measure it, so the height is asked
        // for only when --fit is there. A height above 0 also serves as the sign of --fit in the
        // test after the loop.
        if (name == "--fit") {
            import.fitHeight = ShippedCatHeight();
        } else if (name == "--texture") {
            // Here and for --material the importer must be told as well as the path kept: without
            // either flag an OBJ's .mtl files are not read, and the report would have no picture
            // or colour to offer.
            outputs.texture = value;
            import.readsPicture = true;
        } else if (name == "--material") {
            outputs.material = value;
            import.readsMaterials = true;
        } else if (name == "--max-size") {
            problem = ParseMostPictureSide(value, outputs.mostPictureSide);
            if (!problem.empty())
                return problem;
        } else if (name == "--format") {
            problem = ParseTextureFormat(value, outputs.format);
            if (!problem.empty())
                return problem;
            formatGiven = true;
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
            // A scale of 0 would shrink the model to a point and a negative one would mirror it,
            // turning its windings round. The negated test refuses a NaN as well.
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
    if (formatGiven && outputs.texture.empty())
        return "--format is the format of the --texture: give --texture OUT.dds too";
    return std::string();
}

// The texture's path as the program opens it: from its working folder, the
// game folder that holds the data folder into which the material is
// written, with '/' between folders. Returns an empty string or why the
// program could not find the texture from there.
std::string GameFolderPath(const std::string& material, const std::string& texture,
                           std::string& path)
{
    namespace fs = std::filesystem;
    std::error_code failed;
    // Both paths are made absolute and normalised so that they can be compared by their parts
    // alone, with "." and ".." already resolved. Neither file has to exist yet, and symbolic links
    // are not followed. From the working folder /game, data/cat.mat.lua becomes
    // /game/data/cat.mat.lua.
    const fs::path materialPath = fs::absolute(fs::u8path(material), failed).lexically_normal();
    const fs::path texturePath = fs::absolute(fs::u8path(texture), failed).lexically_normal();
    if (failed)
        return "cannot find the folder of " + material + ": " + failed.message();
    const fs::path data = materialPath.parent_path();
    std::string dataName = data.filename().u8string();
#ifdef _WIN32
    // Windows ignores case in folder names, so Data and DATA count as data there. The cast is
    // needed because tolower is undefined for negative values, which the bytes of a non-ASCII
    // UTF-8 name are where char is signed.
    for (char& c : dataName)
        c = char(std::tolower(static_cast<unsigned char>(c)));
#endif
    // Put together ahead of the tests because both refusals below end with it.
    const std::string rule =
        "the program opens a material's files from its working folder, the folder that holds "
        "data" +
        std::string(1, char(fs::path::preferred_separator)) +
        ", so the material goes into a data folder and its texture into that game folder";
    if (dataName != "data")
        return "--material " + material + " is not in a folder named data: " + rule;
    // With the material at /game/data/cat.mat.lua, a texture at /game/data/fur.dds is taken
    // relative to /game and gives data/fur.dds. One at /other/fur.dds gives ../other/fur.dds,
    // whose first part shows that it lies outside. The result is empty when no relative path
    // exists, as between two Windows drives; that test must come first, since an empty path has no
    // first part to look at.
    const fs::path relative = texturePath.lexically_relative(data.parent_path());
    if (relative.empty() || *relative.begin() == "..")
        return "--texture " + texture + " is outside " + data.parent_path().u8string() + ": " +
               rule;
    path = relative.generic_u8string();
    return std::string();
}

// The material file for the imported model, or what keeps it from being
// written.
std::string MaterialText(const std::string& model, const ImportOutputs& outputs,
                         const ImportReport& report, std::string& text)
{
    // Starting from the shipped material means that whatever is not set below, such as the
    // programs, the sampler and, without --texture, the fur, stays as the shipped meshes have it.
    MaterialDescription material = ShippedMeshMaterial();
    material.comments.push_back("The material of " + model + ", written by meshbuild.");
    if (!outputs.texture.empty()) {
        material.comments.push_back("Its texture is made of " + report.pictureName + ".");
        const std::string problem =
            GameFolderPath(outputs.material, outputs.texture, material.texturePath);
        if (!problem.empty())
            return problem;
    } else {
        material.comments.push_back("No picture of its own (no --texture): the shipped fur.");
    }
    if (report.colorGiven) {
        material.comments.push_back(
            "Its colour is that of the material on most of its triangles: in a scene file it");
        material.comments.push_back(
            "colours this material's meshes, in the program's own scene every mesh.");
        material.hasColor = true;
        // The file holds whole numbers from 0 to 255, so each channel is first held to 0 to 1 and
        // then rounded to the nearest: 0.5 gives 127.5 and so 128, and 1.2 gives 255. A NaN ends
        // as 0, because fmax returns its other argument then.
        const float channels[3] = {report.color.x, report.color.y, report.color.z};
        for (int i = 0; i < 3; ++i)
            material.color[i] =
                int(std::lround(std::fmin(1.0f, std::fmax(0.0f, channels[i])) * 255));
    }
    const std::string problem = WriteMaterialText(material, text);
    return problem.empty() ? problem : "--material " + outputs.material + ": " + problem;
}

// Each colour of an imported mesh as the program will show it: the level
// of 256 nearest to the display value.
void ColorsToLevels(BuiltMesh& mesh)
{
    for (MeshFileVertex& vertex : mesh.vertices)
        for (float& channel : vertex.color)
            channel = MeshColorForLevel(channel);
}

// An import command: the input and output files, the options, then
// `import`, which reads the input into the mesh and the report and returns
// an error or an empty string. Everything is made before any file is
// written, and no output may be a file that the import read: an error
// leaves every file as it was.
int ImportCommand(const std::vector<std::string>& args, const char* command,
                  const std::function<std::string(const std::string&, const ImportOptions&,
                                                  BuiltMesh&, ImportReport&)>& import)
{
    if (args.size() < 2)
        return Fail(std::string(command) + " needs an input file and an output file");
    ImportOptions options;
    ImportOutputs outputs;
    std::string error = ParseImportOptions(args, options, outputs);
    if (!error.empty())
        return Fail(error);
    const std::string& input = args[0];
    std::vector<std::string> written = {args[1]};
    // An empty path means that the option was not given, and must not reach the comparisons below.
    // The mesh is always the first entry.
    for (const std::string* extra : {&outputs.texture, &outputs.material})
        if (!extra->empty())
            written.push_back(*extra);
    // The input itself first, and the outputs with each other as the system
    // names them, there yet or not: refused before the model is read.
    for (size_t i = 0; i < written.size(); ++i) {
        // Comparing each output with the input and with the outputs before it covers each pair
        // once: for three outputs these are 1 with 0, 2 with 0 and 2 with 1. The inner loop runs
        // only while `error` is empty, so a clash already found keeps its own message.
        error = RefuseOutputThatIsAnInput(written[i], {input});
        for (size_t j = 0; error.empty() && j < i; ++j)
            if (NameOneFile(written[i], written[j]) ||
                !RefuseOutputThatIsAnInput(written[i], {written[j]}).empty())
                error = written[i] + " and " + written[j] +
                        " are one file, given as two of the outputs; nothing is written";
        if (!error.empty())
            return Fail(error);
    }
    BuiltMesh mesh;
    ImportReport report;
    error = import(input, options, mesh, report);
    // Printed before the error is looked at, so that a failed import still shows the warnings that
    // may explain it.
    for (const std::string& warning : report.warnings)
        ToolWarning(kTool, warning);
    if (!error.empty())
        return Fail(error);
    // Every file that the model names is kept, whether this run read it or
    // not.
    for (const std::string& output : written) {
        // A second check, because only the import finds out which further files the model names,
        // such as a .mtl or a picture. The check before the import could compare with nothing but
        // the input itself.
        error = RefuseOutputThatIsAnInput(output, report.files);
        if (!error.empty())
            return Fail(error);
    }
    std::string materialText;
    if (!outputs.material.empty()) {
        // Made before the picture is decoded, so that a material outside a data folder, or a
        // texture outside its game folder, is refused before that work begins.
        error = MaterialText(input, outputs, report, materialText);
        if (!error.empty())
            return Fail(error);
    }
    for (const std::string& note : report.notes)
        std::printf("%s: %s: %s\n", kTool, input.c_str(), note.c_str());
    std::vector<uint8_t> texture;
    if (!outputs.texture.empty()) {
        Image picture;
        error = DecodeImageBytes(report.picture.data(), report.picture.size(), report.pictureName,
                                 picture, outputs.mostPictureSide);
        // Read from the picture's encoded bytes, so it has to come before they are released below.
        // It is shown only when the decoding succeeded; otherwise the error alone is reported.
        const std::string turned = ExifOrientationWarning(
            report.picture.data(), report.picture.size(), report.pictureName);
        if (error.empty() && !turned.empty())
            ToolWarning(kTool, turned);
        // The encoded bytes are of no more use once the picture is decoded. Assigning a new vector
        // gives their memory back before the texture is made, which clear() would not do.
        report.picture = std::vector<uint8_t>();
        // Has to be asked before the encoding, which takes the picture over by move, but is
        // printed only after the encoding has succeeded. When the decoding failed, the error
        // returns first and this text is dropped.
        const std::string warning = PowerOfTwoWarning(picture, report.pictureName);
        if (error.empty())
            error = EncodePictureTexture(std::move(picture), outputs.format, report.pictureName,
                                         texture);
        if (!error.empty())
            return Fail(error);
        if (!warning.empty())
            ToolWarning(kTool, warning);
        // Explains the choice of picture only when there was one to make. A tie is named first;
        // otherwise the number of materials with pictures is given, and with a single such
        // material this stays empty and the line ends after the material's name.
        std::string chosen;
        if (!report.pictureTie.empty())
            chosen = ", which ties with " + report.pictureTie +
                     " for the most triangles; the first in the file is taken";
        else if (report.materialsWithPictures > 1)
            chosen = ", which covers the most triangles of the " +
                     std::to_string(report.materialsWithPictures) + " materials with pictures";
        std::printf("%s: %s: the texture %s is made of %s, the picture of %s%s\n", kTool,
                    input.c_str(), outputs.texture.c_str(), report.pictureName.c_str(),
                    report.pictureMaterial.c_str(), chosen.c_str());
    }
    // The colours are rounded before the welding, so that corners whose colours fall on the same
    // level can become identical vertices and merge. The check comes after both steps and so
    // judges the mesh exactly as it will be written.
    ColorsToLevels(mesh);
    WeldAndOptimize(mesh);
    error = CheckBuiltMesh(mesh);
    if (!error.empty())
        return Fail("the mesh for " + args[1] + " " + error);
    const std::vector<uint8_t> meshFile = EncodeMeshImage(mesh.vertices, mesh.indices);
    // The entries are given as a pointer and a size, so `meshFile`, `texture` and `materialText`
    // must stay alive and unchanged until WriteAllFiles returns. That is why `texture` and
    // `materialText` are declared outside the blocks that fill them.
    std::vector<OutputFile> files = {{args[1], meshFile.data(), meshFile.size()}};
    if (!outputs.texture.empty())
        files.push_back({outputs.texture, texture.data(), texture.size()});
    if (!outputs.material.empty())
        files.push_back({outputs.material, materialText.data(), materialText.size()});
    // The only write of the command, placed after the last step that can refuse the import. An
    // output written any earlier would be left behind by a later error.
    error = WriteAllFiles(files);
    return error.empty() ? 0 : Fail(error);
}

int Obj(const std::vector<std::string>& args)
{
    return ImportCommand(args, "obj",
                         [](const std::string& in, const ImportOptions& options, BuiltMesh& mesh,
                            ImportReport& report) {
                             std::string warning;
                             const std::string error =
                                 ImportObjFile(in, options, mesh, &warning, &report);
                             // ImportObjFile hands back its warning about badly split faces apart
                             // from the report, so it is added here for ImportCommand to print.
                             // This happens before the return whether or not there was an error.
                             if (!warning.empty())
                                 report.warnings.push_back(warning);
                             return error;
                         });
}

int Gltf(const std::vector<std::string>& args)
{
    return ImportCommand(args, "gltf",
                         [](const std::string& in, const ImportOptions& options, BuiltMesh& mesh,
                            ImportReport& report) {
                             const std::string error = ImportGltfFile(in, options, mesh, &report);
                             // The file's name is put in front here because ImportCommand prints
                             // the warnings as they stand. Those of an OBJ are passed on without
                             // this step.
                             for (std::string& warning : report.warnings)
                                 warning = in + ": " + warning;
                             return error;
                         });
}

// WIDTHxHEIGHT, each from 1 to 8192.
bool ParsePictureSize(const std::string& text, uint32_t& width, uint32_t& height)
{
    const size_t x = text.find('x');
    uint64_t w = 0, h = 0;
    // The test for a missing x must come first: npos + 1 wraps round to 0, and the whole text
    // would be read as the height. The numbers are kept in 64 bits until they are known to be at
    // most 8192, and the caller's width and height change only when both are good. "640x480" gives
    // 640 and 480.
    if (x == std::string::npos || !ParseWholeNumber(text.substr(0, x), w) ||
        !ParseWholeNumber(text.substr(x + 1), h) || w < 1 || h < 1 || w > 8192 || h > 8192)
        return false;
    width = uint32_t(w);
    height = uint32_t(h);
    return true;
}

// Reads the meshes and textures as their options come up, then draws them all in one picture.
// Without a --draw the list stays empty and the picture is black.
int Preview(const std::vector<std::string>& args)
{
    if (args.empty())
        return Fail("preview needs an output file");
    PreviewCamera camera;
    uint32_t width = 640, height = 480;
    // Deques, because `draws` keeps pointers to their elements: adding at the end of a deque
    // leaves the earlier elements where they are, while a growing vector would move them and leave
    // those pointers dangling.
    std::deque<BuiltMesh> meshes;
    std::deque<std::vector<Image>> textures;
    std::vector<PreviewDraw> draws;
    std::vector<std::string> inputs;
    // The loop has no step of its own: each branch moves past what it used, 2 arguments for --eye
    // and --size and 4 for --draw. Each test also makes sure that the values are there, so a
    // --draw with only two arguments after it falls through to the last branch and is reported as
    // incomplete.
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
            // Both files are remembered so that the picture can be kept from replacing one of
            // them. The offset is a value, not a file, and stays out.
            inputs.insert(inputs.end(), {args[i + 1], args[i + 2]});
            i += 4;
        } else {
            return Fail("unknown or incomplete option " + args[i] + " (see --help)");
        }
    }
    // Has to wait for the end of the loop, when the files of every --draw are known. The drawing
    // is skipped when the output is refused.
    std::string error = RefuseOutputThatIsAnInput(args[0], inputs);
    if (error.empty())
        error = SavePng(args[0], RenderPreview(draws, camera, width, height));
    return error.empty() ? 0 : Fail(error);
}

int Shipped(const std::vector<std::string>& args)
{
    return args.empty() ? PrintShippedMeshes() : Fail("shipped takes no arguments");
}

// Each row ties a command's name to the function that runs it and to its help text, so a new
// command needs a row here and its function above. The help repeats rules that the code above
// enforces, such as --fit in place of --scale or the data folder for --material, and has to change
// along with them.
const ToolShell kShell{
    kTool,
    "meshbuild: makes .mesh files (little-endian: vertex and triangle counts,\n"
    "48-byte vertices, index triples; clockwise fronts, left-handed)\n",
    {
        {"all", All,
         "  meshbuild all FOLDER\n"
         "      every mesh that data/ ships, into FOLDER: cube.mesh, plane.mesh, cat.mesh,\n"
         "      and the cat's material, cat.mat.lua, which --material replaces\n"},
        {"cube", Cube, "  meshbuild cube OUT.mesh\n"},
        {"plane", Plane, "  meshbuild plane OUT.mesh [--size S] [--repeats R] [--cells N]\n"},
        {"cat", Cat, "  meshbuild cat OUT.mesh [--seed N]\n"},
        {"obj", Obj,
         "  meshbuild obj IN.obj OUT.mesh [--up y|z] [--rotate-y DEGREES]\n"
         "                [--fit | --scale S] [--offset X,Y,Z] [--color R,G,B]\n"
         "                [--texture OUT.dds [--format F] [--max-size N]]\n"
         "                [--material OUT.mat.lua]\n"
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
         "      --texture     the picture (map_Kd, PNG or JPEG) of the .mtl material\n"
         "                    that covers the most triangles, made a DDS texture as\n"
         "                    texbuild convert makes one (--format F and --max-size N\n"
         "                    as there, a full mip chain); a model without a picture\n"
         "                    is refused\n"
         "      --material    a material file for the model: the shipped mesh\n"
         "                    programs, the --texture (or the shipped fur) and the\n"
         "                    sampler, and that material's Kd when it has one that\n"
         "                    is not white. Written into a data folder; the texture,\n"
         "                    in the game folder that holds it, is named from there\n"
         "                    (data/fur.dds), as the program opens it\n"
         "      All outputs are written or none, and none over a file that the model\n"
         "      names (its .mtl, its pictures, its buffers).\n"
         "      A face that crosses itself is still split, with a warning.\n"},
        {"gltf", Gltf,
         "  meshbuild gltf IN.gltf|IN.glb OUT.mesh [--up y|z] [--rotate-y DEGREES]\n"
         "                [--fit | --scale S] [--offset X,Y,Z] [--color R,G,B]\n"
         "                [--texture OUT.dds [--format F] [--max-size N]]\n"
         "                [--material OUT.mat.lua]\n"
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
         "      --texture makes a DDS of the base colour texture of the material that\n"
         "      covers the most triangles: a PNG or JPEG beside the model, in a data\n"
         "      URI or inside a .glb; without it that picture is named on a line of\n"
         "      output, to be converted with texbuild. --material as for obj, its\n"
         "      colour the base colour factor when not white and not already in the\n"
         "      vertex colours. Buffer and picture uris must name plain files in the\n"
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
    // The command functions count on their arguments starting after the command's name: args[0] is
    // the output for `cube` and the input for `obj`.
    return RunToolShell(kShell, argc, argv);
}
