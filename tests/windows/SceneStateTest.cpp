// The camera, projection and lights, with keys held through the platform's
// input path and read back from the asynchronous key state.
#include "scene/SceneState.h"

#include "graphics/GraphicsContext.h"
#include "scene/CameraStep.h"
#include "settings/SettingsStore.h"
#include "tests/native/support/FloatBits.h"
#include "testsupport/SceneTestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

namespace {

D3DXVECTOR4 Transform(const D3DXVECTOR3& point, const D3DXMATRIX& matrix)
{
    D3DXVECTOR4 result;
    D3DXVec3Transform(&result, &point, &matrix);
    return result;
}

void UseSettings(uint32_t width, uint32_t height)
{
    g_settingsStore = SettingsStore{};
    g_settingsStore.width = width;
    g_settingsStore.height = height;
    g_settingsStore.aspectRatio = static_cast<float>(width) / static_cast<float>(height);
    g_settingsStore.loaded = true;
}

class SceneStateTest : public testing::Test {
protected:
    void SetUp() override
    {
        g_sceneState = SceneState{};
        UseSettings(640, 480);
    }
};

}  // namespace

TEST_F(SceneStateTest, StartsAtMinusTenOnZLookingAtTheOriginWithEverythingElseZero)
{
    const SceneState& scene = g_sceneState;
    EXPECT_EQ(scene.eye, D3DXVECTOR3(0, 0, -10));
    EXPECT_EQ(scene.lookAt, D3DXVECTOR3(0, 0, 0));
    EXPECT_EQ(scene.up, D3DXVECTOR3(0, 1, 0));
    const D3DXMATRIX zero(D3DMATRIX{});
    EXPECT_EQ(std::memcmp(&scene.worldToView, &zero, sizeof zero), 0);
    EXPECT_EQ(std::memcmp(&scene.viewToScreen, &zero, sizeof zero), 0);
    EXPECT_EQ(scene.lightAmbient, D3DXCOLOR(0, 0, 0, 0));
    EXPECT_EQ(scene.lightDirectionColor, D3DXCOLOR(0, 0, 0, 0));
    EXPECT_EQ(scene.lightDirectionDir, D3DXVECTOR3(0, 0, 0));
}

TEST_F(SceneStateTest, ProjectionAndLightsHaveTheirExactConstants)
{
    InitializeProjectionAndLights(ScreenAspectRatio());
    const SceneState& scene = g_sceneState;

    D3DXMATRIX expected;
    D3DXMatrixPerspectiveFovLH(&expected, FromBits(0x3F860A92), FromBits(0x3FAAAAAB),
                               FromBits(0x3DCCCCCD), 100.0f);
    EXPECT_EQ(std::memcmp(&scene.viewToScreen, &expected, sizeof expected), 0);
    // 60 degrees vertically: cot(30 degrees) on y, divided by 4:3 on x.
    EXPECT_NEAR(scene.viewToScreen._22, 1.7320508f, 1e-6);
    EXPECT_NEAR(scene.viewToScreen._11, 1.7320508f * 0.75f, 1e-6);
    EXPECT_EQ(scene.viewToScreen._34, 1.0f);

    const struct {
        const D3DXCOLOR& color;
        uint32_t channelBits;
    } lights[] = {{scene.lightAmbient, 0x3E4CCCCDu}, {scene.lightDirectionColor, 0x3F4CCCCDu}};
    for (const auto& light : lights) {
        EXPECT_EQ(Bits(light.color.r), light.channelBits);
        EXPECT_EQ(Bits(light.color.g), light.channelBits);
        EXPECT_EQ(Bits(light.color.b), light.channelBits);
        EXPECT_EQ(light.color.a, 1.0f);
    }
    EXPECT_EQ(scene.lightDirectionDir, D3DXVECTOR3(1, -1, 1)) << "kept unnormalised";
}

TEST_F(SceneStateTest, TheProjectionTakesTheSettingsAspectRatio)
{
    UseSettings(1920, 1080);
    InitializeProjectionAndLights(ScreenAspectRatio());
    EXPECT_NEAR(g_sceneState.viewToScreen._11 * (1920.0f / 1080.0f), g_sceneState.viewToScreen._22,
                1e-6);
}

TEST_F(SceneStateTest, HeldKeysMoveTheEyeAtThreeUnitsASecondAndTheViewStaysOnTheOrigin)
{
    InitializeProjectionAndLights(ScreenAspectRatio());
    struct Case {
        const char* keys;
        float elapsed;
        float dx, dy;
    };
    const Case cases[] = {
        {"", 0.5f, 0, 0},          {"A", 0.5f, -1.5f, 0},
        {"D", 0.5f, 1.5f, 0},      {"AD", 0.5f, 1.5f, 0},   // D wins
        {"S", 0.5f, 0, 1.5f},                               // S raises the eye
        {"W", 0.5f, 0, -1.5f},     {"SW", 0.5f, 0, -1.5f},  // W wins
        {"DW", 1.0f, 3.0f, -3.0f}, {"ADSW", 0.0f, 0, 0},    // no time, no move
        {"A", 2.0f, -6.0f, 0},                              // a long pause is one long step
    };
    for (const Case& c : cases) {
        const D3DXVECTOR3 before = g_sceneState.eye;
        {
            const HeldKeys held(std::vector<int>(c.keys, c.keys + std::strlen(c.keys)));
            UpdateScene(c.elapsed);
        }
        const SceneState& scene = g_sceneState;
        EXPECT_EQ(scene.eye.x, before.x + c.dx) << c.keys;
        EXPECT_EQ(scene.eye.y, before.y + c.dy) << c.keys;
        EXPECT_EQ(scene.eye.z, -10.0f) << c.keys;

        // The view puts the eye at its origin and the origin straight ahead;
        // the projection then puts the origin at the centre of the screen.
        const D3DXVECTOR4 eyeInView = Transform(scene.eye, scene.worldToView);
        EXPECT_NEAR(eyeInView.x, 0, 1e-5) << c.keys;
        EXPECT_NEAR(eyeInView.y, 0, 1e-5) << c.keys;
        EXPECT_NEAR(eyeInView.z, 0, 1e-5) << c.keys;
        const D3DXVECTOR4 originInView = Transform(scene.lookAt, scene.worldToView);
        EXPECT_NEAR(originInView.x, 0, 1e-5) << c.keys;
        EXPECT_NEAR(originInView.y, 0, 1e-5) << c.keys;
        EXPECT_NEAR(originInView.z, D3DXVec3Length(&scene.eye), 1e-4) << c.keys;
        D3DXMATRIX worldToScreen;
        D3DXMatrixMultiply(&worldToScreen, &scene.worldToView, &scene.viewToScreen);
        const D3DXVECTOR4 clip = Transform(scene.lookAt, worldToScreen);
        EXPECT_NEAR(clip.x / clip.w, 0, 1e-6) << c.keys;
        EXPECT_NEAR(clip.y / clip.w, 0, 1e-6) << c.keys;
    }
}

TEST_F(SceneStateTest, NoKeyKeepsTheEyeAndStillBuildsTheView)
{
    UpdateScene(1.0f);
    EXPECT_EQ(g_sceneState.eye, D3DXVECTOR3(0, 0, -10));
    // From (0, 0, -10) along +z with +y up: only a move of 10 along z.
    D3DXMATRIX expected;
    D3DXMatrixTranslation(&expected, 0, 0, 10);
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
            EXPECT_NEAR(g_sceneState.worldToView.m[row][column], expected.m[row][column], 1e-6)
                << row << ", " << column;
}

TEST_F(SceneStateTest, AKeyThatWentDownAndUpSinceTheLastQueryIsNotHeld)
{
    // The platform reports such a key with only the lowest bit set, until
    // anyone on the desktop queries it; a running program polls the movement
    // keys, so Q shows it here.
    constexpr int kKeyQ = 'Q';
    TapKey(kKeyQ);
    EXPECT_EQ(GetAsyncKeyState(kKeyQ), 1);
    TapKey(kKeyQ);
    EXPECT_FALSE(IsKeyHeld(kKeyQ));

    TapKey(kKeyD);
    TapKey(kKeyW);
    UpdateScene(1.0f);
    EXPECT_EQ(g_sceneState.eye, D3DXVECTOR3(0, 0, -10));

    const HeldKeys held({kKeyA});
    EXPECT_TRUE(IsKeyHeld(kKeyA));
    EXPECT_TRUE(IsKeyHeld(kKeyA)) << "a held key stays held from one query to the next";
    EXPECT_FALSE(IsKeyHeld(kKeyD));
}
