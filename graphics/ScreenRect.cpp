/*
 * Computes the overlay's rectangles in back-buffer fractions and turns such rectangles into
 * matrices for the sprite quad. The layout functions divide widths by the aspect ratio, so shapes
 * keep their proportions on any screen; ScreenRectTransform then combines a scale with a move.
 */
#include "graphics/ScreenRect.h"

namespace {

constexpr double kLogoSize = 0.2;    // of the screen height, both ways
constexpr double kDigitWidth = 0.1;  // of the screen height
constexpr float kOverlayTop = 0.1f;
constexpr float kOverlayHeight = 0.2f;
constexpr float kLogoLeft = 0.1f;
constexpr float kDigitLeft = 0.8f;

Matrix4x4 Identity()
{
    Matrix4x4 identity = {};
    for (int i = 0; i < 4; ++i)
        identity.m[i][i] = 1.0f;
    return identity;
}

}  // namespace

Matrix4x4 ScalingMatrix(float x, float y, float z)
{
    Matrix4x4 scaling = Identity();
    scaling.m[0][0] = x;
    scaling.m[1][1] = y;
    scaling.m[2][2] = z;
    return scaling;
}

Matrix4x4 TranslationMatrix(float x, float y, float z)
{
    Matrix4x4 translation = Identity();
    // Points are row vectors, so the offsets belong in the last row.
    translation.m[3][0] = x;
    translation.m[3][1] = y;
    translation.m[3][2] = z;
    return translation;
}

Matrix4x4 Multiply(const Matrix4x4& first, const Matrix4x4& second)
{
    Matrix4x4 product;
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
            product.m[row][column] =
                first.m[row][0] * second.m[0][column] + first.m[row][1] * second.m[1][column] +
                first.m[row][2] * second.m[2][column] + first.m[row][3] * second.m[3][column];
    return product;
}

Matrix4x4 ScreenRectTransform(float x, float y, float width, float height)
{
    // Fractions from 0 to 1 become clip coordinates from -1 to 1, with y flipped: x = 0.8 gives
    // 0.6, and y = 0.1 gives 0.8.
    const float offsetX = x * 2.0f - 1.0f;
    const float offsetY = 1.0f - y * 2.0f;
    // Scaling comes first, or the offsets would be scaled too.
    return Multiply(ScalingMatrix(width, height, 1.0f), TranslationMatrix(offsetX, offsetY, 0.0f));
}

// The ratio is width over height and must not be zero: 0.2 at 16:9 gives 0.1125.
float WidthInScreenHeights(double fraction, float aspectRatio)
{
    return static_cast<float>(fraction / static_cast<double>(aspectRatio));
}

ScreenRect LogoScreenRect(float aspectRatio)
{
    return {kLogoLeft, kOverlayTop, WidthInScreenHeights(kLogoSize, aspectRatio), kOverlayHeight};
}

ScreenRect DigitScreenRect(float aspectRatio)
{
    return {kDigitLeft, kOverlayTop, WidthInScreenHeights(kDigitWidth, aspectRatio),
            kOverlayHeight};
}
