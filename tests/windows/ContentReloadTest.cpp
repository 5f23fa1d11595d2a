// Live reload in process, on a real device: the shipped scene with
// reload = true, files changed under it while frames run as the frame loop
// runs them (the real clock, the real watch), each frame read back before it
// is presented. Good edits show their new picture; broken ones keep the old
// picture, show their message once and are then mended by a good save.
#include "files/FileStat.h"
#include "graphics/ContentReload.h"
#include "graphics/ContentWatch.h"
#include "graphics/GraphicsContext.h"
#include "graphics/Material.h"
#include "graphics/Mesh.h"
#include "graphics/SceneContent.h"
#include "graphics/ShaderRegisters.h"
#include "scene/SceneState.h"
#include "settings/LuaSandbox.h"
#include "settings/SettingsStore.h"
#include "shell/GraphicsStartUp.h"
#include "testsupport/FrameStep.h"
#include "testsupport/ImportSwap.h"
#include "testsupport/ReportRecorder.h"
#include "testsupport/SceneTestSupport.h"
#include "testsupport/TestWindow.h"
#include "testsupport/WorkingFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

extern "C" {
#include <lua.h>
}

namespace {

namespace fs = std::filesystem;

// Long enough for a loaded machine; an idle one shows a change within a
// tenth of this (the benchmark measures the delay).
constexpr ULONGLONG kChangeShownMs = 5000;
// After a refused version: long enough for the watch to have tried it again,
// had it not been refused for good.
constexpr ULONGLONG kSettleMs = 400;

// Every pixel of a mesh drawn with it is opaque green.
std::string FlatGreenProgram()
{
    return ReadRepositoryFile("tests/fixtures/reload/FlatGreenFragmentShader.shd");
}

// FlatGreenProgram with another colour in its one constant: a new pixel
// program for each colour.
std::string FlatProgram(float red, float green, float blue)
{
    std::string program = FlatGreenProgram();
    // The def instruction's token, its register, then the four floats.
    const size_t def = program.find(std::string("\x51\x00\x00\x05", 4));
    const float color[4] = {red, green, blue, 1.0f};
    if (def != std::string::npos && def + 8 + sizeof color <= program.size())
        std::memcpy(&program[def + 8], color, sizeof color);
    return program;
}

std::string StoneMaterial(const std::string& extra, const std::string& texture = "data/stone.dds")
{
    return "return {\n"
           "  vs_path = 'data/MeshVertexShader.shd',\n"
           "  ps_path = 'data/MeshFragmentShader.shd',\n"
           "  texture = '" +
           texture +
           "',\n"
           "  sampler = 'g_diffuse_sampler',\n" +
           extra + "}\n";
}

// The cat's material is loaded last, so its colour is the one on screen.
const std::string kRedCat = StoneMaterial("  color = {255, 0, 0},\n", "data/fur.dds");

std::string Replaced(std::string text, const std::string& from, const std::string& to)
{
    const size_t at = text.find(from);
    if (at != std::string::npos)
        text.replace(at, from.size(), to);
    return text;
}

void WriteFile(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// The mean of one channel over the ground in front of the camera.
double GroundMean(const BackBuffer& frame, int (*channel)(D3DCOLOR))
{
    double sum = 0;
    int count = 0;
    for (uint32_t y = frame.height * 7 / 8; y < frame.height; ++y)
        for (uint32_t x = frame.width * 2 / 5; x < frame.width * 3 / 5; ++x, ++count)
            sum += channel(frame.At(x, y));
    return sum / count;
}

size_t DifferingPixels(const BackBuffer& a, const BackBuffer& b)
{
    size_t differing = 0;
    for (size_t i = 0; i < a.pixels.size() && i < b.pixels.size(); ++i)
        differing += a.pixels[i] != b.pixels[i];
    return differing;
}

class ContentReloadTest : public testing::Test {
protected:
    void SetUp() override
    {
        g_settingsStore = SettingsStore{};
        folder_.CopyShippedData();
        folder_.Write("settings.ini", "width = 640\nheight = 480\nreload = true\n");
        // As a new process has it: the eye of an earlier test or sequence
        // stays otherwise, as g_sceneState lives for the whole run.
        g_sceneState = SceneState{};
        ASSERT_TRUE(StartUpGraphics(window_.Handle()));
        ASSERT_TRUE(IsWatchingContent());
        capture_ = std::make_unique<PresentCapture>();
        before_ = Frame();
        ASSERT_FALSE(before_.pixels.empty());
    }
    void TearDown() override
    {
        capture_.reset();
        ShutDownGraphics();
        g_settingsStore = SettingsStore{};
    }

    // One idle pass as the frame loop runs it, read back.
    BackBuffer Frame()
    {
        StepFrames();
        return capture_->LastFrame();
    }
    // Frames until `done` holds for the last one or the time is up.
    BackBuffer FramesUntil(const std::function<bool(const BackBuffer&)>& done, ULONGLONG ms)
    {
        const ULONGLONG end = GetTickCount64() + ms;
        BackBuffer frame = Frame();
        while (!done(frame) && GetTickCount64() < end) {
            Sleep(1);
            frame = Frame();
        }
        return frame;
    }
    BackBuffer FramesFor(ULONGLONG ms)
    {
        return FramesUntil([](const BackBuffer&) { return false; }, ms);
    }
    BackBuffer FirstChangedFrame()
    {
        return FramesUntil([this](const BackBuffer& f) { return DifferingPixels(f, before_) > 0; },
                           kChangeShownMs);
    }

    // What a frame shows and the shader registers that it leaves.
    struct ReadBack {
        BackBuffer frame;
        std::unique_ptr<ShaderRegisters> registers = std::make_unique<ShaderRegisters>();
    };
    ReadBack TakeReadBack()
    {
        ReadBack readBack;
        readBack.frame = Frame();
        SaveShaderRegisters(g_graphics.device, *readBack.registers);
        return readBack;
    }
    // The program started again on the files as they are now, in the same
    // window, and its first frame.
    ReadBack FreshStartReadBack()
    {
        capture_.reset();
        ShutDownGraphics();
        g_sceneState = SceneState{};
        EXPECT_TRUE(StartUpGraphics(window_.Handle()));
        capture_ = std::make_unique<PresentCapture>();
        return TakeReadBack();
    }
    // Each sequence or row from the shipped scene again.
    void StartFromTheShippedScene()
    {
        TearDown();
        fs::remove_all(InFolder("data"));
        SetUp();
        boxes_.Clear();
    }

public:
    std::string InFolder(const std::string& path) const
    {
        return (fs::path(folder_.Path()) / path).string();
    }
    void Write(const std::string& path, const std::string& bytes) { folder_.Write(path, bytes); }
    std::string Read(const std::string& path) { return ReadFileBytes(InFolder(path)); }
    void Remove(const std::string& path) { fs::remove(InFolder(path)); }
    void Append(const std::string& path, const std::string& bytes)
    {
        std::ofstream out(InFolder(path), std::ios::binary | std::ios::app);
        out << bytes;
    }

protected:
    WorkingFolder folder_;
    ReportRecorder boxes_;
    TestWindow window_{640, 480};
    std::unique_ptr<PresentCapture> capture_;
    BackBuffer before_;
};

TEST_F(ContentReloadTest, AChangedMaterialColourIsShown)
{
    folder_.Write("data/cat.mat.lua", kRedCat);
    const BackBuffer after = FirstChangedFrame();
    // The colour register is shared, and the cat's material, loaded last at
    // start-up, colours every mesh: the ground loses its green and blue.
    EXPECT_LT(GroundMean(after, Green), GroundMean(before_, Green) / 10);
    EXPECT_LT(GroundMean(after, Blue), GroundMean(before_, Blue) / 10);
    EXPECT_GT(GroundMean(after, Red), 10);
    EXPECT_TRUE(boxes_.Boxes().empty());
}

TEST_F(ContentReloadTest, AReplacedTextureIsShown)
{
    const Material* stone = SceneMaterial("data/stone.mat.lua");
    // The wood is brown where the stone is grey.
    WriteFile(InFolder("data/stone.dds"), ReadFileBytes(InFolder("data/wood.dds")));
    const BackBuffer after = FirstChangedFrame();
    const auto warmth = [](const BackBuffer& f) {
        return GroundMean(f, Red) - GroundMean(f, Blue);
    };
    EXPECT_GT(warmth(after), warmth(before_) + 10);
    EXPECT_NE(SceneMaterial("data/stone.mat.lua"), stone)
        << "a new material took the old one's place";
    EXPECT_TRUE(boxes_.Boxes().empty());
}

TEST_F(ContentReloadTest, AReplacedMeshIsShownAndItsFileImageKept)
{
    const std::string cube = ReadFileBytes(InFolder("data/cube.mesh"));
    WriteFile(InFolder("data/cat.mesh"), cube);
    const BackBuffer after = FirstChangedFrame();
    EXPECT_GT(DifferingPixels(after, before_), after.pixels.size() / 100);
    int32_t cubeVertices;
    std::memcpy(&cubeVertices, cube.data(), sizeof cubeVertices);
    EXPECT_EQ(*SceneMesh("data/cat.mesh")->vertexCount, cubeVertices);
    EXPECT_TRUE(boxes_.Boxes().empty());
}

TEST_F(ContentReloadTest, AReplacedPixelShaderIsShownByEveryMaterialThatNamesIt)
{
    folder_.Write("data/MeshFragmentShader.shd", FlatGreenProgram());
    const BackBuffer after = FirstChangedFrame();
    // The three materials name it: the ground and both cats turn green.
    const D3DCOLOR green = D3DCOLOR_XRGB(0, 255, 0);
    EXPECT_EQ(after.At(320, 460) & 0xFFFFFF, green & 0xFFFFFF);
    size_t greenPixels = 0;
    for (D3DCOLOR pixel : after.pixels)
        greenPixels += (pixel & 0xFFFFFF) == (green & 0xFFFFFF);
    EXPECT_GT(greenPixels, after.pixels.size() / 5);
    EXPECT_TRUE(boxes_.Boxes().empty());
}

TEST_F(ContentReloadTest, AMaterialThatNamesANewTextureIsShownAndTheNewFileWatched)
{
    WriteFile(InFolder("data/other.dds"), ReadFileBytes(InFolder("data/stone.dds")));
    folder_.Write("data/stone.mat.lua", StoneMaterial("", "data/other.dds"));
    const BackBuffer same = FramesUntil(
        [](const BackBuffer&) {
            return SceneMaterial("data/stone.mat.lua")->file.texturePath.text == "data/other.dds";
        },
        kChangeShownMs);
    EXPECT_EQ(SceneMaterial("data/stone.mat.lua")->file.texturePath.text, "data/other.dds");
    before_ = same;
    // Now a change of the new name shows.
    WriteFile(InFolder("data/other.dds"), ReadFileBytes(InFolder("data/wood.dds")));
    EXPECT_GT(DifferingPixels(FirstChangedFrame(), same), 0u);
    EXPECT_TRUE(boxes_.Boxes().empty());
}

std::string SceneOfCats(const std::string& positions)
{
    std::string objects;
    for (size_t start = 0; start < positions.size();) {
        const size_t end = std::min(positions.find(';', start), positions.size());
        objects += "  { mesh = 'data/cat.mesh', material = 'data/cat.mat.lua', position = { " +
                   positions.substr(start, end - start) + " } },\n";
        start = end + 1;
    }
    return "return { objects = {\n" + objects + "} }\n";
}

// The x at which each object of the scene in use stands, in drawing order.
std::vector<float> DrawnXs()
{
    std::vector<float> xs;
    for (const SceneDrawItem& item : g_sceneContent.scene.drawItems)
        xs.push_back(item.modelToWorld._41);
    return xs;
}

TEST_F(ContentReloadTest, ASceneFileIsLoadedChangedBrokenMendedAndDeleted)
{
    const Mesh* cat = SceneMesh("data/cat.mesh");
    const Material* catMaterial = SceneMaterial("data/cat.mat.lua");
    const auto until = [this](const std::function<bool()>& done) {
        FramesUntil([&done](const BackBuffer&) { return done(); }, kChangeShownMs);
        return done();
    };
    const auto drawn = [](std::vector<float> xs) {
        return [xs] {
            return DrawnXs() == xs;
        };
    };

    // What the new scene leaves out must be released once it is in place.
    const Mesh* plane = SceneMesh("data/plane.mesh");
    IUnknown* leftOut[] = {plane->vertexBuffer, plane->indexBuffer,
                           SceneMaterial("data/stone.mat.lua")->pixelShader};
    for (IUnknown* object : leftOut)
        object->AddRef();

    // Created: one cat at the origin and no ground, from what was loaded.
    Write("data/scene.lua", SceneOfCats("0, 0, 0"));
    ASSERT_TRUE(until(drawn({0.0f})));
    EXPECT_FALSE(g_sceneContent.scene.description.builtIn);
    EXPECT_EQ(SceneMesh("data/cat.mesh"), cat) << "what both scenes name is kept";
    EXPECT_EQ(SceneMaterial("data/cat.mat.lua"), catMaterial);
    EXPECT_EQ(SceneMesh("data/plane.mesh"), nullptr) << "what the new one leaves out is gone";
    for (IUnknown* object : leftOut)
        EXPECT_EQ(object->Release(), 0u) << "and released";
    const BackBuffer one = Frame();
    EXPECT_TRUE((one.At(320, 240) & 0xFFFFFF) != 0);
    EXPECT_EQ(one.At(320, 460) & 0xFFFFFF, 0u) << "no ground";

    // An object added, one moved, one removed.
    Write("data/scene.lua", SceneOfCats("0, 0, 0; 2, 0, 0"));
    EXPECT_TRUE(until(drawn({0.0f, 2.0f})));
    Write("data/scene.lua", SceneOfCats("-2.5, 0, 0; 2, 0, 0"));
    EXPECT_TRUE(until(drawn({-2.5f, 2.0f})));
    Write("data/scene.lua", SceneOfCats("2, 0, 0"));
    EXPECT_TRUE(until(drawn({2.0f})));
    EXPECT_EQ(SceneMesh("data/cat.mesh"), cat);

    // Broken: the scene stays, with one message; mended: shown, without one.
    Write("data/scene.lua", SceneOfCats("2, 0, 0").substr(0, 40));
    EXPECT_TRUE(until([this] { return !boxes_.Boxes().empty(); }));
    FramesFor(kSettleMs);
    ASSERT_EQ(boxes_.Boxes().size(), 1u);
    EXPECT_EQ(boxes_.Boxes()[0].caption, "No Scene");
    EXPECT_EQ(DrawnXs(), std::vector<float>{2.0f});
    Write("data/scene.lua", SceneOfCats("1, 0, 0; -1, 0, 0"));
    EXPECT_TRUE(until(drawn({1.0f, -1.0f})));

    // Deleted: the built-in scene, ground and all, comes back.
    Remove("data/scene.lua");
    EXPECT_TRUE(until(drawn({0.0f, 3.0f, -3.0f})));
    EXPECT_TRUE(g_sceneContent.scene.description.builtIn);
    EXPECT_NE(Frame().At(320, 460) & 0xFFFFFF, 0u) << "the ground is back";
    EXPECT_EQ(boxes_.Boxes().size(), 1u);
}

// As for a material: whatever a refused scene version's box told the user to
// provide or mend, doing so is enough, without another save of the scene.
TEST_F(ContentReloadTest, ASceneFileNamingAMissingFileLoadsOnceTheFileAppears)
{
    const auto cube = [](ContentReloadTest& t) {
        t.Write("data/new.mesh", t.Read("data/cube.mesh"));
    };
    const struct {
        const char* name;
        const char* mesh;  // of the new scene's one object
        const char* material;
        std::function<void(ContentReloadTest&)> before;  // may be empty
        const char* caption;
        std::function<void(ContentReloadTest&)> provide;
    } rows[] = {
        {"a missing mesh", "data/new.mesh", "data/cat.mat.lua", nullptr, "No Mesh File", cube},
        {"a mesh that cannot be loaded", "data/new.mesh", "data/cat.mat.lua",
         [](ContentReloadTest& t) {
             std::string mesh = t.Read("data/cube.mesh");
             mesh[3] = '\x80';  // a negative vertex count
             t.Write("data/new.mesh", mesh);
         },
         "No Mesh File", cube},
        {"a missing material", "data/cat.mesh", "data/new.mat.lua", nullptr, "No Material",
         [](ContentReloadTest& t) {
             t.Write("data/new.mat.lua", kRedCat);
         }},
        {"a material naming a missing program", "data/cat.mesh", "data/new.mat.lua",
         [](ContentReloadTest& t) {
             t.Write("data/new.mat.lua",
                     Replaced(StoneMaterial(""), "data/MeshFragmentShader.shd", "data/New.shd"));
         },
         "No Fragment Shader",
         [](ContentReloadTest& t) {
             t.Write("data/New.shd", FlatGreenProgram());
         }},
    };
    const std::vector<float> builtIn = {0.0f, 3.0f, -3.0f};
    const std::vector<float> saved = {2.0f};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        StartFromTheShippedScene();
        if (row.before)
            row.before(*this);
        Write("data/scene.lua", std::string("return { objects = { { mesh = '") + row.mesh +
                                    "', material = '" + row.material +
                                    "', position = {2, 0, 0} } } }\n");
        FramesUntil([this](const BackBuffer&) { return !boxes_.Boxes().empty(); }, kChangeShownMs);
        const BackBuffer kept = FramesFor(kSettleMs);
        ASSERT_EQ(boxes_.Boxes().size(), 1u);
        EXPECT_EQ(boxes_.Boxes()[0].caption, row.caption) << boxes_.Boxes()[0].text;
        EXPECT_EQ(DrawnXs(), builtIn) << "the old scene stays";
        EXPECT_EQ(DifferingPixels(kept, before_), 0u);

        row.provide(*this);
        FramesUntil([&saved](const BackBuffer&) { return DrawnXs() == saved; }, kChangeShownMs);
        EXPECT_EQ(DrawnXs(), saved) << "the scene was not loaded when the file appeared";
        FramesFor(kSettleMs);
        EXPECT_EQ(boxes_.Boxes().size(), 1u);
        const ReadBack reloaded = TakeReadBack();
        EXPECT_EQ(DifferingPixels(reloaded.frame, FreshStartReadBack().frame), 0u);
    }
}

// Refused at start-up, as during the run: providing the file is enough.
TEST_F(ContentReloadTest, ASceneFileRefusedAtStartUpLoadsOnceTheFileAppears)
{
    const struct {
        const char* name;
        const char* mesh;
        const char* material;
        const char* caption;
        std::function<void(ContentReloadTest&)> provide;
    } rows[] = {
        {"a missing mesh", "data/new.mesh", "data/cat.mat.lua", "No Mesh File",
         [](ContentReloadTest& t) {
             t.Write("data/new.mesh", t.Read("data/cube.mesh"));
         }},
        {"a missing material", "data/cat.mesh", "data/new.mat.lua", "No Material",
         [](ContentReloadTest& t) {
             t.Write("data/new.mat.lua", kRedCat);
         }},
    };
    const std::vector<float> builtIn = {0.0f, 3.0f, -3.0f};
    const std::vector<float> saved = {2.0f};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        StartFromTheShippedScene();
        Write("data/scene.lua", std::string("return { objects = { { mesh = '") + row.mesh +
                                    "', material = '" + row.material +
                                    "', position = {2, 0, 0} } } }\n");
        FreshStartReadBack();
        ASSERT_EQ(boxes_.Boxes().size(), 1u);
        EXPECT_EQ(boxes_.Boxes()[0].caption, row.caption) << boxes_.Boxes()[0].text;
        EXPECT_EQ(DrawnXs(), builtIn) << "the built-in scene";

        row.provide(*this);
        FramesUntil([&saved](const BackBuffer&) { return DrawnXs() == saved; }, kChangeShownMs);
        EXPECT_EQ(DrawnXs(), saved) << "the scene was not loaded when the file appeared";
        EXPECT_EQ(boxes_.Boxes().size(), 1u);
    }
}

// The material Lua state is shared for the whole run: whatever a file returns
// before its table must not stay behind from one save to the next.
TEST_F(ContentReloadTest, FiftySavesOfAMaterialThatReturnsALargeStringFirstAllLoad)
{
    // 2 MB, built with the language alone (no string library).
    const std::string large =
        "local s = 'xxxxxxxxxxxxxxxx'\n"
        "for i = 1, 17 do s = s .. s end\n";
    lua_State* state = nullptr;
    int stackAfterFirst = 0;
    size_t memoryAfterFirst = 0;
    for (int save = 1; save <= 50; ++save) {
        SCOPED_TRACE("save " + std::to_string(save));
        const std::string material =
            large + "return s, " +
            StoneMaterial("  color = {255, " + std::to_string(save) + ", 0},\n").substr(7);
        Write("data/stone.mat.lua", material);
        ASSERT_TRUE(ReloadContentFile("data/stone.mat.lua"));
        EXPECT_EQ(SceneMaterial("data/stone.mat.lua")->file.color[1], save);
        state = MaterialLuaState();
        ASSERT_NE(state, nullptr);
        if (save == 1) {
            stackAfterFirst = lua_gettop(state);
            memoryAfterFirst = ScriptMemoryInUse(state);
        }
    }
    EXPECT_EQ(lua_gettop(state), stackAfterFirst);
    // The same file, so the same memory, give or take Lua's own bookkeeping.
    EXPECT_LT(ScriptMemoryInUse(state), memoryAfterFirst + (64u << 10));
    EXPECT_TRUE(boxes_.Boxes().empty());
}

// A broken save keeps the old picture and shows the message of its kind of
// file once; the good save after it is shown without a message.
struct BrokenEdit {
    const char* name;
    std::function<void(ContentReloadTest&)> breakIt;
    const char* caption;
    std::function<void(ContentReloadTest&)> mendIt;
};

std::string Half(const std::string& bytes)
{
    return bytes.substr(0, bytes.size() / 2);
}

TEST_F(ContentReloadTest, KeepsTheOldPictureShowsOneMessageAndTakesTheMendedSave)
{
    const BrokenEdit edits[] = {
        {"a material with a syntax error",
         [](ContentReloadTest& t) { t.Write("data/cat.mat.lua", "return { vs_path = = 1 }\n"); },
         "No Material",
         [](ContentReloadTest& t) {
             t.Write("data/cat.mat.lua", kRedCat);
         }},
        {"a truncated shader that three materials name",
         [](ContentReloadTest& t) {
             t.Write("data/MeshFragmentShader.shd", Half(t.Read("data/MeshFragmentShader.shd")));
         },
         "No Fragment Shader",
         [](ContentReloadTest& t) {
             t.Write("data/MeshFragmentShader.shd", FlatGreenProgram());
         }},
        {"a texture cut in half",
         [](ContentReloadTest& t) { t.Write("data/stone.dds", Half(t.Read("data/stone.dds"))); },
         "No Texture",
         [](ContentReloadTest& t) {
             t.Write("data/stone.dds", t.Read("data/wood.dds"));
         }},
        {"a mesh with a bad header",
         [](ContentReloadTest& t) {
             std::string mesh = t.Read("data/cat.mesh");
             mesh[3] = '\x80';  // a negative vertex count
             t.Write("data/cat.mesh", mesh);
         },
         "No Mesh File",
         [](ContentReloadTest& t) {
             t.Write("data/cat.mesh", t.Read("data/cube.mesh"));
         }},
        {"a file written in two steps a second apart",
         [](ContentReloadTest& t) { t.Write("data/cat.mat.lua", Half(kRedCat)); }, "No Material",
         [](ContentReloadTest& t) {
             Sleep(1000);
             t.Append("data/cat.mat.lua", kRedCat.substr(kRedCat.size() / 2));
         }},
        {"a scene file with a syntax error",
         [](ContentReloadTest& t) { t.Write("data/scene.lua", "return { objects = \n"); },
         "No Scene",
         [](ContentReloadTest& t) {
             t.Write("data/scene.lua",
                     "return { objects = { { mesh = 'data/cat.mesh', "
                     "material = 'data/cat.mat.lua' } } }\n");
         }},
        {"a deleted file", [](ContentReloadTest& t) { t.Remove("data/cat.mat.lua"); },
         "No Material",
         [](ContentReloadTest& t) {
             t.Write("data/cat.mat.lua", kRedCat);
         }},
    };
    for (const BrokenEdit& edit : edits) {
        SCOPED_TRACE(edit.name);
        StartFromTheShippedScene();

        edit.breakIt(*this);
        FramesUntil([this](const BackBuffer&) { return !boxes_.Boxes().empty(); }, kChangeShownMs);
        const BackBuffer kept = FramesFor(kSettleMs);
        ASSERT_EQ(boxes_.Boxes().size(), 1u) << "one message for the broken version";
        EXPECT_EQ(boxes_.Boxes()[0].caption, edit.caption) << boxes_.Boxes()[0].text;
        EXPECT_EQ(boxes_.Boxes()[0].owner, window_.Handle());
        EXPECT_EQ(DifferingPixels(kept, before_), 0u) << "the old picture stays";

        edit.mendIt(*this);
        const BackBuffer mended = FirstChangedFrame();
        EXPECT_GT(DifferingPixels(mended, before_), 0u) << "the mended save is shown";
        FramesFor(kSettleMs);
        EXPECT_EQ(boxes_.Boxes().size(), 1u) << "the mended save showed a message";
    }
}

// The first of `count` registers of `rowBytes` each where two copies differ,
// named by `kind` and its number; empty when they agree.
std::string FirstDifference(const char* kind, const void* a, const void* b, size_t rowBytes,
                            UINT count)
{
    const auto* x = static_cast<const unsigned char*>(a);
    const auto* y = static_cast<const unsigned char*>(b);
    for (UINT i = 0; i < count; ++i)
        if (std::memcmp(x + i * rowBytes, y + i * rowBytes, rowBytes) != 0)
            return std::string(kind) + std::to_string(i);
    return std::string();
}

// The first register, of the kinds that ShaderRegisters holds, where two
// read-backs differ; empty when they agree.
std::string FirstDifferingRegister(const ShaderRegisters& a, const ShaderRegisters& b)
{
    const UINT pixelFloats = std::min(a.pixelFloatCount, kMaxPixelFloatConstants);
    const UINT vertexFloats = std::min(a.vertexFloatCount, kMaxVertexFloatConstants);
    for (const std::string& first : {
             FirstDifference("pixel float c", a.pixelFloats, b.pixelFloats, sizeof a.pixelFloats[0],
                             pixelFloats),
             FirstDifference("pixel int i", a.pixelInts, b.pixelInts, sizeof a.pixelInts[0],
                             kShaderIntConstants),
             FirstDifference("pixel bool b", a.pixelBools, b.pixelBools, sizeof a.pixelBools[0],
                             kShaderBoolConstants),
             FirstDifference("vertex float c", a.vertexFloats, b.vertexFloats,
                             sizeof a.vertexFloats[0], vertexFloats),
             FirstDifference("vertex int i", a.vertexInts, b.vertexInts, sizeof a.vertexInts[0],
                             kShaderIntConstants),
             FirstDifference("vertex bool b", a.vertexBools, b.vertexBools, sizeof a.vertexBools[0],
                             kShaderBoolConstants),
         })
        if (!first.empty())
            return first;
    return std::string();
}

// The property below: sequences of edits, each a file written (in place, or
// beside it and renamed over it) or deleted, and then reloaded.
struct Edit {
    std::string path;
    bool present = true;  // false: the file is deleted
    std::string bytes;
    bool byRename = false;
    std::string what;  // for the printed sequence
};

using Sequence = std::vector<Edit>;

std::string Describe(const Sequence& sequence)
{
    std::string text;
    for (size_t i = 0; i < sequence.size(); ++i) {
        const Edit& edit = sequence[i];
        text += "\n  " + std::to_string(i + 1) + ". " + edit.path + ": " + edit.what +
                (edit.present && edit.byRename ? " (renamed over it)" : "");
    }
    return text;
}

// The files that the drawn sequences edit, and what each may become. A file
// that is broken, deleted or not yet provided is mended or provided at the
// end of every sequence (the scene file may be left deleted), so that a
// fresh start on the files shows what the reloads must show.
enum class FileKind { Program, Texture, Mesh, Material, Scene };

struct ContentFile {
    const char* path;
    FileKind kind;
    bool optional;  // absent in the shipped data
};

constexpr ContentFile kContentFiles[] = {
    {"data/MeshFragmentShader.shd", FileKind::Program, false},
    {"data/MeshVertexShader.shd", FileKind::Program, false},
    {"data/SpriteFragmentShader.shd", FileKind::Program, false},
    {"data/SpriteVertexShader.shd", FileKind::Program, false},
    {"data/New.shd", FileKind::Program, true},
    {"data/stone.dds", FileKind::Texture, false},
    {"data/wood.dds", FileKind::Texture, false},
    {"data/fur.dds", FileKind::Texture, false},
    {"data/logo.dds", FileKind::Texture, false},
    {"data/numbers.dds", FileKind::Texture, false},
    {"data/new.dds", FileKind::Texture, true},
    {"data/cat.mesh", FileKind::Mesh, false},
    {"data/plane.mesh", FileKind::Mesh, false},
    {"data/cube.mesh", FileKind::Mesh, false},
    {"data/new.mesh", FileKind::Mesh, true},
    {"data/cat.mat.lua", FileKind::Material, false},
    {"data/stone.mat.lua", FileKind::Material, false},
    {"data/wood.mat.lua", FileKind::Material, false},
    {"data/red.mat.lua", FileKind::Material, true},
    {"data/new.mat.lua", FileKind::Material, true},
    {"data/scene.lua", FileKind::Scene, true},
};

// Draws with the generator's own numbers only, so that a seed gives the same
// sequence on every standard library.
class SequenceDrawer {
public:
    explicit SequenceDrawer(uint32_t seed) : random_(seed)
    {
        for (const ContentFile& file : kContentFiles)
            state_.push_back({file.optional ? std::string() : ReadRepositoryFile(file.path),
                              !file.optional, !file.optional});
    }

    // 6 to 16 edits of every kind, then the mending of what they left broken.
    Sequence Draw()
    {
        Sequence sequence;
        const size_t count = 6 + Pick(11);
        for (size_t i = 0; i < count; ++i)
            sequence.push_back(DrawEdit());
        for (size_t offset = Pick(std::size(kContentFiles)), i = 0; i < std::size(kContentFiles);
             ++i) {
            const size_t f = (offset + i) % std::size(kContentFiles);
            if (!Settled(f))
                sequence.push_back(Record(f, Valid(f)));
        }
        return sequence;
    }

private:
    struct FileState {
        std::string bytes;
        bool present;
        bool valid;
    };
    struct Version {
        bool present;
        std::string bytes;
        bool valid;
        std::string what;
    };

    size_t Pick(size_t count) { return random_() % count; }
    template <typename T, size_t n>
    const T& PickOf(const T (&items)[n])
    {
        return items[Pick(n)];
    }
    size_t FileIndex(const char* path) const
    {
        for (size_t i = 0; i < std::size(kContentFiles); ++i)
            if (std::strcmp(kContentFiles[i].path, path) == 0)
                return i;
        return 0;
    }
    // A file of `kind`, each alike.
    size_t PickFile(FileKind kind)
    {
        std::vector<size_t> files;
        for (size_t i = 0; i < std::size(kContentFiles); ++i)
            if (kContentFiles[i].kind == kind)
                files.push_back(i);
        return files[Pick(files.size())];
    }
    bool Settled(size_t f) const
    {
        return state_[f].valid && (state_[f].present || kContentFiles[f].kind == FileKind::Scene);
    }

    Edit Record(size_t f, const Version& version)
    {
        state_[f] = {version.bytes, version.present, version.valid};
        Edit edit;
        edit.path = kContentFiles[f].path;
        edit.present = version.present;
        edit.bytes = version.bytes;
        edit.byRename = version.present && Pick(2) == 0;
        edit.what = version.what;
        return edit;
    }

    Version Shipped(const char* path, const char* what) const
    {
        return {true, ReadRepositoryFile(path), true, what};
    }

    std::string DrawMaterial(std::string& what)
    {
        const char* programs[] = {"data/MeshFragmentShader.shd", "data/MeshFragmentShader.shd",
                                  "data/MeshFragmentShader.shd", "data/New.shd"};
        const char* textures[] = {"data/stone.dds", "data/wood.dds", "data/fur.dds",
                                  "data/new.dds"};
        const std::string program = PickOf(programs);
        const std::string texture = PickOf(textures);
        std::string color;
        if (Pick(3) != 0)
            color = "{" + std::to_string(Pick(256)) + ", " + std::to_string(Pick(256)) + ", " +
                    std::to_string(Pick(256)) + "}";
        what = "a material of " + program + " and " + texture +
               (color.empty() ? ", no colour" : ", colour " + color);
        return "return {\n"
               "  vs_path = \"data/MeshVertexShader.shd\",\n"
               "  ps_path = \"" +
               program + "\",\n  texture = \"" + texture +
               "\",\n  sampler = \"g_diffuse_sampler\",\n" +
               (color.empty() ? "" : "  color = " + color + ",\n") + "}\n";
    }

    // Mostly a file of `kind` that loads as it stands, so that most scenes
    // load; now and then any of `paths`, missing or broken ones included.
    std::string PickUsable(const std::vector<const char*>& paths)
    {
        std::vector<const char*> usable;
        for (const char* path : paths)
            if (state_[FileIndex(path)].present && state_[FileIndex(path)].valid)
                usable.push_back(path);
        const std::vector<const char*>& from = usable.empty() || Pick(5) == 0 ? paths : usable;
        return from[Pick(from.size())];
    }

    std::string DrawScene(std::string& what)
    {
        std::string text = "return {\n";
        const size_t camera = Pick(3);
        if (camera == 1) {
            text += "  camera = { eye = {0, 0, -10}, look_at = {0, 0, 0} },\n";
            what = "a scene with the default camera written out";
        } else if (camera == 2) {
            const std::string eye = std::to_string(static_cast<int>(Pick(9)) - 4) + ", " +
                                    std::to_string(static_cast<int>(Pick(5)) - 2) + ", -10";
            text += "  camera = { eye = {" + eye + "}, look_at = {0, 0, 0} },\n";
            what = "a scene seen from {" + eye + "}";
        } else {
            what = "a scene without a camera";
        }
        text += "  objects = {\n";
        const size_t objects = 1 + Pick(4);
        for (size_t i = 0; i < objects; ++i) {
            const std::string mesh =
                PickUsable({"data/cat.mesh", "data/cat.mesh", "data/plane.mesh", "data/cube.mesh",
                            "data/new.mesh"});
            const std::string material =
                PickUsable({"data/cat.mat.lua", "data/stone.mat.lua", "data/wood.mat.lua",
                            "data/cat.mat.lua", "data/stone.mat.lua", "data/wood.mat.lua",
                            "data/red.mat.lua", "data/new.mat.lua"});
            const std::string position = std::to_string(static_cast<int>(Pick(9)) - 4) + ", " +
                                         std::to_string(static_cast<int>(Pick(3)) - 1) + ", " +
                                         std::to_string(static_cast<int>(Pick(5)) - 2);
            text += "    { mesh = '" + mesh + "', material = '" + material + "', position = {" +
                    position + "} },\n";
            what += (i == 0 ? ": " : "; ") + mesh.substr(5) + " with " + material.substr(5) +
                    " at {" + position + "}";
        }
        return text + "  },\n}\n";
    }

    // A version that loads, unlike the one the file holds when it can.
    Version Valid(size_t f)
    {
        const ContentFile& file = kContentFiles[f];
        const std::string path = file.path;
        std::vector<Version> versions;
        switch (file.kind) {
        case FileKind::Program:
            if (path == "data/MeshVertexShader.shd") {
                versions.push_back(Shipped("data/MeshVertexShader.shd", "the shipped program"));
                versions.push_back(Shipped("tests/fixtures/reload/SwappedUvVertexShader.shd",
                                           "a program that swaps u and v"));
            } else if (path == "data/MeshFragmentShader.shd" || path == "data/New.shd") {
                versions.push_back(
                    Shipped("data/MeshFragmentShader.shd", "the shipped mesh pixel program"));
                const size_t red = Pick(256), green = Pick(256), blue = Pick(256);
                versions.push_back({true, FlatProgram(red / 255.0f, green / 255.0f, blue / 255.0f),
                                    true,
                                    "a flat program of colour {" + std::to_string(red) + ", " +
                                        std::to_string(green) + ", " + std::to_string(blue) + "}"});
            } else {
                versions.push_back(Shipped(file.path, "the shipped program"));
            }
            break;
        case FileKind::Texture: {
            const bool overlay = path == "data/logo.dds" || path == "data/numbers.dds";
            for (const char* texture :
                 overlay
                     ? std::vector<const char*>{"data/logo.dds", "data/numbers.dds"}
                     : std::vector<const char*>{"data/stone.dds", "data/wood.dds", "data/fur.dds"})
                versions.push_back(
                    Shipped(texture, (std::string("the bytes of ") + texture).c_str()));
            break;
        }
        case FileKind::Mesh:
            for (const char* mesh : {"data/cat.mesh", "data/plane.mesh", "data/cube.mesh"})
                versions.push_back(Shipped(mesh, (std::string("the bytes of ") + mesh).c_str()));
            break;
        case FileKind::Material: {
            std::string what;
            const std::string text = DrawMaterial(what);
            versions.push_back({true, text, true, what});
            break;
        }
        case FileKind::Scene: {
            std::string what;
            const std::string text = DrawScene(what);
            versions.push_back({true, text, true, what});
            break;
        }
        }
        std::vector<Version> others;
        for (const Version& version : versions)
            if (!state_[f].present || version.bytes != state_[f].bytes)
                others.push_back(version);
        const std::vector<Version>& from = others.empty() ? versions : others;
        return from[Pick(from.size())];
    }

    // A version that cannot be loaded: deleted, cut short or refused.
    Version Broken(size_t f)
    {
        const ContentFile& file = kContentFiles[f];
        if (Pick(3) == 0)
            return {false, std::string(), file.kind == FileKind::Scene, "deleted"};
        const std::string whole =
            state_[f].present && state_[f].valid
                ? state_[f].bytes
                : ReadRepositoryFile(file.optional ? "data/cat.mesh" : file.path);
        switch (file.kind) {
        case FileKind::Program:
        case FileKind::Texture:
            return {true, whole.substr(0, whole.size() / 2), false, "cut in half"};
        case FileKind::Mesh: {
            std::string mesh = ReadRepositoryFile("data/cube.mesh");
            mesh[3] = '\x80';
            return {true, mesh, false, "a negative vertex count"};
        }
        case FileKind::Material:
            return {true, "return { = }\n", false, "a syntax error"};
        case FileKind::Scene:
            return Pick(2) == 0
                       ? Version{true, "return { objects = \n", false, "cut short"}
                       : Version{true,
                                 "return { objects = { { mesh = 'data/cat.mesh', "
                                 "material = 'data/cat.mat.lua', colour = {1, 0, 0} } } }\n",
                                 false, "an object with an unknown key"};
        }
        return {};
    }

    // The shipped scene's materials more often than the others.
    size_t PickMaterial()
    {
        const char* materials[] = {"data/cat.mat.lua", "data/stone.mat.lua", "data/wood.mat.lua",
                                   "data/cat.mat.lua", "data/stone.mat.lua", "data/wood.mat.lua",
                                   "data/red.mat.lua", "data/new.mat.lua"};
        return FileIndex(PickOf(materials));
    }

    enum class EditKind {
        ChangeMaterial,  // its colour, texture or programs
        ReplaceProgram,  // a mesh program by another valid one
        ReplaceFile,     // a texture or a mesh by another valid one
        WriteScene,      // created or changed, with a camera or without
        DeleteScene,
        Break,        // broken or deleted
        Mend,         // a broken or deleted file mended or put back
        NameMissing,  // a material that names a file not provided yet
        SameBytes,
    };

    EditKind PickKind()
    {
        static constexpr struct {
            EditKind kind;
            size_t weight;
        } kWeights[] = {
            {EditKind::ChangeMaterial, 3}, {EditKind::ReplaceProgram, 4},
            {EditKind::ReplaceFile, 2},    {EditKind::WriteScene, 3},
            {EditKind::DeleteScene, 1},    {EditKind::Break, 3},
            {EditKind::Mend, 2},           {EditKind::NameMissing, 1},
            {EditKind::SameBytes, 1},
        };
        size_t total = 0;
        for (const auto& entry : kWeights)
            total += entry.weight;
        size_t pick = Pick(total);
        for (const auto& entry : kWeights) {
            if (pick < entry.weight)
                return entry.kind;
            pick -= entry.weight;
        }
        return EditKind::SameBytes;
    }

    Edit DrawEdit()
    {
        const size_t scene = FileIndex("data/scene.lua");
        switch (PickKind()) {
        case EditKind::ChangeMaterial: {
            const size_t f = PickMaterial();
            return Record(f, Valid(f));
        }
        case EditKind::ReplaceProgram: {
            const size_t f = FileIndex(Pick(2) == 0 ? "data/MeshFragmentShader.shd"
                                                    : "data/MeshVertexShader.shd");
            return Record(f, Valid(f));
        }
        case EditKind::ReplaceFile: {
            const size_t f = PickFile(Pick(2) == 0 ? FileKind::Texture : FileKind::Mesh);
            return Record(f, Valid(f));
        }
        case EditKind::WriteScene:
            return Record(scene, Valid(scene));
        case EditKind::DeleteScene:
            return Record(scene, {false, std::string(), true, "deleted"});
        case EditKind::Break: {
            const FileKind kinds[] = {FileKind::Material, FileKind::Material, FileKind::Material,
                                      FileKind::Program,  FileKind::Texture,  FileKind::Mesh};
            const FileKind kind = PickOf(kinds);
            const size_t f = kind == FileKind::Material ? PickMaterial()
                             : Pick(8) == 0             ? scene
                                                        : PickFile(kind);
            return Record(f, Broken(f));
        }
        case EditKind::Mend: {
            // A broken or deleted file mended; one not provided yet waits
            // for the end, as a name of it waits.
            std::vector<size_t> unsettled;
            for (size_t f = 0; f < std::size(kContentFiles); ++f)
                if (!Settled(f) && (state_[f].present || !kContentFiles[f].optional))
                    unsettled.push_back(f);
            if (unsettled.empty())
                break;
            const size_t f = unsettled[Pick(unsettled.size())];
            return Record(f, Valid(f));
        }
        case EditKind::NameMissing: {
            const size_t f = PickMaterial();
            Version version = Valid(f);
            const bool texture = Pick(2) == 0;
            const std::string missing = texture ? "data/new.dds" : "data/New.shd";
            if (!state_[FileIndex(missing.c_str())].present) {
                version.bytes =
                    texture ? Replaced(Replaced(Replaced(version.bytes, "data/stone.dds", missing),
                                                "data/wood.dds", missing),
                                       "data/fur.dds", missing)
                            : Replaced(version.bytes, "data/MeshFragmentShader.shd", missing);
                version.what += ", but naming the missing " + missing;
            }
            return Record(f, version);
        }
        case EditKind::SameBytes:
            break;
        }
        std::vector<size_t> present;
        for (size_t f = 0; f < std::size(kContentFiles); ++f)
            if (state_[f].present)
                present.push_back(f);
        const size_t f = present[Pick(present.size())];
        return Record(f, {true, state_[f].bytes, state_[f].valid, "the same bytes saved again"});
    }

    std::mt19937 random_;
    std::vector<FileState> state_;  // as kContentFiles
};

// Written out: sequences that once ended unlike a fresh start.
std::vector<std::pair<std::string, Sequence>> WrittenSequences()
{
    const auto same = [](const char* path) {
        return Edit{path, true, ReadRepositoryFile(path), false, "the same bytes saved again"};
    };
    const auto shipped = [](const char* path) {
        return Edit{path, true, ReadRepositoryFile(path), false, "the shipped version"};
    };
    const auto coloured = [](const char* path, const std::string& color) {
        const std::string end = "sampler = \"g_diffuse_sampler\",\n";
        return Edit{path, true,
                    Replaced(Replaced(ReadRepositoryFile(path), "  color = {255, 255, 255},\n", ""),
                             end, end + "  color = {" + color + "},\n"),
                    false, "colour {" + color + "}"};
    };
    const Edit orangeCat = coloured("data/cat.mat.lua", "255, 128, 0");
    // A scene file keeps the cat material that the built-in scene loaded,
    // beside a red one of its own: each object draws with its own colour.
    const Edit redMaterial{"data/red.mat.lua", true, kRedCat, false, "a red material"};
    const Edit twoCats{"data/scene.lua", true,
                       "return { objects = {\n"
                       "  { mesh = 'data/cat.mesh', material = 'data/cat.mat.lua',"
                       " position = {2, 0, 0} },\n"
                       "  { mesh = 'data/cat.mesh', material = 'data/red.mat.lua',"
                       " position = {-2, 0, 0} } } }\n",
                       false, "two cats, one red"};
    const Edit noScene{"data/scene.lua", false, std::string(), false, "deleted"};
    return {
        {"the cat's colour changed", {orangeCat}},
        {"the cat's colour changed, then the stone material saved unchanged",
         {orangeCat, same("data/stone.mat.lua")}},
        {"the stone's colour changed, the cat saved unchanged, the stone put back",
         {coloured("data/stone.mat.lua", "255, 0, 0"), same("data/cat.mat.lua"),
          shipped("data/stone.mat.lua")}},
        {"the cat's colour changed, then the undrawn wood's",
         {orangeCat, coloured("data/wood.mat.lua", "0, 255, 0")}},
        {"the cat's colour changed, then the sprite programs saved unchanged",
         {orangeCat, same("data/SpriteFragmentShader.shd"), same("data/SpriteVertexShader.shd")}},
        {"the cat's colour changed, the mesh pixel program replaced and put back",
         {orangeCat,
          {"data/MeshFragmentShader.shd", true, FlatGreenProgram(), false, "a flat green program"},
          shipped("data/MeshFragmentShader.shd")}},
        {"the cat's colour changed, the stone material broken and then mended",
         {orangeCat,
          {"data/stone.mat.lua", true, "return { = }", false, "a syntax error"},
          shipped("data/stone.mat.lua")}},
        {"the cat's colour changed, then the cat mesh and the logo saved unchanged",
         {orangeCat, same("data/cat.mesh"), same("data/logo.dds")}},
        {"a scene file with the cat material and a red one", {redMaterial, twoCats}},
        {"that scene file, then deleted", {redMaterial, twoCats, noScene}},
    };
}

// The drawn sequences come from these seeds; each test of the property below
// takes every kShards-th of them, so that ctest runs them side by side.
constexpr uint32_t kFirstSeed = 1;
constexpr uint32_t kSeedCount = 50;
constexpr int kShards = 5;

// MYGAME_RELOAD_SEED=N runs the drawn sequence of seed N alone.
bool ReplayedSeed(uint32_t* seed)
{
    const char* text = std::getenv("MYGAME_RELOAD_SEED");
    if (!text || !*text)
        return false;
    *seed = static_cast<uint32_t>(std::strtoul(text, nullptr, 10));
    return true;
}

class FreshStartProperty : public ContentReloadTest, public testing::WithParamInterface<int> {
protected:
    void Run(const std::string& name, const Sequence& sequence)
    {
        SCOPED_TRACE(name + ":" + Describe(sequence));
        StartFromTheShippedScene();
        for (const Edit& edit : sequence) {
            if (!edit.present) {
                Remove(edit.path);
            } else if (edit.byRename) {
                Write(edit.path + ".new", edit.bytes);
                fs::rename(InFolder(edit.path + ".new"), InFolder(edit.path));
            } else {
                Write(edit.path, edit.bytes);
            }
            ReloadContentFile(edit.path.c_str());
            Frame();
        }
        const ReadBack reloaded = TakeReadBack();
        const ReadBack fresh = FreshStartReadBack();
        ASSERT_FALSE(reloaded.frame.pixels.empty());
        EXPECT_EQ(DifferingPixels(reloaded.frame, fresh.frame), 0u);
        EXPECT_EQ(FirstDifferingRegister(*reloaded.registers, *fresh.registers), "");
    }
};

// After any sequence of reloads the device holds what a fresh start on the
// same files leaves: the frame pixel for pixel, and every shader register,
// those that programs write once as they load (the shared colour register,
// whose value the start-up order decides) among them. The sequences are a
// few written out and fifty drawn from fixed seeds; a failure prints its
// sequence, and MYGAME_RELOAD_SEED replays one seed.
TEST_P(FreshStartProperty, AfterEverySequenceOfReloadsTheDeviceIsAsAFreshStartLeavesIt)
{
    const int shard = GetParam();
    uint32_t replayed = 0;
    if (ReplayedSeed(&replayed)) {
        if (static_cast<int>(replayed % kShards) == shard)
            Run("seed " + std::to_string(replayed), SequenceDrawer(replayed).Draw());
        return;
    }
    const auto written = WrittenSequences();
    for (size_t i = shard; i < written.size(); i += kShards)
        Run(written[i].first, written[i].second);
    for (uint32_t seed = kFirstSeed; seed < kFirstSeed + kSeedCount; ++seed)
        if (static_cast<int>(seed % kShards) == shard)
            Run("seed " + std::to_string(seed) + " (MYGAME_RELOAD_SEED=" + std::to_string(seed) +
                    " replays it)",
                SequenceDrawer(seed).Draw());
}

INSTANTIATE_TEST_SUITE_P(Seeds, FreshStartProperty, testing::Range(0, kShards));

// Whatever a refused version's message told the user to provide, providing
// it is enough: the files that the version names are watched too.
TEST_F(ContentReloadTest, AMaterialNamingAMissingFileLoadsOnceTheFileAppears)
{
    const struct {
        const char* name;
        std::string material;
        const char* missing;
        std::function<std::string(ContentReloadTest&)> bytes;
        const char* caption;
        MaterialText MaterialFileFields::*field;
    } rows[] = {
        {"a texture", StoneMaterial("", "data/new.dds"), "data/new.dds",
         [](ContentReloadTest& t) { return t.Read("data/wood.dds"); }, "No Texture",
         &MaterialFileFields::texturePath},
        {"a pixel program",
         Replaced(StoneMaterial(""), "data/MeshFragmentShader.shd", "data/New.shd"), "data/New.shd",
         [](ContentReloadTest&) { return FlatGreenProgram(); }, "No Fragment Shader",
         &MaterialFileFields::pixelShaderPath},
        {"a vertex program",
         Replaced(StoneMaterial(""), "data/MeshVertexShader.shd", "data/NewVertex.shd"),
         "data/NewVertex.shd",
         [](ContentReloadTest& t) { return t.Read("data/MeshVertexShader.shd"); },
         "No Vertex Shader", &MaterialFileFields::vertexShaderPath},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        StartFromTheShippedScene();
        Write("data/stone.mat.lua", row.material);
        FramesUntil([this](const BackBuffer&) { return !boxes_.Boxes().empty(); }, kChangeShownMs);
        ASSERT_EQ(boxes_.Boxes().size(), 1u);
        EXPECT_EQ(boxes_.Boxes()[0].caption, row.caption) << boxes_.Boxes()[0].text;

        Write(row.missing, row.bytes(*this));
        const auto names = [&row] {
            return (SceneMaterial("data/stone.mat.lua")->file.*row.field).text == row.missing;
        };
        FramesUntil([&names](const BackBuffer&) { return names(); }, kChangeShownMs);
        EXPECT_TRUE(names()) << "the material was not loaded when the file appeared";
        FramesFor(kSettleMs);
        EXPECT_EQ(boxes_.Boxes().size(), 1u);
        const ReadBack reloaded = TakeReadBack();
        EXPECT_EQ(DifferingPixels(reloaded.frame, FreshStartReadBack().frame), 0u);
    }
}

// A material that is refused while a program that it names changes keeps
// neither the new program from the materials after it nor its box from
// showing only once: each material that names a changed file is rebuilt with
// it, and a box is about one version of the file at fault.
TEST_F(ContentReloadTest, ANewProgramReachesEveryMaterialWhileAnotherThatNamesItIsRefused)
{
    const auto remove = [](const char* path) {
        return [path](ContentReloadTest& t) {
            t.Remove(path);
        };
    };
    const auto breakSyntax = [](const char* path) {
        return [path](ContentReloadTest& t) {
            t.Write(path, "return { = }\n");
        };
    };
    const struct {
        const char* name;
        bool inSceneFile;  // the refused material is a scene file's
        const char* material;
        std::function<void(ContentReloadTest&)> breakIt;
        const char* program;
        const char* fixture;  // the new version of the program
    } rows[] = {
        {"the undrawn wood deleted, a new pixel program", false, "data/wood.mat.lua",
         remove("data/wood.mat.lua"), "data/MeshFragmentShader.shd",
         "tests/fixtures/reload/FlatGreenFragmentShader.shd"},
        {"the wood broken, a new vertex program", false, "data/wood.mat.lua",
         breakSyntax("data/wood.mat.lua"), "data/MeshVertexShader.shd",
         "tests/fixtures/reload/SwappedUvVertexShader.shd"},
        {"the stone broken, a new vertex program", false, "data/stone.mat.lua",
         breakSyntax("data/stone.mat.lua"), "data/MeshVertexShader.shd",
         "tests/fixtures/reload/SwappedUvVertexShader.shd"},
        {"a scene file's first material broken, a new pixel program", true, "data/red.mat.lua",
         breakSyntax("data/red.mat.lua"), "data/MeshFragmentShader.shd",
         "tests/fixtures/reload/FlatGreenFragmentShader.shd"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        StartFromTheShippedScene();
        const std::string shipped = Read(row.material);
        if (row.inSceneFile) {
            Write("data/red.mat.lua", kRedCat);
            Write("data/scene.lua",
                  "return { objects = {\n"
                  "  { mesh = 'data/cat.mesh', material = 'data/red.mat.lua', position = {-2, 0, "
                  "0} },\n"
                  "  { mesh = 'data/cat.mesh', material = 'data/cat.mat.lua', position = {2, 0, 0} "
                  "},\n"
                  "} }\n");
            FramesUntil([](const BackBuffer&) { return !g_sceneContent.scene.description.builtIn; },
                        kChangeShownMs);
            ASSERT_FALSE(g_sceneContent.scene.description.builtIn);
        }
        const std::string mended = row.inSceneFile ? kRedCat : shipped;
        row.breakIt(*this);
        FramesUntil([this](const BackBuffer&) { return !boxes_.Boxes().empty(); }, kChangeShownMs);
        before_ = FramesFor(kSettleMs);
        ASSERT_EQ(boxes_.Boxes().size(), 1u);

        Write(row.program, ReadRepositoryFile(row.fixture));
        EXPECT_GT(DifferingPixels(FirstChangedFrame(), before_), 0u)
            << "the materials after the refused one kept the old program";
        FramesFor(ContentWatch::kReportMs + kSettleMs);
        EXPECT_EQ(boxes_.Boxes().size(), 1u) << "the refused material's box came again";

        const Material* refused = SceneMaterial(row.material);
        Write(row.material, mended);
        FramesUntil([&](const BackBuffer&) { return SceneMaterial(row.material) != refused; },
                    kChangeShownMs);
        const ReadBack reloaded = TakeReadBack();
        const ReadBack fresh = FreshStartReadBack();
        EXPECT_EQ(DifferingPixels(reloaded.frame, fresh.frame), 0u);
        EXPECT_EQ(FirstDifferingRegister(*reloaded.registers, *fresh.registers), "");
    }
}

// What a refused material's box asks for still loads it after any scene
// change in between: its waiting list outlives the watch list of the scene.
TEST_F(ContentReloadTest, ARefusedMaterialStillLoadsOnceItsFileAppearsAfterASceneChange)
{
    const std::string groundAndCat =
        "return { objects = {\n"
        "  { mesh = 'data/plane.mesh', material = 'data/stone.mat.lua' },\n"
        "  { mesh = 'data/cat.mesh', material = 'data/cat.mat.lua', position = {3, 0, 0} },\n"
        "} }\n";
    const auto scene = [](const std::string& text) {
        return [text](ContentReloadTest& t) {
            t.Write("data/scene.lua", text);
        };
    };
    const struct {
        const char* name;
        std::function<void(ContentReloadTest&)> before;  // may be empty
        std::function<void(ContentReloadTest&)> change;
        std::vector<float> drawn;  // once the change is in use
    } rows[] = {
        {"the scene file created", nullptr, scene(groundAndCat), {0.0f, 3.0f}},
        {"the scene file saved",
         scene(groundAndCat),
         scene(Replaced(groundAndCat, "{3, 0, 0}", "{-3, 0, 0}")),
         {0.0f, -3.0f}},
        {"the scene file deleted",
         scene(groundAndCat),
         [](ContentReloadTest& t) { t.Remove("data/scene.lua"); },
         {0.0f, 3.0f, -3.0f}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        StartFromTheShippedScene();
        if (row.before) {
            row.before(*this);
            FramesUntil(
                [](const BackBuffer&) {
                    return DrawnXs() == std::vector<float>{0.0f, 3.0f};
                },
                kChangeShownMs);
            ASSERT_EQ(DrawnXs(), (std::vector<float>{0.0f, 3.0f}));
        }
        Write("data/stone.mat.lua", StoneMaterial("", "data/new.dds"));
        FramesUntil([this](const BackBuffer&) { return !boxes_.Boxes().empty(); }, kChangeShownMs);
        ASSERT_EQ(boxes_.Boxes().size(), 1u);
        EXPECT_EQ(boxes_.Boxes()[0].caption, "No Texture");

        row.change(*this);
        FramesUntil([&row](const BackBuffer&) { return DrawnXs() == row.drawn; }, kChangeShownMs);
        ASSERT_EQ(DrawnXs(), row.drawn);

        Write("data/new.dds", Read("data/wood.dds"));
        const auto loaded = [] {
            return SceneMaterial("data/stone.mat.lua")->file.texturePath.text == "data/new.dds";
        };
        FramesUntil([&loaded](const BackBuffer&) { return loaded(); }, kChangeShownMs);
        EXPECT_TRUE(loaded()) << "the material was not loaded when its texture appeared";
        const ReadBack reloaded = TakeReadBack();
        const ReadBack fresh = FreshStartReadBack();
        EXPECT_EQ(DifferingPixels(reloaded.frame, fresh.frame), 0u);
        EXPECT_EQ(FirstDifferingRegister(*reloaded.registers, *fresh.registers), "");
        EXPECT_EQ(boxes_.Boxes().size(), 1u);
    }
}

// The watch looks only at what the content in use, or a refused version of
// it, names: a file that nothing names any more is dropped.
TEST_F(ContentReloadTest, AFileThatNothingNamesAnyMoreIsNoLongerWatched)
{
    const auto reload = [](ContentReloadTest& t, const char* path, const std::string& bytes) {
        if (bytes.empty())
            t.Remove(path);
        else
            t.Write(path, bytes);
        ReloadContentFile(path);
    };
    const struct {
        const char* name;
        const char* file;
        std::function<void(ContentReloadTest&)> nameIt;
        std::function<void(ContentReloadTest&)> forget;
    } rows[] = {
        {"a mesh of a scene file, once the scene file is deleted", "data/extra.mesh",
         [&reload](ContentReloadTest& t) {
             t.Write("data/extra.mesh", t.Read("data/cube.mesh"));
             reload(t, "data/scene.lua",
                    "return { objects = { { mesh = 'data/extra.mesh', "
                    "material = 'data/cat.mat.lua' } } }\n");
         },
         [&reload](ContentReloadTest& t) {
             reload(t, "data/scene.lua", "");
         }},
        {"a texture that its material no longer names", "data/other.dds",
         [&reload](ContentReloadTest& t) {
             t.Write("data/other.dds", t.Read("data/wood.dds"));
             reload(t, "data/stone.mat.lua", StoneMaterial("", "data/other.dds"));
         },
         [&reload](ContentReloadTest& t) {
             reload(t, "data/stone.mat.lua", ReadRepositoryFile("data/stone.mat.lua"));
         }},
        {"the missing mesh of a refused scene file, once the scene file is deleted",
         "data/missing.mesh",
         [&reload](ContentReloadTest& t) {
             reload(t, "data/scene.lua",
                    "return { objects = { { mesh = 'data/missing.mesh', "
                    "material = 'data/cat.mat.lua' } } }\n");
         },
         [&reload](ContentReloadTest& t) {
             reload(t, "data/scene.lua", "");
         }},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        StartFromTheShippedScene();
        row.nameIt(*this);
        EXPECT_TRUE(IsContentFileWatched(row.file));
        row.forget(*this);
        EXPECT_FALSE(IsContentFileWatched(row.file));
        EXPECT_TRUE(IsContentFileWatched("data/scene.lua"));
    }
}

// A slow writer's pieces are each read once they hold for 100 ms, and
// refused, but none holds for the second that its message waits: no box, and
// the complete file shows at the end. (A frame of the test that took most of
// a second, on a machine loaded beyond reason, would show a box.)
TEST_F(ContentReloadTest, ATextureWrittenInPiecesWithPausesShowsNoBoxAndEndsComplete)
{
    const std::string whole = Read("data/wood.dds");
    constexpr size_t kPieces = 4;
    const size_t piece = whole.size() / kPieces + 1;
    size_t changedFrames = 0;
    const auto countChanged = [this, &changedFrames](const BackBuffer& frame) {
        changedFrames += DifferingPixels(frame, before_) > 0;
        return false;
    };
    Write("data/stone.dds", whole.substr(0, piece));
    for (size_t at = piece; at < whole.size(); at += piece) {
        FramesUntil(countChanged, 250);
        Append("data/stone.dds", whole.substr(at, piece));
    }
    EXPECT_EQ(changedFrames, 0u) << "a piece was shown";
    ASSERT_EQ(Read("data/stone.dds"), whole);
    EXPECT_GT(DifferingPixels(FirstChangedFrame(), before_), 0u);
    FramesFor(ContentWatch::kReportMs + kSettleMs);
    EXPECT_TRUE(boxes_.Boxes().empty()) << boxes_.Boxes()[0].text;
    const ReadBack reloaded = TakeReadBack();
    EXPECT_EQ(DifferingPixels(reloaded.frame, FreshStartReadBack().frame), 0u);
}

// The file calls of the program's own code while frames run, with reload on
// and off: the import slots of the file functions it calls, counted.
int g_fileCalls = 0;
void* g_realAttributesEx = nullptr;
void* g_realAttributes = nullptr;
void* g_realCreateFile = nullptr;
BOOL WINAPI CountedAttributesEx(LPCWSTR path, GET_FILEEX_INFO_LEVELS level, LPVOID data)
{
    ++g_fileCalls;
    using Function = BOOL(WINAPI*)(LPCWSTR, GET_FILEEX_INFO_LEVELS, LPVOID);
    return reinterpret_cast<Function>(g_realAttributesEx)(path, level, data);
}
DWORD WINAPI CountedAttributes(LPCSTR path)
{
    ++g_fileCalls;
    return reinterpret_cast<DWORD(WINAPI*)(LPCSTR)>(g_realAttributes)(path);
}
HANDLE WINAPI CountedCreateFile(LPCWSTR path, DWORD access, DWORD share,
                                LPSECURITY_ATTRIBUTES security, DWORD disposition, DWORD flags,
                                HANDLE model)
{
    ++g_fileCalls;
    using Function =
        HANDLE(WINAPI*)(LPCWSTR, DWORD, DWORD, LPSECURITY_ATTRIBUTES, DWORD, DWORD, HANDLE);
    return reinterpret_cast<Function>(g_realCreateFile)(path, access, share, security, disposition,
                                                        flags, model);
}

}  // namespace

TEST(ContentReloadOff, WithoutTheSettingNoFileIsLookedAtAndAChangeShowsNothing)
{
    for (const bool reload : {false, true}) {
        SCOPED_TRACE(reload ? "reload = true" : "no reload line");
        g_settingsStore = SettingsStore{};
        WorkingFolder folder;
        folder.CopyShippedData();
        folder.Write("settings.ini", std::string("width = 640\nheight = 480\n") +
                                         (reload ? "reload = true\n" : ""));
        ReportRecorder boxes;
        TestWindow window(640, 480);
        ASSERT_TRUE(StartUpGraphics(window.Handle()));
        EXPECT_EQ(IsWatchingContent(), reload);
        BackBuffer before, after;
        {
            PresentCapture capture;
            const auto frame = [&capture] {
                StepFrames();
                return capture.LastFrame();
            };
            before = frame();
            g_fileCalls = 0;
            ImportSwap attributesEx("kernel32.dll", "GetFileAttributesExW",
                                    reinterpret_cast<void*>(&CountedAttributesEx));
            ImportSwap attributes("kernel32.dll", "GetFileAttributesA",
                                  reinterpret_cast<void*>(&CountedAttributes));
            ImportSwap createFile("kernel32.dll", "CreateFileW",
                                  reinterpret_cast<void*>(&CountedCreateFile));
            ASSERT_TRUE(attributesEx.Swapped() && attributes.Swapped() && createFile.Swapped());
            g_realAttributesEx = attributesEx.Original();
            g_realAttributes = attributes.Original();
            g_realCreateFile = createFile.Original();
            folder.Write("data/cat.mat.lua", kRedCat);
            // Off: a second in which a watch would long have shown the edit.
            // On: until it shows.
            const ULONGLONG end = GetTickCount64() + (reload ? kChangeShownMs : 1000);
            do {
                after = frame();
                Sleep(1);
            } while (GetTickCount64() < end && !(reload && DifferingPixels(after, before) > 0));
        }
        ShutDownGraphics();
        if (reload) {
            // Without this the counter above might see nothing at all.
            EXPECT_GT(g_fileCalls, 0);
            EXPECT_GT(DifferingPixels(after, before), 0u);
        } else {
            EXPECT_EQ(g_fileCalls, 0);
            EXPECT_EQ(DifferingPixels(after, before), 0u);
        }
        EXPECT_TRUE(boxes.Boxes().empty());
    }
    g_settingsStore = SettingsStore{};
}

TEST(StatFile, SeesTheSizeTheTimeAndWhetherTheFileIsThere)
{
    WorkingFolder folder;
    EXPECT_FALSE(StatFile("data/none.mesh").exists);
    folder.Write("data/a.mesh", "12345");
    const FileFacts first = StatFile("data/a.mesh");
    EXPECT_TRUE(first.exists);
    EXPECT_EQ(first.size, 5u);
    EXPECT_NE(first.lastWriteTime, 0u);
    // Later, the same size: the time alone tells the new version.
    Sleep(20);
    folder.Write("data/a.mesh", "54321");
    const FileFacts second = StatFile("data/a.mesh");
    EXPECT_EQ(second.size, 5u);
    EXPECT_GT(second.lastWriteTime, first.lastWriteTime);
    fs::remove(fs::path(folder.Path()) / "data/a.mesh");
    EXPECT_FALSE(StatFile("data/a.mesh").exists);
}
