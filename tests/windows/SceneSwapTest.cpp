// A new scene put in the place of the one in use, as the live reload does it:
// where the eye is afterwards. A scene whose camera start differs from the
// one in use starts the eye anew; one that keeps the start keeps the eye
// where the keys have moved it.
#include "graphics/ContentReload.h"
#include "graphics/SceneContent.h"
#include "scene/SceneState.h"
#include "testsupport/ReportRecorder.h"
#include "testsupport/SceneTestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

const std::string kCat = "{ mesh = 'data/cat.mesh', material = 'data/cat.mat.lua' }";
const std::string kCatAtOne =
    "{ mesh = 'data/cat.mesh', material = 'data/cat.mat.lua', position = {1, 0, 0} }";
const std::string kAside = "camera = { eye = {-3, 3, -10}, look_at = {0, 0, 0} }, ";

class SceneSwapTest : public ReloadingSceneTest {
protected:
    // Starts on a scene file whose camera stands aside, watched for reloads.
    void StartAside(const std::string& objects)
    {
        folder_.Write("data/scene.lua", "return { " + kAside + "objects = { " + objects + " } }");
        ASSERT_TRUE(LoadSceneContent());
        ASSERT_EQ(g_sceneState.eye, D3DXVECTOR3(-3, 3, -10));
        StartWatchingContent();
        ASSERT_TRUE(IsWatchingContent());
    }
    // The scene file written (or deleted, for null) and loaded as a reload does.
    void Save(const char* scene)
    {
        if (scene)
            folder_.Write("data/scene.lua", scene);
        else
            std::remove("data/scene.lua");
        ASSERT_TRUE(ReloadContentFile("data/scene.lua"));
    }
};

}  // namespace

TEST_F(SceneSwapTest, ANewCameraStartPutsTheEyeThere)
{
    const std::string withoutCamera = "return { objects = { " + kCat + " } }";
    const std::string withDefault =
        "return { camera = { eye = {0, 0, -10}, look_at = {0, 0, 0} }, objects = { " + kCat +
        " } }";
    const struct {
        const char* name;
        const char* scene;  // null: the file is deleted
    } rows[] = {
        {"deleted", nullptr},
        {"saved without a camera", withoutCamera.c_str()},
        {"saved with the default camera written out", withDefault.c_str()},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        StartAside(kCat);
        ReportRecorder boxes;
        Save(row.scene);
        EXPECT_TRUE(boxes.Boxes().empty());
        EXPECT_EQ(g_sceneState.eye, D3DXVECTOR3(0, 0, -10));
        EXPECT_EQ(g_sceneState.lookAt, D3DXVECTOR3(0, 0, 0));
        StopWatchingContent();
        ReleaseSceneContent();
        g_sceneState = SceneState{};
    }
}

TEST_F(SceneSwapTest, ASaveThatKeepsTheCameraStartKeepsTheEyeWhereTheKeysMovedIt)
{
    StartAside(kCat);
    g_sceneState.eye = D3DXVECTOR3(-1.5f, 4.5f, -10.0f);  // as the keys move it
    const std::string moved = "return { " + kAside + "objects = { " + kCatAtOne + " } }";
    Save(moved.c_str());
    ASSERT_EQ(g_sceneContent.scene.drawItems.size(), 1u);
    EXPECT_EQ(g_sceneContent.scene.drawItems[0].modelToWorld._41, 1.0f) << "the save is in use";
    EXPECT_EQ(g_sceneState.eye, D3DXVECTOR3(-1.5f, 4.5f, -10.0f));
    EXPECT_EQ(g_sceneState.lookAt, D3DXVECTOR3(0, 0, 0));
}
