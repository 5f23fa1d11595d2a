// The content tools run as a user runs them: exit codes, messages, and the
// files that their commands write.
#include "tests/native/support/GltfWriter.h"
#include "tests/native/support/ScratchFolder.h"
#include "tests/native/support/ToolRun.h"
#include "tools/common/FileBytes.h"
#include "tools/meshbuild/BuiltMesh.h"
#include "tools/image/DdsFile.h"
#include "tools/image/ImageFile.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>

#include <sys/stat.h>
#include <sys/wait.h>

namespace fs = std::filesystem;
using Json = nlohmann::json;

namespace {

// The path is built from a directory fixed at compile time and goes into shell commands without
// quotes, so it must hold no spaces. Tests only read these files; one that needs a model it might
// damage copies it into the scratch folder first.
std::string Fixture(const std::string& name)
{
    return std::string(MYGAME_FIXTURES_DIR) + "/" + name;
}

// Each test runs real tool programs through RunTool and judges them by exit code, printed text and
// the files on disk. Google Test builds a new object of this class for every test, so each test
// has its own folder_ member. Some tests compare the whole content of that folder with what they
// put there, so they rely on it being empty at the start.
class ToolCommandTest : public testing::Test {
protected:
    // Only forms a name inside the scratch folder and creates nothing. Tests depend on that: they
    // pass Path("missing.obj") as an input that cannot be opened, and Path("x.mesh") as an output
    // that must still not exist afterwards.
    std::string Path(const std::string& name) const { return folder_.Path(name); }

    // The three program paths are set by the build. They are put at the front of shell command
    // lines without quotes, so that text such as a ulimit or a cd can be joined before them.
    const std::string meshbuild_ = MESHBUILD_PATH;
    const std::string texbuild_ = TEXBUILD_PATH;
    const std::string shaderasm_ = SHADERASM_PATH;
    ScratchFolder folder_{"content-tools"};
};

}  // namespace

// The full help, the help of one command and the help shown for no arguments are checked against
// each other, so the test holds no copy of the text. A new command has to be added to the table
// below to be covered.
TEST_F(ToolCommandTest, HelpDescribesEveryCommandAndNoArgumentsIsAnError)
{
    const struct {
        std::string path;
        std::string name;
        // Each command listed here must have a usage line in the tool's help and must answer
        // --help by itself.
        std::vector<std::string> commands;
    } tools[] = {
        {meshbuild_, "meshbuild", {"all", "cube", "plane", "cat", "obj", "gltf", "preview"}},
        {texbuild_, "texbuild", {"all", "make", "convert", "topng"}},
        {shaderasm_, "shaderasm", {"assemble", "disassemble"}},
    };
    for (const auto& tool : tools) {
        const ToolRun help = RunTool(tool.path + " --help");
        EXPECT_EQ(help.exitCode, 0) << tool.name;
        // The line break between "exit" and "code" is part of the expected text, so rewrapping
        // that paragraph of the help makes this check fail in every tool.
        EXPECT_NE(help.output.find("exit\ncode is 1, for wrong arguments too"), std::string::npos)
            << help.output;
        for (const std::string& command : tool.commands) {
            // The two leading spaces and the trailing space tie the match to a whole usage line: "
            // meshbuild cat " is not found in a line for some longer command name that begins with
            // cat.
            const std::string usage = "  " + tool.name + " " + command + " ";
            EXPECT_NE(help.output.find(usage), std::string::npos) << usage;
            // --help after a command, wherever it stands, gives that command's
            // lines of the help and runs nothing.
            for (const std::string& arguments :
                 {command + " --help", command + " " + Path("x") + " -h"}) {
                const ToolRun one = RunTool(tool.path + " " + arguments);
                EXPECT_EQ(one.exitCode, 0) << arguments;
                // rfind with position 0 can match only at the very start, so a result of 0 means
                // "begins with". For the cube command the output has to open with "usage:", a line
                // break and "  meshbuild cube ".
                EXPECT_EQ(one.output.rfind("usage:\n" + usage, 0), 0u)
                    << arguments << ": " << one.output;
                // The first 7 characters are "usage:" and its line break. What follows must stand
                // word for word in the full help, so the two texts cannot drift apart.
                EXPECT_NE(help.output.find(one.output.substr(7)), std::string::npos) << arguments;
            }
        }
        // Path("x") was given to every command as an argument together with -h. If one of them had
        // run instead of printing its help, it could have left this file.
        EXPECT_FALSE(fs::exists(Path("x")));
        const ToolRun bare = RunTool(tool.path);
        EXPECT_EQ(bare.exitCode, 1) << tool.name;
        // The output has to equal that of --help exactly, so no error line may be added before or
        // after it; only the exit code tells the two apart.
        EXPECT_EQ(bare.output, help.output) << "no arguments: the help, as an error";
    }
    const ToolRun texHelp = RunTool(texbuild_ + " --help");
    for (const char* option : {"--format F", "dxt1", "dxt5", "CgBI"})
        EXPECT_NE(texHelp.output.find(option), std::string::npos) << option;

    // shaderasm's own forms name no command; --help in either is that of
    // the command it stands for.
    const struct {
        // Neither x.shd nor x.asm exists in the scratch folder, so an exit code of 0 also shows
        // that the request for help is answered before an input is opened.
        std::string arguments;
        std::string command;
    } asmForms[] = {
        {"--disassemble " + Path("x.shd") + " --help", "disassemble"},
        {Path("x.asm") + " -o " + Path("x.shd") + " -h", "assemble"},
    };
    for (const auto& form : asmForms) {
        const ToolRun run = RunTool(shaderasm_ + " " + form.arguments);
        EXPECT_EQ(run.exitCode, 0) << form.arguments;
        // The expected text comes from running the named command with --help, so a change of
        // wording in the help needs no change here.
        EXPECT_EQ(run.output, RunTool(shaderasm_ + " " + form.command + " --help").output)
            << form.arguments;
    }
    EXPECT_FALSE(fs::exists(Path("x.shd")));
}

// The numbers also fix the order of the options: scale first, then offset. A corner at y = 1
// becomes 0.5 and then 1.5, and one at y = -1 becomes -0.5 and then 0.5. Offsetting first would
// give 1 and 0, and the check on position[1] would fail.
TEST_F(ToolCommandTest, ObjBecomesAWeldedCheckedMeshWithTheOptions)
{
    const ToolRun run = RunTool(meshbuild_ + " obj " + Fixture("cube.obj") + " " +
                                Path("cube.mesh") + " --scale 0.5 --offset 0,1,0 --color 1,0,0");
    ASSERT_EQ(run.exitCode, 0) << run.output;
    BuiltMesh mesh;
    ASSERT_EQ(ReadMeshFile(Path("cube.mesh"), mesh), "");
    // Six faces of four corners make 24. Unwelded, the 12 triangles would give 36 vertices; welded
    // across the faces as well, a cube would have only 8, and its faces could not keep normals of
    // their own.
    EXPECT_EQ(mesh.vertices.size(), 24u) << "four corners a face once welded";
    EXPECT_EQ(mesh.TriangleCount(), 12u);
    EXPECT_EQ(CountMisorientedTriangles(mesh), 0u);
    for (const MeshFileVertex& v : mesh.vertices) {
        // Comparing floats for equality is sound here because 0.5 and 1.5 are held exactly in
        // binary, and so are the products and sums that lead to them.
        EXPECT_EQ(std::fabs(v.position[0]), 0.5f);
        EXPECT_EQ(std::fabs(v.position[1] - 1), 0.5f);
        EXPECT_EQ(v.color[0] + v.color[1] + v.color[2], 1.0f);
    }
}

// Each case is compared with the complete output, line break included, so a second line of any
// kind fails it. Some messages hold facts about their input: the length of not-a-png.png, and the
// number of texels in the logo that are not opaque. Changing that fixture or the logo's picture
// means changing the text here.
TEST_F(ToolCommandTest, BadInputEndsWithOneClearErrorAndNoFile)
{
    const struct {
        std::string command;
        std::string message;
        // The bare name of the file that must not appear. Where the command names no output at
        // all, it is a name that the tool might plausibly have written.
        std::string output;
    } cases[] = {
        {meshbuild_ + " obj " + Fixture("malformed.obj") + " " + Path("x.mesh"),
         "meshbuild: error: " + Fixture("malformed.obj") + ":3: 'zz' is not a number\n", "x.mesh"},
        {meshbuild_ + " obj " + Path("missing.obj") + " " + Path("x.mesh"),
         "meshbuild: error: cannot open " + Path("missing.obj") + ": No such file or directory\n",
         "x.mesh"},
        {meshbuild_ + " obj " + Fixture("quad.obj") + " " + Path("x.mesh") + " --scale -1",
         "meshbuild: error: --scale needs a positive number\n", "x.mesh"},
        {meshbuild_ + " cat " + Path("x.mesh") + " --seed many",
         "meshbuild: error: --seed needs a whole number\n", "x.mesh"},
        {meshbuild_ + " sphere " + Path("x.mesh"),
         "meshbuild: error: unknown command sphere (see --help)\n", "x.mesh"},
        {texbuild_ + " make marble " + Path("x.dds"),
         "texbuild: error: no texture is called marble (wood, stone, fur, logo, numbers)\n",
         "x.dds"},
        {texbuild_ + " make logo " + Path("x.dds") + " --format dxt1",
         "texbuild: error: logo has 31183 texels that are not opaque, and dxt1 keeps no alpha (use "
         "--format dxt5)\n",
         "x.dds"},
        {texbuild_ + " make wood " + Path("x.dds") + " --format bc7",
         "texbuild: error: --format must be a8r8g8b8, dxt1 or dxt5, not bc7\n", "x.dds"},
        {texbuild_ + " make wood " + Path("x.dds") + " --format",
         "texbuild: error: --format needs a8r8g8b8, dxt1 or dxt5\n", "x.dds"},
        {texbuild_ + " make stone " + Path("x.dds") + " --size 90 --format dxt1",
         "texbuild: error: stone is 90 by 90, but dxt1 needs sides that are multiples of 4\n",
         "x.dds"},
        {texbuild_ + " convert " + Path("missing.png") + " " + Path("x.dds"),
         "texbuild: error: cannot open " + Path("missing.png") + ": No such file or directory\n",
         "x.dds"},
        {texbuild_ + " topng " + Fixture("cube.obj") + " " + Path("x.png"),
         "texbuild: error: " + Fixture("cube.obj") + " does not start with \"DDS \"\n", "x.png"},
        {texbuild_ + " topng " + Fixture("not-a-png.png") + " " + Path("x.png"),
         "texbuild: error: " + Fixture("not-a-png.png") +
             " is 38 bytes long, shorter than a DDS header\n",
         "x.png"},
        // Wrong arguments, in every tool: one error line and the exit code
        // of any other failure.
        {meshbuild_ + " cube", "meshbuild: error: cube needs one output file\n", "x.mesh"},
        {meshbuild_ + " plane " + Path("x.mesh") + " --cells",
         "meshbuild: error: option --cells needs a value\n", "x.mesh"},
        {meshbuild_ + " obj " + Fixture("quad.obj") + " " + Path("x.mesh") + " --offset 1,x,3",
         "meshbuild: error: --offset needs three numbers X,Y,Z: the second, 'x', is not a number\n",
         "x.mesh"},
        {meshbuild_ + " obj " + Fixture("quad.obj") + " " + Path("x.mesh") + " --color 1,0",
         "meshbuild: error: --color needs three numbers R,G,B from 0 to 1: '1,0' has 2 numbers\n",
         "x.mesh"},
        {meshbuild_ + " preview " + Path("x.png") + " --size 64x48x2",
         "meshbuild: error: --size needs WIDTHxHEIGHT\n", "x.png"},
        {texbuild_ + " sharpen " + Path("x.dds"),
         "texbuild: error: unknown command sharpen (see --help)\n", "x.dds"},
        {texbuild_ + " convert " + Path("x.png"),
         "texbuild: error: convert needs an input image and an output file (see --help)\n",
         "x.dds"},
        {texbuild_ + " make wood " + Path("x.dds") + " --seed -1",
         "texbuild: error: option --seed needs a whole number\n", "x.dds"},
        {texbuild_ + " make wood " + Path("x.dds") + " --mips 3",
         "texbuild: error: unknown option --mips\n", "x.dds"},
        {texbuild_ + " topng " + Path("x.dds") + " " + Path("x.png") + " --level",
         "texbuild: error: --level needs a whole number\n", "x.png"},
        {shaderasm_ + " " + Fixture("cube.obj"),
         "shaderasm: error: no output file: -o output.shd (see --help)\n", "x.shd"},
        {shaderasm_ + " " + Path("missing.asm") + " -o " + Path("x.shd"),
         "shaderasm: error: cannot open " + Path("missing.asm") + ": No such file or directory\n",
         "x.shd"},
        // A file that is not what its name says.
        {meshbuild_ + " obj " + Fixture("cgbi.png") + " " + Path("x.mesh"),
         "meshbuild: error: " + Fixture("cgbi.png") +
             " holds binary data, not text; an OBJ file is UTF-8 or ASCII text\n",
         "x.mesh"},
        {shaderasm_ + " " + Fixture("cgbi.png") + " -o " + Path("x.shd"),
         Fixture("cgbi.png") + "(0): error: the file holds binary data, not shader assembly text\n",
         "x.shd"},
    };
    // All cases share one scratch folder and reuse the same few output names. A file wrongly
    // written by one case therefore also fails the later cases that check for the same name; the
    // first failure is the one to look at.
    for (const auto& c : cases) {
        const ToolRun run = RunTool(c.command);
        EXPECT_EQ(run.exitCode, 1) << c.command;
        EXPECT_EQ(run.output, c.message) << c.command;
        EXPECT_FALSE(fs::exists(Path(c.output))) << c.command;
    }
    // This case stands apart from the table because the reason inside the brackets is not fixed
    // here: only the text up to the opening bracket is compared, by a match at position 0.
    const ToolRun badPng =
        RunTool(texbuild_ + " convert " + Fixture("not-a-png.png") + " " + Path("x.dds"));
    EXPECT_EQ(badPng.exitCode, 1);
    EXPECT_EQ(badPng.output.rfind("texbuild: error: " + Fixture("not-a-png.png") +
                                      " is not an image that can be read (",
                                  0),
              0u)
        << badPng.output;
}

// The picture goes from PNG to DDS and back to PNG. The decoded levels serve as the reference for
// the way back, so the test needs no mip values worked out by hand.
TEST_F(ToolCommandTest, ConvertKeepsThePictureAndAddsItsMipChain)
{
    Image picture(4, 2);
    // The picture has 4 * 2 * 4 = 32 bytes, and the largest value is 31 * 7 = 217, so nothing
    // wraps and all the bytes differ. Swapped channels, rows or texels would show, and so would a
    // lost alpha.
    for (size_t i = 0; i < picture.rgba.size(); ++i)
        picture.rgba[i] = uint8_t(i * 7);
    ASSERT_EQ(SavePng(Path("picture.png"), picture), "");
    const ToolRun run =
        RunTool(texbuild_ + " convert " + Path("picture.png") + " " + Path("picture.dds"));
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(run.output, "") << "a power-of-two picture needs no warning";
    std::vector<uint8_t> bytes;
    ASSERT_EQ(ReadWholeFile(Path("picture.dds"), bytes), "");
    std::vector<Image> levels;
    ASSERT_EQ(DecodeDds(bytes.data(), bytes.size(), levels), "");
    // The sides are halved down to 1 and never below it: 4x2, 2x1, 1x1.
    ASSERT_EQ(levels.size(), 3u);
    // Exact equality can be asked for because no --format is given, and the format used by default
    // keeps all four channels as they are. The block formats would not keep these bytes.
    EXPECT_EQ(levels[0].rgba, picture.rgba);

    // Levels count from 0 at the full size, so --level 1 is the 2x1 picture.
    ASSERT_EQ(
        RunTool(texbuild_ + " topng " + Path("picture.dds") + " " + Path("back.png") + " --level 1")
            .exitCode,
        0);
    Image back;
    ASSERT_EQ(LoadImageFile(Path("back.png"), back), "");
    EXPECT_EQ(back.width, 2u);
    EXPECT_EQ(back.rgba, levels[1].rgba);

    // An 8 by 4 picture as DXT5 blocks: two blocks, then one a level.
    ASSERT_EQ(SavePng(Path("wide.png"), Image(8, 4)), "");
    const ToolRun blocks = RunTool(texbuild_ + " convert " + Path("wide.png") + " " +
                                   Path("wide.dds") + " --format dxt5");
    ASSERT_EQ(blocks.exitCode, 0) << blocks.output;
    ASSERT_EQ(ReadWholeFile(Path("wide.dds"), bytes), "");
    // The levels are 8x4, 4x2, 2x1 and 1x1. A DXT5 block covers 4x4 texels in 16 bytes, and a
    // level smaller than a block still takes a whole one, so there are 2 + 1 + 1 + 1 = 5 blocks,
    // or 80 bytes, after the header.
    EXPECT_EQ(bytes.size(), kDdsHeaderBytes + (2 + 1 + 1 + 1) * 16u);
    // Starts as a different format from the expected one, so that the check below passes only if
    // DecodeDds has set it.
    DdsFormat format = DdsFormat::kA8R8G8B8;
    ASSERT_EQ(DecodeDds(bytes.data(), bytes.size(), levels, &format), "");
    EXPECT_EQ(format, DdsFormat::kDxt5);
    EXPECT_EQ(levels.size(), 4u);

    // Sides that are not powers of two are allowed in the default format, so the command succeeds
    // and only warns. With a block format the same picture would be an error, since its sides are
    // not multiples of 4.
    ASSERT_EQ(SavePng(Path("odd.png"), Image(3, 5)), "");
    const ToolRun odd = RunTool(texbuild_ + " convert " + Path("odd.png") + " " + Path("odd.dds"));
    EXPECT_EQ(odd.exitCode, 0);
    EXPECT_NE(odd.output.find("warning: " + Path("odd.png") + " is 3 by 5, not a power of two"),
              std::string::npos)
        << odd.output;
}

// Uses the mesh and texture from the game's own data folder, so it also fails if those files no
// longer load. It looks at two pixels only: a corner, which must be untouched background, and the
// centre of the 64x48 picture, where a model at the origin lies straight ahead.
TEST_F(ToolCommandTest, PreviewDrawsTheShippedCatOverBlack)
{
    const std::string data = std::string(MYGAME_DATA_DIR);
    const ToolRun run =
        RunTool(meshbuild_ + " preview " + Path("cat.png") + " --size 64x48 --eye 0,0,-6 --draw " +
                data + "/cat.mesh " + data + "/fur.dds 0,0,0");
    ASSERT_EQ(run.exitCode, 0) << run.output;
    Image picture;
    ASSERT_EQ(LoadImageFile(Path("cat.png"), picture), "");
    ASSERT_EQ(picture.width, 64u);
    EXPECT_EQ(picture.Texel(0, 0)[0], 0) << "the corner is background";
    EXPECT_GT(picture.Texel(32, 24)[0], 40) << "the middle is cat";
}

// Wrong values come first, then one good run with the options combined, then a face that earns a
// warning. None of the wrong runs may leave x.mesh behind, since every case checks for the same
// name.
TEST_F(ToolCommandTest, ObjOrientationOptionsAreDocumentedCheckedAndAFaceThatCrossesItselfWarns)
{
    const ToolRun help = RunTool(meshbuild_ + " --help");
    for (const char* option : {"--up y|z", "--rotate-y DEGREES", "--fit"})
        EXPECT_NE(help.output.find(option), std::string::npos) << option;

    const std::string pyramid = Fixture("zup-pyramid.obj");
    {
        std::FILE* file = std::fopen(Path("utf16.obj").c_str(), "wb");
        ASSERT_TRUE(file);
        // The six bytes are the little-endian byte-order mark FF FE, then 'v' and a space as two
        // bytes each. The length is given outright because the text holds zero bytes, at which a
        // string function would stop. The 'v' can follow \xFE directly only because it is not a
        // hex digit.
        std::fwrite("\xFF\xFEv\0 \0", 1, 6, file);
        std::fclose(file);
    }
    const struct {
        // The arguments after "obj". In the case with "--fit 2" the 2 is refused as an unknown
        // option because --fit takes no value.
        std::string arguments;
        std::string message;
    } cases[] = {
        {pyramid + " " + Path("x.mesh") + " --up x", "meshbuild: error: --up needs y or z\n"},
        {pyramid + " " + Path("x.mesh") + " --rotate-y left",
         "meshbuild: error: --rotate-y needs a number of degrees\n"},
        {pyramid + " " + Path("x.mesh") + " --rotate-y inf",
         "meshbuild: error: --rotate-y needs a number of degrees\n"},
        {pyramid + " " + Path("x.mesh") + " --fit --scale 2",
         "meshbuild: error: --fit sets the size itself: leave out --scale\n"},
        {pyramid + " " + Path("x.mesh") + " --fit 2", "meshbuild: error: unknown option 2\n"},
        {Path("utf16.obj") + " " + Path("x.mesh"),
         "meshbuild: error: " + Path("utf16.obj") +
             " is UTF-16 text (little-endian, with a byte-order mark); an OBJ file must be UTF-8 "
             "or ASCII\n"},
    };
    for (const auto& c : cases) {
        const ToolRun run = RunTool(meshbuild_ + " obj " + c.arguments);
        EXPECT_EQ(run.exitCode, 1) << c.arguments;
        EXPECT_EQ(run.output, c.message) << c.arguments;
        EXPECT_FALSE(fs::exists(Path("x.mesh"))) << c.arguments;
    }

    // The turn about y and the offset along x leave heights alone, so the vertical extent measured
    // below comes from --up z and --fit only.
    const ToolRun fitted = RunTool(meshbuild_ + " obj " + pyramid + " " + Path("pyramid.mesh") +
                                   " --up z --fit --rotate-y 30 --offset 3,0,0");
    ASSERT_EQ(fitted.exitCode, 0) << fitted.output;
    EXPECT_EQ(fitted.output, "");
    BuiltMesh mesh;
    ASSERT_EQ(ReadMeshFile(Path("pyramid.mesh"), mesh), "");
    // Both start beyond any real height, so the first vertex replaces them. With no vertices they
    // would stay as they are, and the check on low would fail.
    float low = 1e30f, high = -1e30f;
    for (const MeshFileVertex& v : mesh.vertices) {
        low = std::fmin(low, v.position[1]);
        high = std::fmax(high, v.position[1]);
    }
    // The fitted model stands on y = -1. The tolerance allows for rounding in the scaling and the
    // turn.
    EXPECT_NEAR(low, -1.0f, 1e-5f);
    EXPECT_GT(high - low, 1.8f) << "about as tall as the cat";
    EXPECT_LT(high - low, 2.2f);

    {
        std::FILE* file = std::fopen(Path("bow-tie.obj").c_str(), "wb");
        ASSERT_TRUE(file);
        // The quad runs (0,0), (4,0), (0,1), (1,2). Its second edge, from (4,0) to (0,1), and its
        // last, from (1,2) back to (0,0), cross near (0.44, 0.89). The face is the fifth line of
        // the file, which is the 5 in the expected warning.
        std::fputs("v 0 0 0\nv 4 0 0\nv 0 1 0\nv 1 2 0\nf 1 2 3 4\n", file);
        std::fclose(file);
    }
    const ToolRun tangled =
        RunTool(meshbuild_ + " obj " + Path("bow-tie.obj") + " " + Path("bow-tie.mesh"));
    // A tangled face is only a warning: the mesh is still written and the exit code stays 0.
    EXPECT_EQ(tangled.exitCode, 0);
    EXPECT_EQ(
        tangled.output,
        "meshbuild: warning: " + Path("bow-tie.obj") +
            ":5: the face crosses itself or is far from flat, so its triangles may overlap\n");
    EXPECT_TRUE(fs::exists(Path("bow-tie.mesh")));
}

// Each damaged model is one error line that names the file and the
// problem, exit code 1 and no mesh written.
TEST_F(ToolCommandTest, BadGltfFilesEndWithOneLineNamingTheFileAndTheProblem)
{
    // A triangle, as a .glb and as a .gltf with a .bin.
    GltfWriter gltf;
    // Three corners of three floats take 36 bytes, 12 per corner. Those are the numbers that come
    // back in the messages about buffer 0, bufferView 0 and accessor 0.
    const int p = gltf.AddFloats({0, 0, 0, 1, 0, 0, 0, 1, 0}, "VEC3");
    gltf.AddNode({{"mesh", gltf.AddMesh({{"attributes", {{"POSITION", p}}}})}});
    ASSERT_TRUE(gltf.Save(Path("good.glb"), GltfForm::kGlb));
    std::vector<uint8_t> glb;
    ASSERT_EQ(ReadWholeFile(Path("good.glb"), glb), "");
    // Writes the bytes and returns the full path, so that a case in the table below can create its
    // input in the same expression that names it.
    const auto save = [&](const std::string& name, const std::vector<uint8_t>& bytes) {
        EXPECT_EQ(WriteWholeFile(Path(name), bytes), "");
        return Path(name);
    };
    // Each variant starts from a copy of the intact triangle, so the changes never add up. By
    // default the data sits inside the .gltf and no second file is needed. "missing.bin" is the
    // name for the form that has one; only the case that is about a lost .bin asks for that form.
    const auto variant = [&](const std::string& name,
                             const std::function<void(GltfWriter&)>& change,
                             GltfForm form = GltfForm::kGltfWithDataUri) {
        GltfWriter copy = gltf;
        // The change is applied before saving, and several cases put their own "buffers" entry in
        // the JSON here. They depend on Save writing that entry as it stands.
        change(copy);
        EXPECT_TRUE(copy.Save(Path(name), form, "missing.bin"));
        return Path(name);
    };
    std::vector<uint8_t> longChunk = glb;
    // The length is stored with its low byte first, so 0xFF here raises it to the top of its
    // current 256. The expected message rebuilds it from two bytes, which is right while the JSON
    // is shorter than 65536 bytes. The 20 taken from the file size there is the 12-byte file
    // header and the 8-byte chunk header.
    longChunk[12] = 0xFF;  // the JSON chunk's length
    std::vector<uint8_t> huge;
    {
        // Several gigabytes, without writing them: a sparse file.
        std::FILE* file = std::fopen(Path("huge.glb").c_str(), "wb");
        ASSERT_TRUE(file);
        // The file begins as a sound .glb, so that its size is the first thing wrong with it.
        std::fwrite(glb.data(), 1, glb.size(), file);
        // off_t(5) is converted before the shift, because 5 << 30 does not fit in an int. Seeking
        // alone does not lengthen a file; the one byte written afterwards does.
        ASSERT_EQ(fseeko(file, off_t(5) << 30, SEEK_SET), 0);
        std::fputc(0, file);
        std::fclose(file);
        file = std::fopen(Path("huge.bin").c_str(), "wb");
        ASSERT_TRUE(file);
        // A byte at offset 2^30 + 3 makes the file 2^30 + 4 bytes long, the same as the byteLength
        // that huge-bin.gltf declares. The two agree, so the limit of 2^30 bytes is the only thing
        // to complain about.
        ASSERT_EQ(fseeko(file, (off_t(1) << 30) + 3, SEEK_SET), 0);
        std::fputc(0, file);
        std::fclose(file);
    }
    // Building this table writes the damaged files, so the steps that spoil them further, making
    // a-folder.glb and removing missing.bin, have to come after it and before the loop.
    const struct {
        std::string input;
        std::string message;
    } cases[] = {
        {save("cut.glb", std::vector<uint8_t>(glb.begin(), glb.begin() + 30)),
         Path("cut.glb") + " is cut short: its header gives " + std::to_string(glb.size()) +
             " bytes, the file has 30"},
        {save("long-chunk.glb", longChunk), Path("long-chunk.glb") + " has a chunk 0 of " +
                                                std::to_string(longChunk[12] | longChunk[13] << 8) +
                                                " bytes, past the end of the file (" +
                                                std::to_string(glb.size() - 20) + " left)"},
        {variant(
             "missing-bin.gltf", [](GltfWriter&) {}, GltfForm::kGltfWithBin),
         ""},  // filled in below: the .bin was written; it is removed
        {variant("not-base64.gltf",
                 [](GltfWriter& g) {
                     // The data's characters are counted from 0, after the comma: four times 'A',
                     // then '*' at 4.
                     g.json["buffers"] = {
                         {{"byteLength", 36},
                          {"uri", "data:application/octet-stream;base64,AAAA*AAA"}}};
                 }),
         Path("not-base64.gltf") + " has a buffer 0 whose data URI is not base64: it has '*' at 4"},
        {variant("escapes.gltf",
                 [](GltfWriter& g) {
                     // No such file is created. The uri is refused for its spelling, before
                     // anything is opened.
                     g.json["buffers"] = {{{"byteLength", 36}, {"uri", "../secret.bin"}}};
                 }),
         Path("escapes.gltf") +
             ": the uri '../secret.bin' climbs out of the model's folder with '..'"},
        {variant("view-past-buffer.gltf",
                 [](GltfWriter& g) { g.json["bufferViews"][0]["byteLength"] = 40; }),
         Path("view-past-buffer.gltf") +
             ": mesh 0 primitive 0: bufferView 0 (40 bytes at 0) runs past the end of buffer 0 (36 "
             "bytes)"},
        {variant("accessor-past-view.gltf",
                 [](GltfWriter& g) { g.json["accessors"][0]["byteOffset"] = 4; }),
         Path("accessor-past-view.gltf") +
             ": mesh 0 primitive 0: accessor 0 (3 elements, 12 bytes apart, from byte 4) runs past "
             "the end of bufferView 0 (36 bytes)"},
        // 2^24 elements 252 bytes apart: 4 GiB, far past the view.
        {variant("overflowing-count.gltf",
                 [](GltfWriter& g) {
                     // 2^24 is the largest count accepted, so this passes the check on the count
                     // and reaches the one on the range. The next case, with 2^62 elements, is
                     // stopped at the count, before a multiplication by the stride could overflow
                     // 64 bits.
                     g.json["accessors"][0]["count"] = uint64_t(1) << 24;
                     // 252 is the largest stride that is accepted, as the message of the
                     // huge-stride case shows.
                     g.json["bufferViews"][0]["byteStride"] = 252;
                 }),
         Path("overflowing-count.gltf") +
             ": mesh 0 primitive 0: accessor 0 (16777216 elements, 252 bytes apart, from byte 0) "
             "runs past the end of bufferView 0 (36 bytes)"},
        {variant("count-beyond-64-bits.gltf",
                 [](GltfWriter& g) { g.json["accessors"][0]["count"] = uint64_t(1) << 62; }),
         Path("count-beyond-64-bits.gltf") +
             ": mesh 0 primitive 0: accessor 0 has 4611686018427387904 elements, more than the "
             "16777216 that meshbuild converts"},
        {variant("index-past-count.gltf",
                 [](GltfWriter& g) {
                     // The triangle has the vertices 0 to 2, so 3 is the smallest index that is
                     // out of range. It stands at position 2 of the list, counted from 0.
                     const std::vector<uint16_t> indices = {0, 1, 3};
                     g.json["meshes"][0]["primitives"][0]["indices"] = g.AddIndices(indices);
                 }),
         Path("index-past-count.gltf") +
             ": mesh 0 primitive 0: index 3 (at 2) is at or past the vertex count, 3"},
        {variant(
             "draco.gltf",
             [](GltfWriter& g) { g.json["extensionsRequired"] = {"KHR_draco_mesh_compression"}; }),
         Path("draco.gltf") +
             " requires the extension KHR_draco_mesh_compression, which meshbuild does not handle "
             "(it reads EXT_meshopt_compression, KHR_mesh_quantization and KHR_texture_transform)"},
        {variant("bad-transform.gltf",
                 [](GltfWriter& g) {
                     // No primitive uses this material, so the case also shows that materials are
                     // checked whether or not something is drawn with them.
                     g.json["materials"] = {
                         {{"pbrMetallicRoughness",
                           {{"baseColorTexture",
                             {{"index", 0},
                              {"extensions",
                               {{"KHR_texture_transform", {{"offset", {0.5, "x"}}}}}}}}}}}};
                 }),
         Path("bad-transform.gltf") +
             " has a material 0 whose base colour texture's KHR_texture_transform offset is not "
             "two numbers"},
        {Path("huge.glb"), Path("huge.glb") + " is longer than the 1073741824 bytes allowed"},
        {variant("huge-bin.gltf",
                 [](GltfWriter& g) {
                     g.json["buffers"] = {
                         {{"byteLength", (uint64_t(1) << 30) + 4}, {"uri", "huge.bin"}}};
                 }),
         Path("huge-bin.gltf") + ": " + Path("huge.bin") +
             " takes the model past the 1073741824 bytes that meshbuild reads for one model"},
        // What a message must name is the real fault, not what it led to.
        {Path("a-folder.glb"),
         "cannot open " + Path("a-folder.glb") + ": it is a folder, not a file"},
        {variant("folder-buffer.gltf",
                 [](GltfWriter& g) {
                     g.json["buffers"] = {{{"byteLength", 36}, {"uri", "a-folder.glb"}}};
                 }),
         Path("folder-buffer.gltf") + ": cannot open " + Path("a-folder.glb") +
             ": it is a folder, not a file"},
        {variant(
             "nul-uri.gltf",
             [](GltfWriter& g) {
                 // The length 7 keeps the zero byte inside the string; without it the name would
                 // end after the 'a'. The message shows the byte as \x00, so the line printed
                 // stays plain text.
                 g.json["buffers"] = {{{"byteLength", 36}, {"uri", std::string("a\0b.bin", 7)}}};
             }),
         Path("nul-uri.gltf") + ": the uri 'a\\x00b.bin' has a control character"},
        {variant("sparse-count.gltf",
                 [](GltfWriter& g) {
                     // The count is the largest 32-bit number, while the accessor has 3 elements.
                     // It has to be refused from the JSON alone, before room is made for that many
                     // replacements.
                     g.json["accessors"][0]["sparse"] = {
                         {"count", 4294967295u},
                         {"indices", {{"bufferView", 0}, {"componentType", 5125}}},
                         {"values", {{"bufferView", 0}}}};
                 }),
         Path("sparse-count.gltf") +
             " has an accessor 0 whose sparse count, 4294967295, is not from 1 to its count, 3"},
        {variant("huge-stride.gltf",
                 [](GltfWriter& g) { g.json["bufferViews"][0]["byteStride"] = 4294967292u; }),
         Path("huge-stride.gltf") +
             " has a bufferView 0 whose byteStride, 4294967292, is not from 4 to 252"},
        {save("empty-json.glb", GlbBytes("", {})),
         Path("empty-json.glb") + " has an empty JSON chunk"},
        {variant("cycle.gltf",
                 [](GltfWriter& g) {
                     // Node 0 gets node 1 as its child, and the node added next has node 0 as its
                     // own. A walk down from either would never end.
                     g.json["nodes"][0]["children"] = {1};
                     g.json["nodes"].push_back({{"children", {0}}});
                     // The scene lists no nodes, so a search that started from the scene's roots
                     // would never meet the cycle. The check has to cover every node of the file.
                     g.json["scenes"] = {{{"nodes", Json::array()}}};
                 }),
         Path("cycle.gltf") + ": node 0 is a child of node 1, which descends from it (glTF's "
                              "nodes form trees)"},
        {variant("deep.gltf",
                 [](GltfWriter& g) {
                     // Starts as one empty array and is wrapped 64 times, which gives 65 arrays
                     // inside one another, and the file's outermost object around them: past the
                     // limit of 64.
                     Json deep = Json::array();
                     for (int i = 0; i < 64; ++i)
                         deep = Json::array({deep});
                     g.json["extras"] = deep;
                 }),
         Path("deep.gltf") + " nests its JSON more than 64 deep"},
        {variant("negative-offset.gltf",
                 [](GltfWriter& g) { g.json["accessors"][0]["byteOffset"] = -12; }),
         Path("negative-offset.gltf") + " has an accessor 0 whose byteOffset, -12, is not a whole "
                                        "number of 0 or more"},
        {variant("negative-view-offset.gltf",
                 [](GltfWriter& g) { g.json["bufferViews"][0]["byteOffset"] = -4; }),
         Path("negative-view-offset.gltf") + " has a bufferView 0 whose byteOffset, -4, is not "
                                             "a whole number of 0 or more"},
    };
    fs::create_directory(Path("a-folder.glb"));
    // Saving missing-bin.gltf wrote this file beside it. Removing it leaves a model that is sound
    // but for its absent buffer.
    std::remove(Path("missing.bin").c_str());
    for (const auto& c : cases) {
        // An empty message marks the one case whose text is put together here.
        const std::string message = c.message.empty()
                                        ? Path("missing-bin.gltf") + ": cannot open " +
                                              Path("missing.bin") + ": No such file or directory"
                                        : c.message;
        const ToolRun run = RunTool(meshbuild_ + " gltf " + c.input + " " + Path("x.mesh"));
        EXPECT_EQ(run.exitCode, 1) << c.input;
        EXPECT_EQ(run.output, "meshbuild: error: " + message + "\n") << c.input;
        EXPECT_FALSE(fs::exists(Path("x.mesh"))) << c.input;
    }
    // The undamaged triangle goes through the same command. This shows that the refusals above
    // came from the damage, and that x.mesh, absent until now, is indeed where the output goes.
    const ToolRun good = RunTool(meshbuild_ + " gltf " + Path("good.glb") + " " + Path("x.mesh") +
                                 " --fit --rotate-y 90");
    EXPECT_EQ(good.exitCode, 0) << good.output;
    EXPECT_TRUE(fs::exists(Path("x.mesh")));

    // A node that flattens its mesh is written, with a word on why it shows
    // nothing.
    const std::string flat = variant("flat.gltf", [](GltfWriter& g) {
        // A scale of 0 in y moves the corner (0,1,0) onto (0,0,0), so the triangle shrinks to a
        // line. That is legal in a model, hence a warning and a written mesh rather than an error.
        g.json["nodes"][0]["scale"] = {1, 0, 1};
    });
    const ToolRun flattened = RunTool(meshbuild_ + " gltf " + flat + " " + Path("flat.mesh"));
    EXPECT_EQ(flattened.exitCode, 0) << flattened.output;
    EXPECT_EQ(flattened.output, "meshbuild: warning: " + flat +
                                    ": node 0 has a scale of 0, so the mesh it places has no "
                                    "area and draws nothing\n");
}

// Every tool writes its output through a temporary name beside it and a
// rename, so that neither a missing folder nor a full disk leaves a part of
// a file behind, and an older output stays whole.
TEST_F(ToolCommandTest, AFailedWriteNamesTheFileAndLeavesNoPartOfIt)
{
    // Plain text, not a texture, so that any byte written by the tool would show in the comparison
    // at the end.
    std::string oldDds = "an older output";
    ASSERT_EQ(WriteWholeFile(Path("old.dds"), oldDds.data(), oldDds.size()), "");
    const std::string source = std::string(MYGAME_DATA_DIR) + "/../content/shaders";
    // A file-size limit makes the kernel refuse the write part-way, as a full
    // disk does, for any user; the signal it sends is ignored, as the tools
    // expect a failed write, not the end of the process.
    const std::string fullDisk = "ulimit -f 64 && trap '' XFSZ && ";
    const struct {
        std::string command;
        std::string message;
    } cases[] = {
        {meshbuild_ + " cube " + Path("missing/cube.mesh"), "meshbuild: error: cannot create " +
                                                                Path("missing/cube.mesh") +
                                                                ": No such file or directory\n"},
        {shaderasm_ + " " + source + "/MeshVertexShader.asm -o " + Path("missing/x.shd"),
         "shaderasm: error: cannot create " + Path("missing/x.shd") +
             ": No such file or directory\n"},
        {fullDisk + texbuild_ + " make wood " + Path("old.dds"),
         "texbuild: error: cannot write " + Path("old.dds") + ": File too large\n"},
        {fullDisk + meshbuild_ + " cat " + Path("cat.mesh"),
         "meshbuild: error: cannot write " + Path("cat.mesh") + ": File too large\n"},
    };
    for (const auto& c : cases) {
        const ToolRun run = RunTool(c.command);
        EXPECT_EQ(run.exitCode, 1) << c.command;
        EXPECT_EQ(run.output, c.message) << c.command;
        // The listing has to be exactly old.dds. This finds a leftover temporary file whatever its
        // name is, and also a folder "missing" created on the way.
        std::vector<std::string> left;
        for (const auto& entry : fs::directory_iterator(folder_.path))
            left.push_back(entry.path().filename().string());
        EXPECT_EQ(left, std::vector<std::string>{"old.dds"}) << c.command;
    }
    std::string kept;
    ASSERT_EQ(ReadWholeFile(Path("old.dds"), kept), "");
    EXPECT_EQ(kept, oldDds);

    // A name that leads to a device is written as it is, not replaced: here
    // /dev/full, on which every write fails as on a full disk.
    fs::create_symlink("/dev/full", Path("full.mesh"));
    // Writing beside the name and renaming would replace the link with an ordinary file and seem
    // to succeed. The error from the device shows that the write went through the link, and the
    // check below that the link is still there.
    const ToolRun full = RunTool(meshbuild_ + " cube " + Path("full.mesh"));
    EXPECT_EQ(full.exitCode, 1);
    EXPECT_EQ(full.output, "meshbuild: error: cannot write " + Path("full.mesh") +
                               ": No space left on device\n");
    EXPECT_TRUE(fs::is_symlink(Path("full.mesh")));

    // Without the limit the same command replaces the older output.
    ASSERT_EQ(RunTool(texbuild_ + " make wood " + Path("old.dds")).exitCode, 0);
    std::vector<uint8_t> bytes;
    ASSERT_EQ(ReadWholeFile(Path("old.dds"), bytes), "");
    // A 256x256 texture with all nine levels has 87381 texels. At 4 bytes each that is 349524, and
    // the 128-byte header makes 349652.
    EXPECT_EQ(bytes.size(), 349652u);
}

TEST_F(ToolCommandTest, NamesWithSpacesAndLettersOfAnyScriptWorkAndShowAsGiven)
{
    // The names cover a space, accented Latin, Cyrillic and Chinese letters. They are UTF-8 bytes
    // in this source, which is why the calls to the file system below go through u8path.
    const std::string folder = Path("Modèles déjà vus");
    fs::create_directories(fs::u8path(folder + "/чашка"));
    fs::copy_file(Fixture("cube.obj"), fs::u8path(folder + "/chat 2.obj"));
    // The quotes are for the shell, which would split the name at its space. The output name is
    // kept without them, because ReadMeshFile below needs the bare path; its quotes are added in
    // the command.
    const std::string input = "'" + folder + "/chat 2.obj'";
    const std::string output = folder + "/чашка/猫.mesh";
    const ToolRun run = RunTool(meshbuild_ + " obj " + input + " '" + output + "'");
    ASSERT_EQ(run.exitCode, 0) << run.output;
    BuiltMesh mesh;
    ASSERT_EQ(ReadMeshFile(output, mesh), "");
    EXPECT_EQ(mesh.TriangleCount(), 12u);

    const ToolRun missing =
        RunTool(meshbuild_ + " obj '" + folder + "/chat 3.obj' '" + output + "'");
    EXPECT_EQ(missing.exitCode, 1);
    // The name appears as the tool received it, without quotes and with its letters unescaped.
    EXPECT_EQ(missing.output, "meshbuild: error: cannot open " + folder +
                                  "/chat 3.obj: No such file or directory\n");
}

// Every file of the folder, by name, with its bytes.
std::map<std::string, std::vector<uint8_t>> FolderContents(const fs::path& folder)
{
    std::map<std::string, std::vector<uint8_t>> contents;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        // is_regular_file follows links, so a link to a file would pass it and has to be skipped
        // by its own test. Folders and pipes are left out too, so two equal results say nothing
        // about empty folders.
        if (!entry.is_regular_file() || entry.is_symlink())
            continue;
        std::vector<uint8_t> bytes;
        EXPECT_EQ(ReadWholeFile(entry.path().string(), bytes), "");
        // The keys are relative to the folder, such as "models/cube.obj". A hard link is listed
        // under each of its names.
        contents[fs::relative(entry.path(), folder).string()] = bytes;
    }
    return contents;
}

// A one-triangle OBJ, furry.obj, whose .mtl (fur.mtl) names a picture of
// `side` by `side` beside it (fur.png), in `folder`.
void WriteFurryModel(const std::string& folder, uint32_t side)
{
    Image picture(side, side);
    // ASSERT_EQ leaves only this function, not the test that called it; the failure is still
    // recorded, and the test goes on without the model.
    ASSERT_EQ(SavePng(folder + "/fur.png", picture), "");
    // The stream is a temporary, closed at the end of the statement, so the file is complete
    // before a tool is started on it.
    std::ofstream(folder + "/fur.mtl") << "newmtl fur\nmap_Kd fur.png\n";
    std::ofstream(folder + "/furry.obj")
        << "mtllib fur.mtl\nv 0 0 0\nv 1 0 0\nv 0 1 0\nusemtl fur\nf 1 2 3\n";
}

// An output that is the same file as something the command reads, under any
// name, is refused with one line before anything is written.
TEST_F(ToolCommandTest, AnOutputThatIsAnInputUnderAnyNameIsRefusedAndNothingChanges)
{
    // The folder sub is there for the paths with "sub/..": the system can follow them only if sub
    // exists.
    fs::create_directories(Path("models/sub"));
    fs::copy_file(Fixture("cube.obj"), Path("models/cube.obj"));
    WriteFurryModel(Path("models"), 4);
    GltfWriter gltf;
    const int p = gltf.AddFloats({0, 0, 0, 1, 0, 0, 0, 1, 0}, "VEC3");
    // Material 0 leads to texture 0, that to image 0, and that to fur.png. This chain is what
    // makes fur.png something the command reads, although the command line never names it as an
    // input.
    gltf.AddNode({{"mesh", gltf.AddMesh({{"attributes", {{"POSITION", p}}}, {"material", 0}})}});
    gltf.json["materials"] = {{{"pbrMetallicRoughness", {{"baseColorTexture", {{"index", 0}}}}}}};
    gltf.json["textures"] = {{{"source", 0}}};
    gltf.json["images"] = {{{"uri", "fur.png"}}};
    ASSERT_TRUE(gltf.Save(Path("models/chair.glb"), GltfForm::kGlb));
    // Writes chair.bin beside the .gltf, a second file that belongs to the model and must be
    // protected as well.
    ASSERT_TRUE(gltf.Save(Path("models/chair.gltf"), GltfForm::kGltfWithBin, "chair.bin"));
    fs::copy_file(std::string(MYGAME_DATA_DIR) + "/fur.dds", Path("models/fur.dds"));
    fs::copy_file(std::string(MYGAME_DATA_DIR) + "/../content/shaders/MeshFragmentShader.asm",
                  Path("models/shader.asm"));
    // The target is given relative to the folder of the link, so it means models/cube.obj.
    fs::create_symlink("cube.obj", Path("models/link.obj"));
    // Two names of one file with nothing in their spelling to show it. Tidying the paths or
    // following links cannot find this; the identity of the file itself has to be compared.
    fs::create_hard_link(Path("models/shader.asm"), Path("models/hard.asm"));
    // Taken once the setup is complete. Each case must leave exactly this, so the cases cannot
    // affect one another.
    const auto before = FolderContents(folder_.path);

    const std::string m = Path("models");
    const std::string x = Path("x.mesh");
    const struct {
        std::string tool;
        std::string arguments;
        // The message repeats the output as it was typed, "./" and "sub/.." included, while the
        // input is shown under the name by which the command reads it.
        std::string output;  // as the message names it
        std::string input;
    } cases[] = {
        {"meshbuild", "obj " + m + "/cube.obj " + m + "/cube.obj", m + "/cube.obj",
         m + "/cube.obj"},
        {"meshbuild", "obj " + m + "/cube.obj " + m + "/./cube.obj", m + "/./cube.obj",
         m + "/cube.obj"},
        {"meshbuild", "obj " + m + "/cube.obj " + m + "/sub/../cube.obj", m + "/sub/../cube.obj",
         m + "/cube.obj"},
        {"meshbuild", "obj " + m + "/cube.obj " + m + "/link.obj", m + "/link.obj",
         m + "/cube.obj"},
        {"meshbuild", "obj " + m + "/furry.obj " + x + " --texture " + m + "/fur.png",
         m + "/fur.png", m + "/fur.png"},
        {"meshbuild", "obj " + m + "/furry.obj " + x + " --material " + m + "/sub/../fur.mtl",
         m + "/sub/../fur.mtl", m + "/fur.mtl"},
        {"meshbuild", "gltf " + m + "/chair.glb " + m + "/chair.glb", m + "/chair.glb",
         m + "/chair.glb"},
        {"meshbuild", "gltf " + m + "/chair.gltf " + m + "/chair.bin", m + "/chair.bin",
         m + "/chair.bin"},
        {"meshbuild", "gltf " + m + "/chair.glb " + x + " --texture " + m + "/fur.png",
         m + "/fur.png", m + "/fur.png"},
        // What the model names, whether this run reads it or not.
        {"meshbuild", "obj " + m + "/furry.obj " + m + "/fur.mtl", m + "/fur.mtl", m + "/fur.mtl"},
        {"meshbuild", "obj " + m + "/furry.obj " + m + "/sub/../fur.png", m + "/sub/../fur.png",
         m + "/fur.png"},
        {"meshbuild", "obj " + m + "/furry.obj " + x + " --material " + m + "/fur.png",
         m + "/fur.png", m + "/fur.png"},
        {"meshbuild", "gltf " + m + "/chair.gltf " + m + "/fur.png", m + "/fur.png",
         m + "/fur.png"},
        {"meshbuild", "gltf " + m + "/chair.glb " + x + " --material " + m + "/./fur.png",
         m + "/./fur.png", m + "/fur.png"},
        {"meshbuild", "gltf " + m + "/chair.gltf " + x + " --texture " + m + "/chair.bin",
         m + "/chair.bin", m + "/chair.bin"},
        {"texbuild", "convert " + m + "/fur.png " + m + "/fur.png", m + "/fur.png", m + "/fur.png"},
        {"texbuild", "convert " + m + "/fur.png " + m + "/sub/../fur.png", m + "/sub/../fur.png",
         m + "/fur.png"},
        {"texbuild", "topng " + m + "/fur.dds " + m + "/./fur.dds", m + "/./fur.dds",
         m + "/fur.dds"},
        {"meshbuild",
         "preview " + m + "/./fur.dds --draw " + std::string(MYGAME_DATA_DIR) + "/cube.mesh " + m +
             "/fur.dds 0,0,0",
         m + "/./fur.dds", m + "/fur.dds"},
        {"shaderasm", m + "/shader.asm -o " + m + "/shader.asm", m + "/shader.asm",
         m + "/shader.asm"},
        {"shaderasm", m + "/shader.asm -o " + m + "/hard.asm", m + "/hard.asm", m + "/shader.asm"},
    };
    for (const auto& c : cases) {
        const std::string& tool = c.tool == "meshbuild"  ? meshbuild_
                                  : c.tool == "texbuild" ? texbuild_
                                                         : shaderasm_;
        const ToolRun run = RunTool(tool + " " + c.arguments);
        EXPECT_EQ(run.exitCode, 1) << c.arguments;
        EXPECT_EQ(run.output, c.tool + ": error: " + c.output + " is the same file as " + c.input +
                                  ", which this command reads; nothing is written\n")
            << c.arguments;
        // Comparing the whole folder covers more than the file in danger: a stray x.mesh would be
        // an extra entry, and a changed byte in any input would show as well.
        EXPECT_EQ(FolderContents(folder_.path), before) << c.arguments;
    }
}

// What a command reads must be a plain file on disk: a pipe (which would
// keep the read waiting for ever), a device or a folder, given on the
// command line or named by a model, is refused at once. `timeout` ends a
// command that waits, which then fails the case.
TEST_F(ToolCommandTest, PipesDevicesAndFoldersAreRefusedAsInputsAndAsWhatAModelNames)
{
    ASSERT_EQ(mkfifo(Path("pipe").c_str(), 0600), 0);
    fs::create_directory(Path("folder"));
    GltfWriter gltf;
    const int p = gltf.AddFloats({0, 0, 0, 1, 0, 0, 0, 1, 0}, "VEC3");
    gltf.AddNode({{"mesh", gltf.AddMesh({{"attributes", {{"POSITION", p}}}, {"material", 0}})}});
    gltf.json["materials"] = {{{"pbrMetallicRoughness", {{"baseColorTexture", {{"index", 0}}}}}}};
    gltf.json["textures"] = {{{"source", 0}}};
    // "pipe" is looked up beside the model, where mkfifo made it. The .glb is saved before the
    // buffer is changed below, so in that file only the picture is a pipe.
    gltf.json["images"] = {{{"uri", "pipe"}}};
    ASSERT_TRUE(gltf.Save(Path("pipe-picture.glb"), GltfForm::kGlb));
    // The length given is the true one, so the buffer's kind of file is the only thing wrong with
    // it.
    gltf.json["buffers"] = {{{"byteLength", gltf.bin.size()}, {"uri", "pipe"}}};
    ASSERT_TRUE(gltf.Save(Path("pipe-buffer.gltf"), GltfForm::kGltfWithDataUri));
    std::ofstream(Path("pipe-mtl.obj")) << "mtllib pipe\nv 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n";
    const std::string pipe = ": it is a device or a pipe, not a file on disk";
    const struct {
        std::string command;
        std::string message;
    } cases[] = {
        {meshbuild_ + " obj " + Path("pipe") + " " + Path("x.mesh"),
         "meshbuild: error: cannot open " + Path("pipe") + pipe},
        {meshbuild_ + " gltf /dev/zero " + Path("x.mesh"),
         "meshbuild: error: cannot open /dev/zero" + pipe},
        {meshbuild_ + " gltf " + Path("folder") + " " + Path("x.mesh"),
         "meshbuild: error: cannot open " + Path("folder") + ": it is a folder, not a file"},
        {meshbuild_ + " gltf " + Path("pipe-buffer.gltf") + " " + Path("x.mesh"),
         "meshbuild: error: " + Path("pipe-buffer.gltf") + ": cannot open " + Path("pipe") + pipe},
        {meshbuild_ + " gltf " + Path("pipe-picture.glb") + " " + Path("x.mesh") + " --texture " +
             Path("x.dds"),
         "meshbuild: error: " + Path("pipe-picture.glb") + ": cannot open " + Path("pipe") + pipe},
        {meshbuild_ + " obj " + Path("pipe-mtl.obj") + " " + Path("x.mesh") + " --material " +
             Path("x.mat.lua"),
         "meshbuild: warning: cannot open " + Path("pipe") + pipe + "; its materials are left out"},
        {texbuild_ + " convert " + Path("pipe") + " " + Path("x.dds"),
         "texbuild: error: cannot open " + Path("pipe") + pipe},
        {texbuild_ + " topng /dev/zero " + Path("x.png"),
         "texbuild: error: cannot open /dev/zero" + pipe},
        {shaderasm_ + " " + Path("pipe") + " -o " + Path("x.shd"),
         "shaderasm: error: cannot open " + Path("pipe") + pipe},
    };
    for (const auto& c : cases) {
        // RunTool then reports the status of timeout: 124 if the time ran out, otherwise that of
        // the tool itself.
        const ToolRun run = RunTool("timeout 10 " + c.command);
        // Only the first line is compared, and the exit code is not required to be 1, because the
        // case with a piped .mtl file is a warning after which the command carries on without the
        // materials.
        EXPECT_EQ(run.output.substr(0, run.output.find('\n')), c.message) << c.command;
        EXPECT_NE(run.exitCode, 124) << c.command << ": still waiting after 10 s";
    }
}

// Two outputs of one command that are one file, whether it is there yet or
// not, are refused before anything is written.
TEST_F(ToolCommandTest, TwoOutputsThatAreOneFileAreRefused)
{
    // sub must exist for "sub/../cat.mesh" to lead anywhere.
    fs::create_directories(Path("game/data/sub"));
    WriteFurryModel(Path("game"), 4);
    const std::string d = Path("game/data");
    const auto before = FolderContents(folder_.path);
    const struct {
        std::string outputs;
        // The message names the output that stands later on the command line first, then the
        // earlier one it clashes with: in the last case --material's "//cat.dds", then --texture's
        // "/cat.dds". None of these files exists yet, so the clash has to be found from the paths.
        std::string first, second;  // as the message names them
    } cases[] = {
        {d + "/cat.mesh --texture " + d + "/./cat.mesh", d + "/./cat.mesh", d + "/cat.mesh"},
        {d + "/cat.mesh --material " + d + "/sub/../cat.mesh", d + "/sub/../cat.mesh",
         d + "/cat.mesh"},
        {d + "/cat.mesh --texture " + d + "/cat.dds --material " + d + "//cat.dds", d + "//cat.dds",
         d + "/cat.dds"},
    };
    for (const auto& c : cases) {
        const ToolRun run =
            RunTool(meshbuild_ + " obj " + Path("game/furry.obj") + " " + c.outputs);
        EXPECT_EQ(run.exitCode, 1) << c.outputs;
        EXPECT_EQ(run.output,
                  "meshbuild: error: " + c.first + " and " + c.second +
                      " are one file, given as two of the outputs; nothing is written\n")
            << c.outputs;
        EXPECT_EQ(FolderContents(folder_.path), before) << c.outputs;
    }
}

// The outputs of one import are all written or none: a write that fails
// leaves every old output byte for byte, and no temporary file behind.
TEST_F(ToolCommandTest, AnImportWritesAllItsOutputsOrNone)
{
    fs::create_directories(Path("game/data"));
    // A side of 128 makes the texture too large for the limit used below: 21845 texels over all
    // levels at 4 bytes each, and the header, come to 87508 bytes.
    WriteFurryModel(Path("game"), 128);
    for (const char* old : {"game/data/cat.mesh", "game/data/cat.dds", "game/data/cat.mat.lua"})
        std::ofstream(Path(old)) << "the old " << old;
    // Holds the three old outputs next to the model, so one comparison shows both that they are
    // unchanged and that nothing was added.
    const auto before = FolderContents(folder_.path);
    const std::string d = Path("game/data");
    // Ends with "--texture " on purpose: each use appends the path of the texture, the output that
    // is made to fail.
    const std::string import = meshbuild_ + " obj " + Path("game/furry.obj") + " " + d +
                               "/cat.mesh --material " + d + "/cat.mat.lua --texture ";
    const struct {
        std::string command;
        std::string message;
    } cases[] = {
        // The mesh fits in the limit, the texture (87 kB) does not: as on a
        // full disk.
        {"ulimit -f 64 && trap '' XFSZ && " + import + d + "/cat.dds",
         "cannot write " + d + "/cat.dds: File too large"},
        {import + d + "/missing/cat.dds",
         "cannot create " + d + "/missing/cat.dds: No such file or directory"},
    };
    for (const auto& c : cases) {
        const ToolRun run = RunTool(c.command);
        EXPECT_EQ(run.exitCode, 1) << c.command;
        // Searched for rather than compared as a whole, so the tool may print other lines around
        // the error.
        EXPECT_NE(run.output.find("meshbuild: error: " + c.message + "\n"), std::string::npos)
            << run.output;
        EXPECT_EQ(FolderContents(folder_.path), before) << c.command;
    }
    // The same import with nothing in its way. It shows that the two failures came from the limit
    // and the folder, not from the model or the options.
    const ToolRun run = RunTool(import + d + "/cat.dds");
    ASSERT_EQ(run.exitCode, 0) << run.output;
    for (const char* name : {"cat.mesh", "cat.dds", "cat.mat.lua"})
        EXPECT_NE(FolderContents(folder_.path)["game/data/" + std::string(name)],
                  before.at("game/data/" + std::string(name)))
            << name;
    // Replacing three files leaves the count as it was. A temporary file left over would raise it,
    // and an output that vanished, which would also differ from the old one above, would lower it.
    EXPECT_EQ(FolderContents(folder_.path).size(), before.size()) << "no temporary file is left";
}

// The material names its texture as the program opens it, from the game
// folder (the one that holds the material's data folder), however the
// command spelt the texture and wherever it ran from.
TEST_F(ToolCommandTest, TheMaterialNamesItsTextureFromTheGameFolder)
{
    fs::create_directories(Path("game/data/été"));
    fs::create_directories(Path("game/tools"));
    fs::create_directories(Path("elsewhere"));
    WriteFurryModel(Path("game"), 4);
    const std::string model = Path("game/furry.obj");
    const struct {
        // The shell changes to this folder for the one command only, so the test program itself
        // stays where it was.
        std::string folder;  // where the command runs
        std::string texture;
        std::string material;
    } cases[] = {
        {Path("game"), "data/été/chat.dds", "data/cat.mat.lua"},
        {Path("game/tools"), "..\\data\\été\\chat.dds", "../data/cat.mat.lua"},
        {Path("elsewhere"), Path("game/data/./été/chat.dds"), Path("game/data/cat.mat.lua")},
    };
    for (const auto& c : cases) {
        // Clears the result of the case before, so that the text read below was written by this
        // run. Removing a file that is not there is not an error.
        fs::remove(Path("game/data/cat.mat.lua"));
#ifndef _WIN32
        // '\\' separates folders on Windows only.
        if (c.texture.find('\\') != std::string::npos)
            continue;
#endif
        const ToolRun run =
            RunTool("cd '" + c.folder + "' && " + meshbuild_ + " obj " + model + " " +
                    Path("x.mesh") + " --texture '" + c.texture + "' --material " + c.material);
        ASSERT_EQ(run.exitCode, 0) << run.output;
        std::string text;
        ASSERT_EQ(ReadWholeFile(Path("game/data/cat.mat.lua"), text), "");
        // The same text is expected in every case: starting at data, with forward slashes and no
        // "./", whatever folder the command ran in.
        EXPECT_NE(text.find("  texture = \"data/été/chat.dds\",\n"), std::string::npos) << text;
    }
    // From the tools folder, spelt with '/'.
    fs::remove(Path("game/data/cat.mat.lua"));
    const ToolRun fromTools =
        RunTool("cd '" + Path("game/tools") + "' && " + meshbuild_ + " obj " + model + " " +
                Path("x.mesh") + " --texture ../data/cat.dds --material ../data/cat.mat.lua");
    ASSERT_EQ(fromTools.exitCode, 0) << fromTools.output;
    std::string text;
    ASSERT_EQ(ReadWholeFile(Path("game/data/cat.mat.lua"), text), "");
    EXPECT_NE(text.find("  texture = \"data/cat.dds\",\n"), std::string::npos) << text;

    // The explanation that ends two of the three refusals, kept in one place because it is long.
    const std::string rule =
        ": the program opens a material's files from its working folder, the folder that holds "
        "data/, so the material goes into a data folder and its texture into that game folder\n";
    // Taken after the successful runs, so it includes what they wrote. The refused commands use
    // y.mesh, a new name, so that a mesh written by mistake would be an extra entry.
    const auto before = FolderContents(folder_.path);
    const struct {
        std::string outputs;
        std::string message;
    } refusals[] = {
        {"--texture " + Path("game/data/cat.dds") + " --material " + Path("game/cat.mat.lua"),
         "--material " + Path("game/cat.mat.lua") + " is not in a folder named data"},
        {"--texture " + Path("elsewhere/cat.dds") + " --material " + Path("game/data/x.mat.lua"),
         "--texture " + Path("elsewhere/cat.dds") + " is outside " + Path("game")},
        {"--texture '" + Path("game/data/line\nbreak.dds") + "' --material " +
             Path("game/data/x.mat.lua"),
         "--material " + Path("game/data/x.mat.lua") +
             ": its texture holds a control character (a line break, say), which a material "
             "file cannot name\n"},
    };
    for (const auto& c : refusals) {
        const ToolRun run =
            RunTool(meshbuild_ + " obj " + model + " " + Path("y.mesh") + " " + c.outputs);
        EXPECT_EQ(run.exitCode, 1) << c.outputs;
        const std::string expected = "meshbuild: error: " + c.message;
        // A message that already ends in a line break is complete as it stands, as with the
        // control character; the others get the common explanation added. The one about
        // cat.mat.lua, for example, ends in "named data" and so continues with the rule.
        EXPECT_EQ(run.output, expected.back() == '\n' ? expected : expected + rule) << c.outputs;
        EXPECT_EQ(FolderContents(folder_.path), before) << c.outputs;
    }
}

// A picture larger than the limit on a side is refused by its header,
// before a pixel is decoded: with a memory limit far below what its pixels
// would take, the message is still the size's.
TEST_F(ToolCommandTest, APictureLargerThanTheLimitIsRefusedBeforeItIsDecoded)
{
    // A PNG's signature and header, and no pixels at all.
    const auto header = [](uint32_t side) {
        // These eight bytes hold no zero, so the string can be built from the plain literal.
        std::string png = "\x89PNG\r\n\x1a\n";
        // One header chunk: the data length 13, the name, width and height with the high byte
        // first, five bytes that describe the pixels (8 bits a channel, type 6 for RGBA), and four
        // bytes in the place of the checksum. A side of 16384 is 0x4000 and becomes 0, 0, 0x40, 0.
        const unsigned char ihdr[] = {0,
                                      0,
                                      0,
                                      13,
                                      'I',
                                      'H',
                                      'D',
                                      'R',
                                      uint8_t(side >> 24),
                                      uint8_t(side >> 16),
                                      uint8_t(side >> 8),
                                      uint8_t(side),
                                      uint8_t(side >> 24),
                                      uint8_t(side >> 16),
                                      uint8_t(side >> 8),
                                      uint8_t(side),
                                      8,
                                      6,
                                      0,
                                      0,
                                      0,
                                      0,
                                      0,
                                      0,
                                      0};
        // The size is passed because the chunk is full of zero bytes, and the first of them would
        // otherwise end the string.
        return png + std::string(reinterpret_cast<const char*>(ihdr), sizeof ihdr);
    };
    // Binary mode keeps the line breaks in the signature as they are on systems that translate
    // them in text files.
    std::ofstream(Path("large.png"), std::ios::binary) << header(16384);
    std::ofstream(Path("wide.png"), std::ios::binary) << header(9000);
    const std::string big = Path("large.png"), wide = Path("wide.png");
    // The shell sets the limit on address space, in units of 1024 bytes, and the tool inherits it.
    // 16384 * 16384 * 4 bytes is 1 GiB, so a tool that made room for the pixels first would fail
    // for want of memory and print a different message.
    const std::string limit = "ulimit -v 300000 && ";  // 300 MB; 16384 squared takes 1 GiB
    const struct {
        std::string arguments;
        std::string message;
    } cases[] = {
        {"convert " + big + " " + Path("x.dds"),
         big + " is 16384 by 16384, larger than 8192 on a side, the most allowed (--max-size N "
               "allows up to 16384, the largest texture that Direct3D 9 devices take)"},
        {"convert " + wide + " " + Path("x.dds") + " --max-size 4096",
         wide + " is 9000 by 9000, larger than 4096 on a side, the most allowed (--max-size N "
                "allows up to 16384, the largest texture that Direct3D 9 devices take)"},
        {"convert " + big + " " + Path("x.dds") + " --max-size 16385",
         "--max-size needs a whole number from 1 to 16384"},
        // Past the size check, the bytes are decoded and found wanting.
        {"convert " + wide + " " + Path("x.dds") + " --max-size 9000",
         wide + " is not an image that can be read"},
    };
    for (const auto& c : cases) {
        const ToolRun run = RunTool(limit + texbuild_ + " " + c.arguments);
        EXPECT_EQ(run.exitCode, 1) << c.arguments;
        // Only the beginning is compared, since the last case goes on with a reason that is not
        // fixed here.
        EXPECT_EQ(run.output.rfind("texbuild: error: " + c.message, 0), 0u) << run.output;
        EXPECT_FALSE(fs::exists(Path("x.dds")));
    }
}
