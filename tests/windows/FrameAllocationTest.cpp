// The program's per-frame code allocates nothing from the heap. Counted in
// this test program through the wrapped malloc, calloc and realloc and the
// replaced operator new: that covers the program's code, Lua and the static
// C++ runtime; allocations inside Wine's DLLs (Direct3D, D3DX) are not seen.
#include "graphics/ContentReload.h"
#include "graphics/GraphicsContext.h"
#include "graphics/StatisticsText.h"
#include "settings/SettingsStore.h"
#include "shell/DisplayKeys.h"
#include "shell/GraphicsStartUp.h"
#include "testsupport/AllocationCounter.h"
#include "testsupport/FrameStep.h"
#include "testsupport/ReportRecorder.h"
#include "testsupport/TestWindow.h"
#include "testsupport/WorkingFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

namespace {

std::string Describe(const AllocationCounts& counts)
{
    return std::to_string(counts.malloc) + " malloc, " + std::to_string(counts.calloc) +
           " calloc, " + std::to_string(counts.realloc) + " realloc, " +
           std::to_string(counts.operatorNew) + " operator new";
}

}  // namespace

// Without this the test below would pass on a counter that sees nothing.
TEST(FrameAllocation, TheCounterSeesEachKindOfAllocation)
{
    ASSERT_TRUE(AllocationCounter::IsWired()) << "linked without --wrap=malloc";
    void* small = std::malloc(8);
    AllocationCounter::Start();
    void* volatile block = std::malloc(64);
    void* volatile zeroed = std::calloc(4, 16);
    void* volatile grown = std::realloc(small, 4096);
    auto object = std::make_unique<std::string>(100, 'x');
    const AllocationCounts counts = AllocationCounter::Stop();
    std::free(block);
    std::free(zeroed);
    std::free(grown);

    EXPECT_EQ(counts.malloc, 1u);
    EXPECT_EQ(counts.calloc, 1u);
    EXPECT_EQ(counts.realloc, 1u);
    // The unique_ptr's string and the string's own characters.
    EXPECT_EQ(counts.operatorNew, 2u);
}

namespace {

enum class Statistics { Hidden, Shown };

// Frames (a thousand, unless told) of the shipped scene with these settings
// (and this scene file, if any, and F1's statistics when shown), counted from
// the very first frame: nothing is put off until a frame needs it.
void ExpectFramesAllocateNothing(const char* settings, bool watching,
                                 const std::string& scene = std::string(), int frames = 1000,
                                 Statistics statistics = Statistics::Hidden)
{
    g_settingsStore = SettingsStore{};
    WorkingFolder folder;
    folder.CopyShippedData();
    folder.Write("settings.ini", settings);
    if (!scene.empty())
        folder.Write("data/scene.lua", scene);
    ReportRecorder boxes;
    TestWindow window(640, 480);
    ASSERT_TRUE(StartUpGraphics(window.Handle()));
    EXPECT_EQ(IsWatchingContent(), watching);
    InstallDisplayKeys();
    ShowFrameStatistics(statistics == Statistics::Shown);

    AllocationCounter::Start();
    StepFrames(frames, Messages::Leave);
    const AllocationCounts counts = AllocationCounter::Stop();
    ShutDownGraphics();
    g_settingsStore = SettingsStore{};

    EXPECT_EQ(counts.Total(), 0u) << Describe(counts);
    for (const RecordedMessageBox& box : boxes.Boxes())
        ADD_FAILURE() << "message box \"" << box.caption << "\": " << box.text;
}

}  // namespace

TEST(FrameAllocation, AThousandFramesOfTheShippedSceneAllocateNothing)
{
    ExpectFramesAllocateNothing("width = 640\nheight = 480\n", false);
}

// Watching costs no allocation either: only a reload allocates.
TEST(FrameAllocation, AThousandFramesWatchingUnchangedContentAllocateNothing)
{
    ExpectFramesAllocateNothing("width = 640\nheight = 480\nreload = true\n", true);
}

// A scene file's frame, with one object or with as many as a scene may have
// (of small meshes, and fewer frames, so that the device's work stays short).
TEST(FrameAllocation, FramesOfASceneFileAllocateNothingWithOneObjectOr4096)
{
    for (const int count : {1, 4096}) {
        SCOPED_TRACE(count);
        ExpectFramesAllocateNothing(
            "width = 640\nheight = 480\n", false,
            "local objects = {}\n"
            "for i = 1, " +
                std::to_string(count) +
                " do objects[i] = { mesh = i % 2 == 0 and 'data/plane.mesh' or 'data/cube.mesh',\n"
                "  material = 'data/' .. ({ 'cat', 'stone', 'wood', 'cat' })[i % 4 + 1] .. "
                "'.mat.lua',\n"
                "  position = { i % 64 - 32, (i - i % 64) / 64 - 32, 30 }, scale = 0.01 } end\n"
                "return { objects = objects }\n",
            count == 1 ? 1000 : 50);
    }
}

// Shown, the statistics format and compose their text (about 66 times in
// these frames) into buffers made with their font when F1 shows them,
// before the first counted frame.
TEST(FrameAllocation, AThousandFramesWithTheStatisticsShownAllocateNothing)
{
    ExpectFramesAllocateNothing("width = 640\nheight = 480\n", false, std::string(), 1000,
                                Statistics::Shown);
    EXPECT_FALSE(FrameStatisticsShown()) << "shut-down hides them";
}
