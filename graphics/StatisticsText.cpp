#include "graphics/StatisticsText.h"

#include "graphics/GraphicsContext.h"
#include "graphics/SafeRelease.h"
#include "graphics/SystemFont.h"
#include "graphics/TextImage.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

constexpr uint32_t kTextColor = D3DCOLOR_ARGB(255, 255, 255, 96);
constexpr uint32_t kShadowColor = D3DCOLOR_ARGB(255, 0, 0, 0);
// The longest line that the image holds; a longer one is cut.
constexpr UINT kLineCharacters = 64;
// Figures that change every frame cannot be read: the text and its image
// are made again once this much frame time has gone by since the last.
constexpr float kRefreshSeconds = 0.25f;
constexpr DWORD kQuadFvf = D3DFVF_XYZRHW | D3DFVF_TEX1;

struct QuadVertex {
    float x, y, z, rhw;
    float u, v;
};

// The state that the image is drawn with: blended as a colour multiplied by
// its coverage already, without depth, the texture as it is. Set from a
// state block of these alone and put back from another captured just
// before, so that the next frame finds the device as this one left it; the
// shaders, the vertex format and the texture aside, which every frame sets
// for itself. Sampling stays the frame's own linear filtering, which at
// texel centres reads each texel as it is.
constexpr struct {
    D3DRENDERSTATETYPE state;
    DWORD value;
} kImageRenderStates[] = {
    {D3DRS_ALPHABLENDENABLE, TRUE},
    {D3DRS_SRCBLEND, D3DBLEND_ONE},
    {D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA},
    {D3DRS_BLENDOP, D3DBLENDOP_ADD},
    {D3DRS_SEPARATEALPHABLENDENABLE, FALSE},
    {D3DRS_ALPHATESTENABLE, FALSE},
    {D3DRS_ZENABLE, D3DZB_FALSE},
    {D3DRS_ZWRITEENABLE, FALSE},
    {D3DRS_STENCILENABLE, FALSE},
    {D3DRS_FILLMODE, D3DFILL_SOLID},
    {D3DRS_FOGENABLE, FALSE},
    {D3DRS_CLIPPLANEENABLE, 0},
    {D3DRS_SCISSORTESTENABLE, FALSE},
    {D3DRS_COLORWRITEENABLE, 0xF},
    {D3DRS_SRGBWRITEENABLE, FALSE},
};
constexpr struct {
    DWORD stage;
    D3DTEXTURESTAGESTATETYPE state;
    DWORD value;
} kImageStageStates[] = {
    {0, D3DTSS_COLOROP, D3DTOP_SELECTARG1}, {0, D3DTSS_COLORARG1, D3DTA_TEXTURE},
    {0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1}, {0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE},
    {0, D3DTSS_TEXCOORDINDEX, 0},           {0, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_DISABLE},
    {1, D3DTSS_COLOROP, D3DTOP_DISABLE},    {1, D3DTSS_ALPHAOP, D3DTOP_DISABLE},
};

struct StatisticsText {
    bool shown = false;
    TextFont font;
    UINT fontHeight = 0;  // 0 until the font is made
    // The text with its shadow, composed on the CPU into `pixels` at each
    // refresh and copied into one of two textures in turn: the other may
    // still be read by a frame in flight.
    IDirect3DTexture9* images[2] = {};
    int current = 0;  // the image on screen
    UINT imageWidth = 0;
    UINT imageHeight = 0;
    std::vector<uint32_t> pixels;  // imageWidth by imageHeight, made with the font
    // What the image on screen shows: the quad covers that alone, since
    // every pixel that it covers is blended.
    TextExtent shownExtent;
    bool imageCurrent = false;
    float secondsSinceRefresh = 0.0f;
    IDirect3DStateBlock9* imageStates = nullptr;
    IDirect3DStateBlock9* savedStates = nullptr;  // the same states, captured each frame
    FrameTimes times;
    char text[256] = "";
};
StatisticsText g_statistics;

// About 45 lines to the screen's height, and never below 16 pixels: readable
// at 640 by 480 and at full screen.
UINT FontHeightFor(UINT backBufferHeight)
{
    return std::max<UINT>(16, backBufferHeight / 45);
}

UINT BackBufferHeight()
{
    return g_graphics.presentParameters.BackBufferHeight;
}

UINT PowerOfTwoAtLeast(UINT value)
{
    UINT power = 1;
    while (power < value)
        power *= 2;
    return power;
}

// Both blocks hold the image's values; the saved one is captured over them
// before each use. Recording sets nothing on the device.
void MakeStateBlocks()
{
    IDirect3DDevice9* device = g_graphics.device;
    for (IDirect3DStateBlock9** block : {&g_statistics.imageStates, &g_statistics.savedStates}) {
        if (FAILED(device->BeginStateBlock()))
            return;
        for (const auto& state : kImageRenderStates)
            device->SetRenderState(state.state, state.value);
        for (const auto& state : kImageStageStates)
            device->SetTextureStageState(state.stage, state.state, state.value);
        if (FAILED(device->EndStateBlock(block)))
            *block = nullptr;
    }
}

void ReleaseStateBlocks()
{
    SafeRelease(g_statistics.imageStates);
    SafeRelease(g_statistics.savedStates);
}

void ReleaseImages()
{
    SafeRelease(g_statistics.images[0]);
    SafeRelease(g_statistics.images[1]);
    g_statistics.imageCurrent = false;
}

// The two images in the default pool, dynamic: written without waiting for
// the frames in flight, as a lock of a managed texture waits for them.
bool MakeImages()
{
    StatisticsText& statistics = g_statistics;
    for (IDirect3DTexture9*& image : statistics.images)
        if (FAILED(g_graphics.device->CreateTexture(statistics.imageWidth, statistics.imageHeight,
                                                    1, D3DUSAGE_DYNAMIC, D3DFMT_A8R8G8B8,
                                                    D3DPOOL_DEFAULT, &image, nullptr))) {
            image = nullptr;
            ReleaseImages();
            return false;
        }
    return true;
}

// The font for the back buffer's height, and the images that its lines fit.
void MakeFontAndImages()
{
    StatisticsText& statistics = g_statistics;
    ReleaseImages();
    statistics.fontHeight = 0;
    const UINT height = FontHeightFor(BackBufferHeight());
    if (!MakeSystemFont(L"Courier New", static_cast<int>(height), statistics.font))
        return;
    int16_t widest = 0;
    for (const TextGlyph& glyph : statistics.font.glyphs)
        widest = std::max(widest, glyph.advance);
    // Room for the shadow's pixel to the right and below.
    statistics.imageWidth = PowerOfTwoAtLeast(static_cast<UINT>(widest) * kLineCharacters + 1);
    statistics.imageHeight = PowerOfTwoAtLeast(
        static_cast<UINT>(statistics.font.lineHeight) * kFrameStatisticsLines + 1);
    statistics.pixels.assign(static_cast<size_t>(statistics.imageWidth) * statistics.imageHeight,
                             0);
    if (MakeImages())
        statistics.fontHeight = height;
}

// The figures formatted anew, composed and copied into the image that is
// not on screen, which then is.
bool RefreshImage()
{
    StatisticsText& statistics = g_statistics;
    const D3DPRESENT_PARAMETERS& parameters = g_graphics.presentParameters;
    DisplayFacts display;
    display.width = parameters.BackBufferWidth;
    display.height = parameters.BackBufferHeight;
    display.windowed = parameters.Windowed != FALSE;
    FormatFrameStatistics(statistics.text, sizeof statistics.text, statistics.times.Summarize(),
                          display, g_graphics.frameCounts);
    const TextExtent extent =
        ComposeText(statistics.font, statistics.text, kTextColor, kShadowColor,
                    statistics.pixels.data(), statistics.imageWidth, statistics.imageHeight);
    const int next = 1 - statistics.current;
    D3DLOCKED_RECT locked = {};
    if (FAILED(statistics.images[next]->LockRect(0, &locked, nullptr, D3DLOCK_DISCARD)))
        return false;
    const size_t rowBytes = statistics.imageWidth * sizeof(uint32_t);
    for (UINT row = 0; row < statistics.imageHeight; ++row)
        std::memcpy(static_cast<char*>(locked.pBits) + static_cast<size_t>(row) * locked.Pitch,
                    statistics.pixels.data() + static_cast<size_t>(row) * statistics.imageWidth,
                    rowBytes);
    statistics.images[next]->UnlockRect(0);
    statistics.current = next;
    statistics.shownExtent = extent;
    statistics.imageCurrent = true;
    statistics.secondsSinceRefresh = 0.0f;
    return true;
}

}  // namespace

void ShowFrameStatistics(bool shown)
{
    // Shown again, the figures are those of the frame that shows them.
    if (shown && !g_statistics.shown)
        g_statistics.imageCurrent = false;
    g_statistics.shown = shown;
    if (shown && g_statistics.fontHeight == 0 && g_graphics.device) {
        MakeFontAndImages();
        if (!g_statistics.imageStates)
            MakeStateBlocks();
    }
}

bool FrameStatisticsShown()
{
    return g_statistics.shown;
}

void RecordFrameTime(float seconds)
{
    g_statistics.times.Add(seconds);
    g_statistics.secondsSinceRefresh += seconds;
}

void DrawFrameStatistics()
{
    StatisticsText& statistics = g_statistics;
    if (!statistics.shown || statistics.fontHeight == 0 || !statistics.imageStates ||
        !statistics.savedStates)
        return;
    const bool due = !statistics.imageCurrent || statistics.secondsSinceRefresh >= kRefreshSeconds;
    if (due && !RefreshImage())
        return;
    IDirect3DDevice9* device = g_graphics.device;
    if (FAILED(statistics.savedStates->Capture()))
        return;
    statistics.imageStates->Apply();
    device->SetVertexShader(nullptr);
    device->SetPixelShader(nullptr);
    device->SetFVF(kQuadFvf);
    device->SetTexture(0, statistics.images[statistics.current]);
    const float margin = static_cast<float>(statistics.fontHeight / 2);
    // Half a pixel up and left: each texel's centre on a pixel's centre.
    const float left = margin - 0.5f;
    const float top = static_cast<float>(BackBufferHeight()) -
                      static_cast<float>(statistics.font.lineHeight * kFrameStatisticsLines) -
                      margin - 0.5f;
    const TextExtent& extent = statistics.shownExtent;
    const float right = left + static_cast<float>(extent.width);
    const float bottom = top + static_cast<float>(extent.height);
    const float u = static_cast<float>(extent.width) / static_cast<float>(statistics.imageWidth);
    const float v = static_cast<float>(extent.height) / static_cast<float>(statistics.imageHeight);
    // Clockwise on screen, as the default culling keeps it.
    const QuadVertex quad[4] = {
        {left, top, 0.0f, 1.0f, 0.0f, 0.0f},
        {right, top, 0.0f, 1.0f, u, 0.0f},
        {left, bottom, 0.0f, 1.0f, 0.0f, v},
        {right, bottom, 0.0f, 1.0f, u, v},
    };
    device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(QuadVertex));
    statistics.savedStates->Apply();
}

const char* FrameStatisticsText()
{
    return g_statistics.text;
}

void ReleaseStatisticsDeviceObjects()
{
    // A reset fails while a state block or a default-pool texture exists.
    ReleaseStateBlocks();
    ReleaseImages();
}

void RestoreStatisticsDeviceObjects()
{
    if (g_statistics.fontHeight == 0)
        return;
    MakeStateBlocks();
    // The figures name the new back buffer.
    if (FontHeightFor(BackBufferHeight()) != g_statistics.fontHeight)
        MakeFontAndImages();
    else if (!MakeImages())
        g_statistics.fontHeight = 0;
}

void ReleaseFrameStatistics()
{
    ReleaseStateBlocks();
    ReleaseImages();
    g_statistics.font = TextFont{};
    g_statistics.pixels = {};
    g_statistics.fontHeight = 0;
    g_statistics.shown = false;
}
