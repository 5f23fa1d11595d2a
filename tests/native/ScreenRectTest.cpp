/*
 * Checks the matrix that puts a quad on part of the screen, and the two layouts that supply such
 * parts for the logo and the digit. The quad runs from (0, 0) to (2, -2), and rectangles are given
 * as fractions of the screen from its top-left corner. A layout turns the aspect ratio into a
 * rectangle, the transform turns that into a matrix, and ToPixels carries the quad's corners
 * through it, so the results can be compared in pixels.
 */
#include "graphics/ScreenRect.h"

#include "tests/native/support/FloatBits.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>

namespace {

// A quad corner (x, y, 0, 1) through the transform, in back-buffer pixels
// from the top-left corner.
struct Pixel {
    double x, y;
};
Pixel ToPixels(const Matrix4x4& transform, float x, float y, double width, double height)
{
    // Points are row vectors, so the translation is in the last row. With z = 0 and w = 1 the
    // third row drops out and no division by w is needed.
    const float clipX = x * transform.m[0][0] + y * transform.m[1][0] + transform.m[3][0];
    const float clipY = x * transform.m[0][1] + y * transform.m[1][1] + transform.m[3][1];
    // Clip space runs from -1 to 1 with y upwards, while pixels count downwards, hence 1 - clipY.
    return {(clipX + 1.0) / 2.0 * width, (1.0 - clipY) / 2.0 * height};
}

}  // namespace

TEST(ScreenRect, TheTransformScalesTheQuadAndThenMovesIt)
{
    // The fraction 0.1 lands at -1 + 2 * 0.1 = -0.8 across and 1 - 2 * 0.1 = 0.8 down. The scale
    // is the plain width and height, since the quad is as wide as clip space.
    const Matrix4x4 transform = ScreenRectTransform(0.1f, 0.1f, 0.15f, 0.2f);
    const float expected[4][4] = {
        {0.15f, 0, 0, 0},
        {0, 0.2f, 0, 0},
        {0, 0, 1, 0},
        {-0.8f, 0.8f, 0, 1},
    };
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
            EXPECT_NEAR(transform.m[row][column], expected[row][column], 1e-7)
                << row << ", " << column;
}

TEST(ScreenRect, TheWholeScreenIsATranslationByMinusOneOne)
{
    const Matrix4x4 transform = ScreenRectTransform(0, 0, 1, 1);
    const Matrix4x4 translation = TranslationMatrix(-1, 1, 0);
    // A comparison of bytes also tells -0 from 0, which a numeric one would let pass.
    EXPECT_EQ(std::memcmp(&transform, &translation, sizeof transform), 0);
    // The quad's corners (0, 0) and (2, -2) land on the screen's corners.
    const Pixel topLeft = ToPixels(transform, 0, 0, 640, 480);
    const Pixel bottomRight = ToPixels(transform, 2, -2, 640, 480);
    EXPECT_EQ(topLeft.x, 0);
    EXPECT_EQ(topLeft.y, 0);
    EXPECT_EQ(bottomRight.x, 640);
    EXPECT_EQ(bottomRight.y, 480);
}

TEST(ScreenRect, OverlayWidthsAreDividedInDoublePrecision)
{
    struct Case {
        uint32_t aspectBits;
        uint32_t logoBits;
        uint32_t digitBits;
    };
    // At 16:9 a single-precision division would give 0x3DE66667 and
    // 0x3D666667, one step wider.
    const Case cases[] = {
        {0x3FAAAAABu, 0x3E199999u, 0x3D999999u},  // 640 by 480
        {0x3FE38E39u, 0x3DE66666u, 0x3D666666u},  // 1920 by 1080
    };
    for (const Case& c : cases) {
        // Aspects and widths are handled as bit patterns, because a tolerance would hide a
        // difference of one step.
        const float aspect = FromBits(c.aspectBits);
        EXPECT_EQ(Bits(LogoScreenRect(aspect).width), c.logoBits) << std::hex << c.aspectBits;
        EXPECT_EQ(Bits(DigitScreenRect(aspect).width), c.digitBits) << std::hex << c.aspectBits;
    }
}

TEST(ScreenRect, TheLogoIsSquareAndTheDigitHalfAsWideInPixels)
{
    struct Case {
        double width, height;
        ScreenRect (*layout)(float);
        double left, top, pixelWidth, pixelHeight;
    };
    const Case cases[] = {
        {640, 480, LogoScreenRect, 64, 48, 96, 96},
        {640, 480, DigitScreenRect, 512, 48, 48, 96},
        {1920, 1080, LogoScreenRect, 192, 108, 216, 216},
        {1920, 1080, DigitScreenRect, 1536, 108, 108, 216},
    };
    // At 640 by 480 the logo is 0.15 * 640 = 96 pixels wide and 0.2 * 480 = 96 high.
    for (const Case& c : cases) {
        const ScreenRect rect = c.layout(static_cast<float>(c.width / c.height));
        const Matrix4x4 transform = ScreenRectTransform(rect.x, rect.y, rect.width, rect.height);
        const Pixel topLeft = ToPixels(transform, 0, 0, c.width, c.height);
        const Pixel bottomRight = ToPixels(transform, 2, -2, c.width, c.height);
        const double tolerance = 1e-3;
        EXPECT_NEAR(topLeft.x, c.left, tolerance) << c.width;
        EXPECT_NEAR(topLeft.y, c.top, tolerance) << c.width;
        EXPECT_NEAR(bottomRight.x - topLeft.x, c.pixelWidth, tolerance) << c.width;
        EXPECT_NEAR(bottomRight.y - topLeft.y, c.pixelHeight, tolerance) << c.width;
    }
}
