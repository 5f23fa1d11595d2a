// Live reload in process, on a real device: the shipped scene with
// reload = true, files changed under it while frames run as the frame loop
// runs them (the real clock, the real watch), each frame read back before it
// is presented. Good edits show their new picture; broken ones keep the old
// picture, show their message once and are then mended by a good save.
#include "graphics/ContentReload.h"
#include "graphics/GraphicsContext.h"
#include "graphics/Material.h"
#include "graphics/Mesh.h"
#include "graphics/ReadFileFacts.h"
#include "graphics/SceneContent.h"
#include "settings/SettingsStore.h"
#include "shell/GraphicsStartUp.h"
#include "tests/windows/support/FrameStep.h"
#include "tests/windows/support/ImportSwap.h"
#include "tests/windows/support/MessageBoxRecorder.h"
#include "tests/windows/support/SceneTestSupport.h"
#include "tests/windows/support/TestWindow.h"
#include "tests/windows/support/WorkingFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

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
        ASSERT_TRUE(StartUpGraphics(window_.Handle()));
        StartWatchingContent();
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
    MessageBoxRecorder boxes_;
    TestWindow window_{640, 480};
    std::unique_ptr<PresentCapture> capture_;
    BackBuffer before_;
};

TEST_F(ContentReloadTest, AChangedMaterialColourIsShown)
{
    folder_.Write("data/stone.mat.lua", StoneMaterial("  color = {255, 0, 0},\n"));
    const BackBuffer after = FirstChangedFrame();
    // The colour register is shared, so the last material loaded colours
    // every mesh, as at start-up: the ground loses its green and blue.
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

const std::string kRedStone = StoneMaterial("  color = {255, 0, 0},\n");

TEST_F(ContentReloadTest, KeepsTheOldPictureShowsOneMessageAndTakesTheMendedSave)
{
    const BrokenEdit edits[] = {
        {"a material with a syntax error",
         [](ContentReloadTest& t) { t.Write("data/stone.mat.lua", "return { vs_path = = 1 }\n"); },
         "No Material",
         [](ContentReloadTest& t) {
             t.Write("data/stone.mat.lua", kRedStone);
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
         [](ContentReloadTest& t) { t.Write("data/stone.mat.lua", Half(kRedStone)); },
         "No Material",
         [](ContentReloadTest& t) {
             Sleep(1000);
             t.Append("data/stone.mat.lua", kRedStone.substr(kRedStone.size() / 2));
         }},
        {"a scene file with a syntax error",
         [](ContentReloadTest& t) { t.Write("data/scene.lua", "return { objects = \n"); },
         "No Scene",
         [](ContentReloadTest& t) {
             t.Write("data/scene.lua",
                     "return { objects = { { mesh = 'data/cat.mesh', "
                     "material = 'data/cat.mat.lua' } } }\n");
         }},
        {"a deleted file", [](ContentReloadTest& t) { t.Remove("data/stone.mat.lua"); },
         "No Material",
         [](ContentReloadTest& t) {
             t.Write("data/stone.mat.lua", kRedStone);
         }},
    };
    for (const BrokenEdit& edit : edits) {
        SCOPED_TRACE(edit.name);
        // Each from the shipped scene again.
        TearDown();
        fs::remove_all(InFolder("data"));
        SetUp();
        boxes_.Clear();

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

// The file calls of the program's own code while frames run, with reload on
// and off: the import slots of the file functions it calls, counted.
int g_fileCalls = 0;
void* g_realAttributesEx = nullptr;
void* g_realAttributes = nullptr;
void* g_realCreateFile = nullptr;
BOOL WINAPI CountedAttributesEx(LPCSTR path, GET_FILEEX_INFO_LEVELS level, LPVOID data)
{
    ++g_fileCalls;
    using Function = BOOL(WINAPI*)(LPCSTR, GET_FILEEX_INFO_LEVELS, LPVOID);
    return reinterpret_cast<Function>(g_realAttributesEx)(path, level, data);
}
DWORD WINAPI CountedAttributes(LPCSTR path)
{
    ++g_fileCalls;
    return reinterpret_cast<DWORD(WINAPI*)(LPCSTR)>(g_realAttributes)(path);
}
HANDLE WINAPI CountedCreateFile(LPCSTR path, DWORD access, DWORD share,
                                LPSECURITY_ATTRIBUTES security, DWORD disposition, DWORD flags,
                                HANDLE model)
{
    ++g_fileCalls;
    using Function =
        HANDLE(WINAPI*)(LPCSTR, DWORD, DWORD, LPSECURITY_ATTRIBUTES, DWORD, DWORD, HANDLE);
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
        MessageBoxRecorder boxes;
        TestWindow window(640, 480);
        ASSERT_TRUE(StartUpGraphics(window.Handle()));
        StartWatchingContent();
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
            ImportSwap attributesEx("kernel32.dll", "GetFileAttributesExA",
                                    reinterpret_cast<void*>(&CountedAttributesEx));
            ImportSwap attributes("kernel32.dll", "GetFileAttributesA",
                                  reinterpret_cast<void*>(&CountedAttributes));
            ImportSwap createFile("kernel32.dll", "CreateFileA",
                                  reinterpret_cast<void*>(&CountedCreateFile));
            ASSERT_TRUE(attributesEx.Swapped() && attributes.Swapped() && createFile.Swapped());
            g_realAttributesEx = attributesEx.Original();
            g_realAttributes = attributes.Original();
            g_realCreateFile = createFile.Original();
            folder.Write("data/stone.mat.lua", kRedStone);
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

TEST(ReadFileFacts, SeesTheSizeTheTimeAndWhetherTheFileIsThere)
{
    WorkingFolder folder;
    EXPECT_FALSE(ReadFileFacts("data/none.mesh").exists);
    folder.Write("data/a.mesh", "12345");
    const FileFacts first = ReadFileFacts("data/a.mesh");
    EXPECT_TRUE(first.exists);
    EXPECT_EQ(first.size, 5u);
    EXPECT_NE(first.lastWriteTime, 0u);
    // Later, the same size: the time alone tells the new version.
    Sleep(20);
    folder.Write("data/a.mesh", "54321");
    const FileFacts second = ReadFileFacts("data/a.mesh");
    EXPECT_EQ(second.size, 5u);
    EXPECT_GT(second.lastWriteTime, first.lastWriteTime);
    fs::remove(fs::path(folder.Path()) / "data/a.mesh");
    EXPECT_FALSE(ReadFileFacts("data/a.mesh").exists);
}
