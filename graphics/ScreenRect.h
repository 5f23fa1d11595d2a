#pragma once
// Placing sprites by fractions of the back buffer, and the overlay's layout.
// Portable: the matrix is a plain 4x4 of floats laid out as D3DX lays out
// its matrices (row by row, applied to row vectors), so it can be copied into
// one as it is.

// m[row][column]; a point (x, y, z, 1) is multiplied on the left.
struct Matrix4x4 {
    float m[4][4];
};

Matrix4x4 ScalingMatrix(float x, float y, float z);
Matrix4x4 TranslationMatrix(float x, float y, float z);
// first then second: Multiply(S, T) scales a point and then moves it.
Matrix4x4 Multiply(const Matrix4x4& first, const Matrix4x4& second);

// The transform that takes the sprite quad (2 by 2 units, top-left corner at
// the origin, extending to +x and -y) to the rectangle whose top-left corner
// is at (x, y) and whose size is width by height, all as fractions of the back
// buffer from its top-left corner, y growing downwards: rows (width, 0, 0, 0),
// (0, height, 0, 0), (0, 0, 1, 0), (2x - 1, 1 - 2y, 0, 1), the offsets rounded
// to single precision in that order. (0, 0, 1, 1) is the whole screen.
Matrix4x4 ScreenRectTransform(float x, float y, float width, float height);

// A rectangle in back-buffer fractions, and a region of a texture (left u,
// top v, width, height).
struct ScreenRect {
    float x;
    float y;
    float width;
    float height;
};
struct TextureRect {
    float left;
    float top;
    float width;
    float height;
};

// `fraction` of the screen's height expressed as a fraction of its width:
// fraction / aspectRatio in double precision, rounded once to float. A
// single-precision division would come out one unit in the last place high
// for some ratios (16:9 among them).
float WidthInScreenHeights(double fraction, float aspectRatio);

// The logo near the top-left corner: square, 0.2 of the screen height.
ScreenRect LogoScreenRect(float aspectRatio);
// The digit near the top-right corner: 0.2 of the screen height, half as wide.
ScreenRect DigitScreenRect(float aspectRatio);
// The digit shows the fourth of ten equal columns of the numbers texture.
constexpr TextureRect kDigitTextureRect = {0.3f, 0.0f, 0.1f, 1.0f};
