// The view's culling test on a real device, read back: a scene file's frame
// with the objects outside the view left out is the frame with every object
// drawn, pixel for pixel, from a table of cameras, and it leaves out what
// lies just outside each plane of the view.
#include "graphics/GraphicsContext.h"
#include "graphics/Mesh.h"
#include "graphics/SceneContent.h"
#include "scene/SceneState.h"
#include "testsupport/ReportRecorder.h"
#include "testsupport/SceneTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

class SceneCullTest : public ShippedSceneTest {
protected:
    void Load(const std::string& scene)
    {
        folder_.Write("data/scene.lua", scene);
        ReportRecorder boxes;
        ASSERT_TRUE(LoadSceneContent());
        ASSERT_TRUE(boxes.Boxes().empty()) << boxes.Boxes().front().text;
        ASSERT_FALSE(g_sceneContent.scene.description.builtIn);
    }

    // One frame from `eye`, looking at the origin, culled or not.
    BackBuffer Frame(const D3DXVECTOR3& eye, bool cull)
    {
        g_sceneState.eye = eye;
        D3DXMatrixLookAtLH(&g_sceneState.worldToView, &g_sceneState.eye, &g_sceneState.lookAt,
                           &g_sceneState.up);
        g_sceneContent.cullObjects = cull;
        PresentCapture capture;
        RenderFrame();
        g_sceneContent.cullObjects = true;
        return capture.LastFrame();
    }
};

std::string Object(const D3DXVECTOR3& position, const char* scale = "1")
{
    char text[200];
    std::snprintf(text, sizeof text,
                  "{ mesh = 'data/cube.mesh', material = 'data/wood.mat.lua', position = { %.6f, "
                  "%.6f, %.6f }, scale = %s },\n",
                  position.x, position.y, position.z, scale);
    return text;
}

}  // namespace

TEST_F(SceneCullTest, TheCulledFrameIsTheFullFrameFromEveryCamera)
{
    // The cube's sphere, to put objects by the planes of the starting view.
    Load("return { objects = { { mesh = 'data/cube.mesh', material = 'data/wood.mat.lua' } } }");
    const BoundingSphere cube = g_sceneContent.scene.meshes[0]->bounds;
    ReleaseSceneContent();
    const D3DXVECTOR3 center(cube.center);
    const float r = cube.radius;
    // The start: the eye at z = -10, 60 degrees high, 640 by 480, near 0.1, far 100.
    const float tanY = std::tan(3.14159265f / 6.0f), tanX = tanY * 4.0f / 3.0f;
    const float depth = 20.0f, z = depth - 10.0f;
    const float alongX = std::sqrt(1.0f + tanX * tanX), alongY = std::sqrt(1.0f + tanY * tanY);
    std::string objects;
    int inside = 0;
    for (const float reach : {0.97f, 1.03f}) {
        const D3DXVECTOR3 centers[] = {
            {depth * tanX + r * reach * alongX, 0, z}, {-depth * tanX - r * reach * alongX, 0, z},
            {0, depth * tanY + r * reach * alongY, z}, {0, -depth * tanY - r * reach * alongY, z},
            {0, 0, -10.0f + 0.1f - r * reach},         {0, 0, 90.0f + r * reach},
        };
        for (const D3DXVECTOR3& c : centers)
            objects += Object(c - center);
        inside += reach < 1.0f ? 6 : 0;
    }
    // Behind the eye; and stretched upwards across the top plane from a
    // centre farther out than the cube's own radius would reach.
    objects += Object(D3DXVECTOR3(0, 0, -14) - center);
    objects += Object(D3DXVECTOR3(0, depth * tanY + r * 2.0f * alongY, z) - center, "{1, 5, 1}");
    // A grid in front, most of it in view from the start.
    for (int i = 0; i < 25; ++i)
        objects += Object(D3DXVECTOR3(4.0f * (i % 5) - 8.0f, 3.0f * (i / 5) - 6.0f, 0));
    Load("return { objects = {\n" + objects + "} }\n");
    const uint32_t total = static_cast<uint32_t>(g_sceneContent.scene.drawItems.size());

    struct Camera {
        D3DXVECTOR3 eye;
        int drawn;  // objects drawn with culling, or -1 for fewer than all
    };
    const Camera cameras[] = {
        {{0, 0, -10}, inside + 1 + 25},  // the table: just inside yes, just outside no
        {{6, 4, -10}, -1},
        {{-40, 2, 5}, -1},
        {{0, 0, 30}, -1},    // from the other side, the near objects behind the eye
        {{0, 0, -150}, -1},  // the far ones beyond the far plane
    };
    for (const Camera& camera : cameras) {
        SCOPED_TRACE(testing::Message()
                     << "eye " << camera.eye.x << ", " << camera.eye.y << ", " << camera.eye.z);
        const BackBuffer culled = Frame(camera.eye, true);
        const uint32_t drawn = g_graphics.frameCounts.objectsDrawn;
        const BackBuffer full = Frame(camera.eye, false);
        EXPECT_EQ(g_graphics.frameCounts.objectsDrawn, total);
        if (camera.drawn >= 0)
            EXPECT_EQ(drawn, static_cast<uint32_t>(camera.drawn));
        else
            EXPECT_LT(drawn, total);
        ASSERT_EQ(culled.pixels.size(), 640u * 480u);
        ASSERT_EQ(full.pixels.size(), culled.pixels.size());
        size_t differing = 0, lit = 0;
        for (size_t i = 0; i < full.pixels.size(); ++i) {
            differing += full.pixels[i] != culled.pixels[i];
            lit += (full.pixels[i] & 0xFFFFFF) != 0;
        }
        EXPECT_EQ(differing, 0u);
        EXPECT_GT(lit, 5000u) << "the overlay and some cubes";
    }
}
