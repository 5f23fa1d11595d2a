// The scene file read without the device, against Debian's Lua 5.2: what
// good files give, the one message of each bad one, and the budgets of the
// sandbox that it runs in.
#include "graphics/SceneFile.h"
#include "settings/LuaSandbox.h"
#include "tests/native/support/ScriptFolderTest.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

extern "C" {
#include <lua.h>
}

namespace {

namespace fs = std::filesystem;

// Paths here are relative, so a test needs a current directory that holds a folder named data; an
// ofstream creates files but no folders. GoogleTest builds a new fixture object for each test,
// while within one test the calls of Read share one Lua state and overwrite one file.
class SceneFileTest : public ScriptFolderTest {
protected:
    SceneFileTest() : ScriptFolderTest("scene-file") {}

    // Lets a test pass Lua text instead of a path. The result comes back whether the read
    // succeeded or not, so a caller looks at problem before it relies on scene.
    SceneFileResult Read(const std::string& contents)
    {
        // The temporary stream is destroyed at the end of this statement, which flushes and closes
        // the file before ReadSceneFile opens it. A named stream would still be open at that point
        // and could hold text in its buffer. Binary mode writes the bytes as given, which the
        // Latin-1 and cut-off UTF-8 cases need.
        std::ofstream("data/scene.lua", std::ios::binary | std::ios::trunc) << contents;
        // Compared after the call because the state is reused: a value left behind by one read
        // would pile up over the many reads of the table of bad files.
        const int top = lua_gettop(state_);
        SceneFileResult result = ReadSceneFile(state_, "data/scene.lua");
        // EXPECT and not ASSERT, since a failing ASSERT returns without a value and so compiles
        // only in a function that returns void.
        EXPECT_EQ(lua_gettop(state_), top) << "the stack is left as it was";
        return result;
    }
};

// Compares without tolerance, so expected values must be the very floats that the reader produces,
// as 0.5 or -45 are. Both sides need at least three elements; further ones in expected are not
// looked at.
void ExpectVector(const float* actual, std::vector<float> expected, const std::string& what)
{
    // The index is printed after the label: "scale 2" in a failure means the z component.
    for (size_t i = 0; i < 3; ++i)
        EXPECT_EQ(actual[i], expected[i]) << what << " " << i;
}

TEST_F(SceneFileTest, TheShortestSceneTakesEveryDefault)
{
    // Only the two paths are given. Everything else the test looks at must come from defaults.
    const SceneFileResult result =
        Read("return { objects = { { mesh = 'data/cat.mesh', material = 'data/cat.mat.lua' } } }");
    // An empty problem means success. The ASSERT ends the test on a failed read, so that its
    // message is shown and not a row of wrong values after it.
    ASSERT_EQ(result.problem, "");
    const SceneDescription& scene = result.scene;
    EXPECT_FALSE(scene.builtIn);
    EXPECT_EQ(scene.meshFiles, std::vector<std::string>{"data/cat.mesh"});
    EXPECT_EQ(scene.materialFiles, std::vector<std::string>{"data/cat.mat.lua"});
    // Must come before objects[0], which is out of bounds on an empty list.
    ASSERT_EQ(scene.objects.size(), 1u);
    const ScenePlacement& placement = scene.objects[0].placement;
    ExpectVector(placement.position, {0, 0, 0}, "position");
    ExpectVector(placement.rotationDegrees, {0, 0, 0}, "rotation");
    // The default scale is 1 and not 0, which would shrink the object to a point.
    ExpectVector(placement.scale, {1, 1, 1}, "scale");
    // The built-in scene's camera and lights.
    const SceneDescription builtIn = BuiltInScene();
    ExpectVector(scene.eye, {0, 0, -10}, "eye");
    ExpectVector(scene.lookAt, {0, 0, 0}, "look at");
    // Ties the defaults of a scene file to those of the built-in scene, so that changing one
    // without the other fails here.
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(scene.lightAmbient[i], builtIn.lightAmbient[i]);
        EXPECT_EQ(scene.lightDirectionColor[i], builtIn.lightDirectionColor[i]);
        EXPECT_EQ(scene.lightDirectionDir[i], builtIn.lightDirectionDir[i]);
    }
    // The comparison above also passes when both sides change together; these literals pin the
    // values themselves.
    EXPECT_EQ(scene.lightAmbient[0], 0.2f);
    EXPECT_EQ(scene.lightDirectionColor[0], 0.8f);
    ExpectVector(scene.lightDirectionDir, {1, -1, 1}, "direction");
}

TEST_F(SceneFileTest, EachFileIsNamedOnceHoweverManyObjectsNameIt)
{
    // A script may compute its list. Here i = 1 is odd and names b.mesh with m1, i = 2 names
    // a.mesh with m2, and i = 3 names b.mesh again with m0, so three objects already bring in
    // every file that the hundred use.
    const SceneFileResult result = Read(R"(
        local objects = {}
        for i = 1, 100 do
          objects[i] = { mesh = i % 2 == 0 and 'data/a.mesh' or 'data/b.mesh',
                         material = 'data/m' .. (i % 3) .. '.mat.lua',
                         position = { i, -i, 0.5 } }
        end
        return {
          camera = { eye = { 1, 2, 30 }, look_at = { 0, 1, 0 } },
          lights = { ambient = { 0, 0.5, 1 }, color = { 1, 1, 1 }, direction = { 0, -1, 0 } },
          objects = objects,
        })");
    ASSERT_EQ(result.problem, "");
    const SceneDescription& scene = result.scene;
    // Files stand in the order of their first use, not sorted: b.mesh comes from object 1 and
    // a.mesh from object 2. Objects refer to them by index, so the order matters to the checks
    // below.
    EXPECT_EQ(scene.meshFiles, (std::vector<std::string>{"data/b.mesh", "data/a.mesh"}));
    EXPECT_EQ(scene.materialFiles,
              (std::vector<std::string>{"data/m1.mat.lua", "data/m2.mat.lua", "data/m0.mat.lua"}));
    // The loop below indexes a hundred objects, so a shorter list has to end the test here.
    ASSERT_EQ(scene.objects.size(), 100u);
    for (size_t i = 0; i < 100; ++i) {
        // The Lua list counts from 1 and the vector from 0, so n is the i of the script.
        const int n = static_cast<int>(i) + 1;
        EXPECT_EQ(scene.objects[i].mesh, n % 2 == 0 ? 1u : 0u) << n;
        // Turns n % 3 into the index of first use. For n = 1 it is (1 + 2) % 3 = 0, for n = 2 it
        // is 4 % 3 = 1, and for n = 3 it is 2 % 3 = 2, which match m1, m2 and m0.
        EXPECT_EQ(scene.objects[i].material, size_t((n % 3 + 2) % 3)) << n;
        ExpectVector(scene.objects[i].placement.position, {float(n), float(-n), 0.5f}, "position");
    }
    ExpectVector(scene.eye, {1, 2, 30}, "eye");
    ExpectVector(scene.lookAt, {0, 1, 0}, "look at");
    ExpectVector(scene.lightAmbient, {0, 0.5f, 1}, "ambient");
    ExpectVector(scene.lightDirectionColor, {1, 1, 1}, "colour");
    ExpectVector(scene.lightDirectionDir, {0, -1, 0}, "direction");
}

TEST_F(SceneFileTest, ReadsRotationAndBothFormsOfScale)
{
    // The fourth object holds the largest float written as a double, with both signs. It must be
    // accepted: the range check has to include its own limit.
    const SceneFileResult result = Read(R"(return { objects = {
        { mesh = 'data/a.mesh', material = 'data/a.mat.lua', rotation = { 10, 90, -45 }, scale = 2 },
        { mesh = 'data/a.mesh', material = 'data/a.mat.lua', scale = { 1, 0.5, 3 } },
        { mesh = 'data/a.mesh', material = 'data/a.mat.lua', position = { 1e3, 0, -2 } },
        { mesh = 'data/a.mesh', material = 'data/a.mat.lua',
          position = { 3.4028234663852886e38, -3.4028234663852886e38, 0 } } } })");
    ASSERT_EQ(result.problem, "");
    ASSERT_EQ(result.scene.objects.size(), 4u);
    ExpectVector(result.scene.objects[0].placement.rotationDegrees, {10, 90, -45}, "rotation");
    // A single number for scale is spread over all three axes.
    ExpectVector(result.scene.objects[0].placement.scale, {2, 2, 2}, "uniform scale");
    ExpectVector(result.scene.objects[1].placement.scale, {1, 0.5f, 3}, "scale");
    ExpectVector(result.scene.objects[2].placement.position, {1000, 0, -2}, "position");
    // Taken from numeric_limits, so the test shows that the long literal in the script arrives as
    // exactly this float, neither rounded down nor turned into infinity.
    const float largest = std::numeric_limits<float>::max();
    ExpectVector(result.scene.objects[3].placement.position, {largest, -largest, 0}, "the largest");
}

TEST_F(SceneFileTest, AcceptsThe4096thObjectAndRefusesThe4097th)
{
    // This is a format for snprintf, so a percent sign added to the script would have to be
    // doubled. The %d is the number of objects.
    const char* const source = R"(
        local objects = {}
        for i = 1, %d do objects[i] = { mesh = 'data/a.mesh', material = 'data/a.mat.lua' } end
        return { objects = objects })";
    char text[512];
    std::snprintf(text, sizeof text, source, 4096);
    // The size alone shows success, because a refused file gives an empty list of objects.
    EXPECT_EQ(Read(text).scene.objects.size(), 4096u);
    std::snprintf(text, sizeof text, source, 4097);
    // The message gives the real length of the list, 4097, and not just the limit.
    EXPECT_EQ(Read(text).problem,
              "Error in scene file data/scene.lua: \"objects\" has 4097 "
              "entries; a scene has 1 to 4096 objects");
}

TEST_F(SceneFileTest, EachBadFileGivesOneMessageNamingTheObjectAndTheField)
{
    // The fields of a valid object. The cases build on them so that each has a single mistake, and
    // the message can be about nothing else.
    const std::string good = "mesh = 'data/a.mesh', material = 'data/a.mat.lua'";
    // Puts a valid object first and the faulty one second, so "object 2" in a message shows that
    // objects are counted from 1 and that the right one is named. The fields come after the valid
    // ones: a case that gives material again relies on the later assignment winning.
    const auto one = [&good](const std::string& fields) {
        return "return { objects = { { " + good + " }, { " + good + ", " + fields + " } } }";
    };
    // Some values sit at an edge. Twenty doublings make k 1048576 characters long, and ten of them
    // joined give the 10485760 in the message, of which 200 are quoted. 1e39 is finite as a double
    // but above the largest float, so it gets another message than 1/0. 1e-45 becomes the smallest
    // float above 0, so the z values differ although the distance is too small. From -3e38 to 3e38
    // is 6e38, more than a float holds. The square of 1e-30 is 1e-60, which is 0 as a float.
    const struct {
        std::string contents;
        std::string message;  // after "Error in scene file data/scene.lua: "
    } cases[] = {
        {"return {", "data/scene.lua(1): error: unexpected symbol near <eof>"},
        {"print('x')", "data/scene.lua(1): error: attempt to call global 'print' (a nil value)"},
        {"while true do end", "data/scene.lua(1): error: the script ran for more than 1 second"},
        {"local t = {} for i = 1, 1e9 do t[i] = i end",
         "data/scene.lua: the script needs more than 32 MB of memory"},
        {"local function deeper() return 1 + deeper() end return deeper()",
         "data/scene.lua: the script called itself too deeply (more than 10000 calls within each "
         "other)"},
        {"", "it returns nothing, not a table"},
        {"return 'scene'", "it returns a string last, not a table"},
        {"return {}", "\"objects\" is missing; a scene has 1 to 4096 objects"},
        {"return { objects = {} }", "\"objects\" is empty; a scene has 1 to 4096 objects"},
        {"return { objects = 3 }", "\"objects\" is a number, not a list of objects"},
        {"return { objects = { [4097] = { " + good + " } } }",
         "\"objects\" has an entry at [4097], outside 1 to 4096"},
        {"return { objects = { [0] = { " + good + " } } }",
         "\"objects\" has an entry at [0], outside 1 to 4096"},
        {"return { objects = { { " + good + " }, [3] = { " + good + " } } }",
         "\"objects\" has 2 entries, not numbered 1 to 2: a gap in the list"},
        {"return { objects = { { " + good + " }, cat = { " + good + " } } }",
         "\"objects\" has the key \"cat\"; it is a list, numbered from 1"},
        {"return { objects = { [1.5] = { " + good + " } } }",
         "\"objects\" has the key [1.5]; it is a list, numbered from 1"},
        // The reason stays readable however long the value that it quotes.
        {"local k = 'k' for i = 1, 20 do k = k .. k end\n"
         "return { [k .. k .. k .. k .. k .. k .. k .. k .. k .. k] = 1 }",
         "\"" + std::string(200, 'k') +
             "\xE2\x80\xA6\" (10485760 characters) is not a field of a scene (camera, lights, "
             "objects)"},
        {"return { { " + good + " } }", "[1] is not a field of a scene (camera, lights, objects)"},
        {"return { objects = { { " + good + " }, 'cat' } }", "object 2 is a string, not a table"},
        {one("postion = { 1, 2, 3 }"),
         "object 2: \"postion\" is not a field of an object (mesh, material, position, rotation, "
         "scale)"},
        {"return { objects = { { material = 'data/a.mat.lua' } } }",
         "object 1: \"mesh\" is missing"},
        {"return { objects = { { mesh = 7, material = 'data/a.mat.lua' } } }",
         "object 1: \"mesh\" is a number, not a path"},
        {"return { objects = { { mesh = 'data/a.mesh', material = '' } } }",
         "object 1: \"material\" is empty"},
        {"return { objects = { { mesh = 'data/a.mesh', material = 'a\\0b' } } }",
         "object 1: \"material\" holds a zero byte"},
        // été in Latin-1, and 猫 cut short: no name that the writer meant.
        {"return { objects = { { mesh = 'data/\\xe9t\\xe9.mesh', material = 'data/a.mat.lua' } } }",
         "object 1: \"mesh\" is not UTF-8 text, as a file's name must be"},
        {one("material = 'data/\\xe7\\x8c.mat.lua'"),
         "object 2: \"material\" is not UTF-8 text, as a file's name must be"},
        {one("position = { 1, 2 }"), "object 2: \"position\" is not three finite numbers"},
        {one("position = { 1, 2, 3, 4 }"), "object 2: \"position\" is not three finite numbers"},
        {one("position = { 1, 2, '3' }"), "object 2: \"position\" is not three finite numbers"},
        {one("position = { 1, 2, 3, w = 1 }"),
         "object 2: \"position\" is not three finite numbers"},
        {one("position = { 0/0, 0, 0 }"), "object 2: \"position\" is not three finite numbers"},
        {one("rotation = { 1/0, 0, 0 }"), "object 2: \"rotation\" is not three finite numbers"},
        {one("rotation = 90"), "object 2: \"rotation\" is not three finite numbers"},
        {one("position = { 1e39, 0, 0 }"),
         "object 2: \"position\" holds 1e+39, beyond a float's range (about 3.4e38)"},
        {one("scale = 1e308"),
         "object 2: \"scale\" holds 1e+308, beyond a float's range (about 3.4e38)"},
        {one("scale = { 1, -1e39, 1 }"),
         "object 2: \"scale\" holds -1e+39, beyond a float's range (about 3.4e38)"},
        {one("scale = -1/0"), "object 2: \"scale\" is not a finite number or three finite numbers"},
        {one("scale = '2'"), "object 2: \"scale\" is not a finite number or three finite numbers"},
        {one("scale = { 1, 1 }"),
         "object 2: \"scale\" is not a finite number or three finite numbers"},
        {"return { camera = 1, objects = { { " + good + " } } }",
         "\"camera\" is a number, not a table"},
        {"return { camera = { eye = { 0, 0 } }, objects = { { " + good + " } } }",
         "\"camera.eye\" is not three finite numbers"},
        {"return { camera = { lookat = { 0, 0, 0 } }, objects = { { " + good + " } } }",
         "\"camera\": \"lookat\" is not a field of the camera (eye, look_at)"},
        {"return { camera = { eye = { 5, 5, 0 } }, objects = { { " + good + " } } }",
         "\"camera.eye\" and \"camera.look_at\" have the same z; the eye must lie in front of or "
         "behind the point it looks at"},
        {"return { camera = { eye = { 0, 0, 0 }, look_at = { 0, 0, 1e-45 } }, objects = { { " +
             good + " } } }",
         "\"camera.look_at\" is too close to \"camera.eye\" for a view to be made"},
        {"return { camera = { eye = { 0, 0, -3e38 }, look_at = { 0, 0, 3e38 } }, objects = { { " +
             good + " } } }",
         "\"camera.look_at\" is too far from \"camera.eye\" for a view to be made"},
        {"return { camera = { eye = { 0, 0, 0 }, look_at = { 0, 1e10, 1e-10 } }, objects = { { " +
             good + " } } }",
         "\"camera.look_at\" lies straight above or below \"camera.eye\", along the up "
         "direction, so no view can be made"},
        {"return { lights = { direction = { 0, 0, 0 } }, objects = { { " + good + " } } }",
         "\"lights.direction\" points nowhere: its length is 0, or too small or too large for a "
         "float"},
        {"return { lights = { direction = { 1e-30, 0, 0 } }, objects = { { " + good + " } } }",
         "\"lights.direction\" points nowhere: its length is 0, or too small or too large for a "
         "float"},
        {"return { lights = { direction = 'down' }, objects = { { " + good + " } } }",
         "\"lights.direction\" is not three finite numbers"},
        {"return { lights = { colour = { 1, 1, 1 } }, objects = { { " + good + " } } }",
         "\"lights\": \"colour\" is not a field of the lights (ambient, color, direction)"},
    };
    // The cases run one after another in the same state. One that is stopped for its time, memory
    // or depth must therefore leave the state usable, or the cases after it fail too. The endless
    // loop makes this test last at least a second.
    for (const auto& c : cases) {
        const SceneFileResult result = Read(c.contents);
        // The whole text is compared, so rewording a message in the reader means changing it here
        // as well.
        EXPECT_EQ(result.problem, "Error in scene file data/scene.lua: " + c.message) << c.contents;
        // A failed read hands out no partial scene, even where object 1 was valid and only object
        // 2 was refused.
        EXPECT_TRUE(result.scene.objects.empty()) << c.contents;
        EXPECT_TRUE(result.scene.meshFiles.empty()) << c.contents;
    }
}

TEST_F(SceneFileTest, AMissingFileOrAFolderIsAProblemAsForAMaterialFile)
{
    // Calls ReadSceneFile directly, since Read would first create the file. The path appears
    // twice: once in the common prefix and once in the reason.
    EXPECT_EQ(ReadSceneFile(state_, "data/none.lua").problem,
              "Error in scene file data/none.lua: cannot open data/none.lua: No such file or "
              "directory");
    // A folder gets a message of its own, although its name ends like that of a script.
    fs::create_directory("data/folder.lua");
    EXPECT_EQ(
        ReadSceneFile(state_, "data/folder.lua").problem,
        "Error in scene file data/folder.lua: cannot open data/folder.lua: it is a folder, not a "
        "file");
    // A null state is a legal argument and comes back as a problem, so a caller need not test for
    // it first.
    EXPECT_EQ(ReadSceneFile(nullptr, "data/scene.lua").problem,
              "Error in scene file data/scene.lua: no Lua state can be created");
}

}  // namespace

namespace {

TEST_F(SceneFileTest, TheExampleSceneIsAGoodOne)
{
    // The macro must be a string literal, as it is joined to the path at compile time. The example
    // is read from the source tree, so an edit to it is tested without copying it anywhere.
    std::ifstream example(MYGAME_SOURCE_DIR "/content/scenes/example.scene.lua", std::ios::binary);
    // Without this, a file that cannot be opened would give an empty text and a misleading message
    // from the reader.
    ASSERT_TRUE(example);
    // The parentheses around the first iterator keep this from being parsed as the declaration of
    // a function.
    const std::string text((std::istreambuf_iterator<char>(example)),
                           std::istreambuf_iterator<char>());
    // Goes through Read and so through data/scene.lua, under the same sandbox as the other
    // scripts.
    const SceneFileResult result = Read(text);
    EXPECT_EQ(result.problem, "");
    EXPECT_EQ(result.scene.objects.size(), 6u);
    EXPECT_EQ(result.scene.meshFiles,
              (std::vector<std::string>{"data/plane.mesh", "data/cat.mesh", "data/cube.mesh"}));
}

}  // namespace

namespace {

// The program's own scene as data: the files in the order that start-up has
// always loaded them, and the objects in the order that frames draw them.
TEST(BuiltInScene, LoadsTheCubeAndWoodFirstAndDrawsThePlaneAndTwoCats)
{
    const SceneDescription scene = BuiltInScene();
    // The flag tells this scene from one read from a file, where it is false.
    EXPECT_TRUE(scene.builtIn);
    // The order fixes the indices used below: 0 is the cube, 1 the plane and 2 the cat.
    EXPECT_EQ(scene.meshFiles,
              (std::vector<std::string>{"data/cube.mesh", "data/plane.mesh", "data/cat.mesh"}));
    EXPECT_EQ(
        scene.materialFiles,
        (std::vector<std::string>{"data/wood.mat.lua", "data/stone.mat.lua", "data/cat.mat.lua"}));
    // The indices follow the two lists above: {1, 1, 0} is the plane with stone at the origin, and
    // the two {2, 2} rows are cats at x = 3 and x = -3. No row uses index 0, so the cube and the
    // wood are loaded but not drawn by this list.
    const struct {
        size_t mesh, material;
        float x;
    } drawn[] = {{1, 1, 0.0f}, {2, 2, 3.0f}, {2, 2, -3.0f}};
    // Stops before the loop indexes three objects that might not be there.
    ASSERT_EQ(scene.objects.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(scene.objects[i].mesh, drawn[i].mesh) << i;
        EXPECT_EQ(scene.objects[i].material, drawn[i].material) << i;
        ExpectVector(scene.objects[i].placement.position, {drawn[i].x, 0, 0}, "position");
        ExpectVector(scene.objects[i].placement.rotationDegrees, {0, 0, 0}, "rotation");
        ExpectVector(scene.objects[i].placement.scale, {1, 1, 1}, "scale");
    }
    ExpectVector(scene.eye, {0, 0, -10}, "eye");
    ExpectVector(scene.lookAt, {0, 0, 0}, "look at");
}

}  // namespace
