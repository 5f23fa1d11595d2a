#include "scene/CameraStep.h"

#include "tests/native/support/FloatBits.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>

namespace {

// The keys held for the current case, and every query made, in order.
int g_held = 0;  // a set of the bits below
std::string g_queries;

constexpr int kHoldA = 1, kHoldD = 2, kHoldS = 4, kHoldW = 8;

bool FakeKeyHeld(int virtualKey)
{
    g_queries += static_cast<char>(virtualKey);
    switch (virtualKey) {
    case kKeyA:
        return g_held & kHoldA;
    case kKeyD:
        return g_held & kHoldD;
    case kKeyS:
        return g_held & kHoldS;
    case kKeyW:
        return g_held & kHoldW;
    default:
        return false;
    }
}

}  // namespace

TEST(CameraStep, EveryKeyIsQueriedOnceInTheOrderADSWAndTheLaterKeyOfAPairWins)
{
    struct Case {
        int held;
        float horizontal;
        float vertical;
    };
    const Case cases[] = {
        {0, 0, 0},
        {kHoldA, -3, 0},
        {kHoldD, 3, 0},
        {kHoldA | kHoldD, 3, 0},
        {kHoldS, 0, 3},
        {kHoldW, 0, -3},
        {kHoldS | kHoldW, 0, -3},
        {kHoldA | kHoldW, -3, -3},
        {kHoldD | kHoldS, 3, 3},
        {kHoldA | kHoldD | kHoldS | kHoldW, 3, -3},
    };
    for (const Case& c : cases) {
        g_held = c.held;
        g_queries.clear();
        const CameraVelocity velocity = ReadCameraVelocity(FakeKeyHeld);
        EXPECT_EQ(g_queries, "ADSW") << "held " << c.held;
        EXPECT_EQ(velocity.horizontal, c.horizontal) << "held " << c.held;
        EXPECT_EQ(velocity.vertical, c.vertical) << "held " << c.held;
    }
}

TEST(CameraStep, MovesThreeUnitsASecondOnEachAxisUnnormalised)
{
    struct Case {
        CameraVelocity velocity;
        float elapsed;
        float x, y;
    };
    const Case cases[] = {
        {{0, 0}, 1.0f, 1.0f, 2.0f},        // no key: the eye stays
        {{3, 0}, 0.5f, 2.5f, 2.0f},        // D
        {{0, -3}, 2.0f, 1.0f, -4.0f},      // W
        {{-3, 3}, 0.25f, 0.25f, 2.75f},    // A and S
        {{3, -3}, 0.0f, 1.0f, 2.0f},       // no time, no move
        {{3, 3}, 100.0f, 301.0f, 302.0f},  // a long pause is one long step
    };
    for (const Case& c : cases) {
        float x = 1.0f;
        float y = 2.0f;
        StepEye(x, y, c.velocity, c.elapsed);
        EXPECT_EQ(x, c.x) << c.velocity.horizontal << " for " << c.elapsed;
        EXPECT_EQ(y, c.y) << c.velocity.vertical << " for " << c.elapsed;
    }

    float x = 0.0f;
    float y = 0.0f;
    StepEye(x, y, {3, -3}, 1.0f);
    EXPECT_NEAR(std::hypot(x, y), 4.243, 1e-3) << "the diagonal is not slowed down";
}

TEST(CameraStep, RoundsTheProductAndTheSumToSinglePrecision)
{
    // -8 + 3 * (1/7): rounding the product to float first gives the last
    // bit 0; the product kept in double precision would give 1.
    float x = -8.0f;
    float y = -8.0f;
    StepEye(x, y, {3, 3}, 1.0f / 7.0f);
    EXPECT_EQ(Bits(x), 0xC0F24924u);
    EXPECT_EQ(Bits(y), 0xC0F24924u);
}
