#include "graphics/StatisticsText.h"

#include "graphics/GraphicsContext.h"
#include "graphics/SafeRelease.h"

#include <d3dx9core.h>

#include <algorithm>

namespace {

constexpr D3DCOLOR kTextColor = D3DCOLOR_ARGB(255, 255, 255, 96);
constexpr D3DCOLOR kShadowColor = D3DCOLOR_ARGB(255, 0, 0, 0);
constexpr int kLines = 3;

// The device state that a D3DX sprite sets in Begin, as its documentation
// lists it (the shaders, the declaration and the transforms aside, which
// every frame sets or does not use). The sprite is told not to save and
// restore the whole state, which costs more than the text itself; a state
// block of these alone puts them back.
constexpr D3DRENDERSTATETYPE kSpriteRenderStates[] = {
    D3DRS_ALPHABLENDENABLE,
    D3DRS_ALPHAFUNC,
    D3DRS_ALPHAREF,
    D3DRS_ALPHATESTENABLE,
    D3DRS_BLENDOP,
    D3DRS_CLIPPING,
    D3DRS_CLIPPLANEENABLE,
    D3DRS_COLORWRITEENABLE,
    D3DRS_CULLMODE,
    D3DRS_DESTBLEND,
    D3DRS_DIFFUSEMATERIALSOURCE,
    D3DRS_ENABLEADAPTIVETESSELLATION,
    D3DRS_FILLMODE,
    D3DRS_FOGENABLE,
    D3DRS_INDEXEDVERTEXBLENDENABLE,
    D3DRS_LIGHTING,
    D3DRS_RANGEFOGENABLE,
    D3DRS_SEPARATEALPHABLENDENABLE,
    D3DRS_SHADEMODE,
    D3DRS_SPECULARENABLE,
    D3DRS_SRCBLEND,
    D3DRS_SRGBWRITEENABLE,
    D3DRS_STENCILENABLE,
    D3DRS_VERTEXBLEND,
    D3DRS_WRAP0,
};
constexpr D3DSAMPLERSTATETYPE kSpriteSamplerStates[] = {
    D3DSAMP_ADDRESSU,    D3DSAMP_ADDRESSV,      D3DSAMP_MAGFILTER,
    D3DSAMP_MAXMIPLEVEL, D3DSAMP_MAXANISOTROPY, D3DSAMP_MINFILTER,
    D3DSAMP_MIPFILTER,   D3DSAMP_MIPMAPLODBIAS, D3DSAMP_SRGBTEXTURE,
};
constexpr struct {
    DWORD stage;
    D3DTEXTURESTAGESTATETYPE type;
} kSpriteStageStates[] = {
    {0, D3DTSS_ALPHAARG1},     {0, D3DTSS_ALPHAARG2},
    {0, D3DTSS_ALPHAOP},       {0, D3DTSS_COLORARG1},
    {0, D3DTSS_COLORARG2},     {0, D3DTSS_COLOROP},
    {0, D3DTSS_TEXCOORDINDEX}, {0, D3DTSS_TEXTURETRANSFORMFLAGS},
    {1, D3DTSS_ALPHAOP},       {1, D3DTSS_COLOROP},
};

struct StatisticsText {
    bool shown = false;
    ID3DXFont* font = nullptr;
    // Both passes of the text in one batch: one save and restore of the
    // device's state instead of one for each.
    ID3DXSprite* sprite = nullptr;
    IDirect3DStateBlock9* spriteStates = nullptr;  // kSprite*States, captured each frame
    UINT fontHeight = 0;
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

// A block of the sprite's states, recorded by setting each to the value it
// has, so that recording changes nothing.
void MakeSpriteStateBlock()
{
    IDirect3DDevice9* device = g_graphics.device;
    if (FAILED(device->BeginStateBlock()))
        return;
    for (D3DRENDERSTATETYPE state : kSpriteRenderStates) {
        DWORD value = 0;
        device->GetRenderState(state, &value);
        device->SetRenderState(state, value);
    }
    for (D3DSAMPLERSTATETYPE state : kSpriteSamplerStates) {
        DWORD value = 0;
        device->GetSamplerState(0, state, &value);
        device->SetSamplerState(0, state, value);
    }
    for (const auto& state : kSpriteStageStates) {
        DWORD value = 0;
        device->GetTextureStageState(state.stage, state.type, &value);
        device->SetTextureStageState(state.stage, state.type, value);
    }
    if (FAILED(device->EndStateBlock(&g_statistics.spriteStates)))
        g_statistics.spriteStates = nullptr;
}

UINT BackBufferHeight()
{
    return g_graphics.presentParameters.BackBufferHeight;
}

void MakeFont()
{
    const UINT height = FontHeightFor(BackBufferHeight());
    if (FAILED(D3DXCreateFontW(g_graphics.device, static_cast<INT>(height), 0, FW_BOLD, 1, FALSE,
                               DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, DEFAULT_QUALITY,
                               FIXED_PITCH | FF_MODERN, L"Courier New", &g_statistics.font))) {
        g_statistics.font = nullptr;
        return;
    }
    g_statistics.fontHeight = height;
    if (!g_statistics.sprite && FAILED(D3DXCreateSprite(g_graphics.device, &g_statistics.sprite)))
        g_statistics.sprite = nullptr;
    if (!g_statistics.spriteStates)
        MakeSpriteStateBlock();
}

}  // namespace

void ShowFrameStatistics(bool shown)
{
    g_statistics.shown = shown;
    if (shown && !g_statistics.font && g_graphics.device)
        MakeFont();
}

bool FrameStatisticsShown()
{
    return g_statistics.shown;
}

void RecordFrameTime(float seconds)
{
    g_statistics.times.Add(seconds);
}

void DrawFrameStatistics()
{
    StatisticsText& statistics = g_statistics;
    if (!statistics.shown)
        return;
    const D3DPRESENT_PARAMETERS& parameters = g_graphics.presentParameters;
    DisplayFacts display;
    display.width = parameters.BackBufferWidth;
    display.height = parameters.BackBufferHeight;
    display.windowed = parameters.Windowed != FALSE;
    FormatFrameStatistics(statistics.text, sizeof statistics.text, statistics.times.Summarize(),
                          display, g_graphics.frameCounts);
    if (!statistics.font)
        return;
    const LONG margin = static_cast<LONG>(statistics.fontHeight / 2);
    const LONG top = static_cast<LONG>(display.height) -
                     static_cast<LONG>(statistics.fontHeight) * kLines - margin;
    RECT shadow = {margin + 1, top + 1, static_cast<LONG>(display.width),
                   static_cast<LONG>(display.height)};
    RECT place = {margin, top, static_cast<LONG>(display.width), static_cast<LONG>(display.height)};
    // Without its sprite and state block the font saves and restores the
    // whole state itself.
    ID3DXSprite* sprite = statistics.spriteStates ? statistics.sprite : nullptr;
    if (sprite && (FAILED(statistics.spriteStates->Capture()) ||
                   FAILED(sprite->Begin(D3DXSPRITE_ALPHABLEND | D3DXSPRITE_SORT_TEXTURE |
                                        D3DXSPRITE_DONOTSAVESTATE))))
        sprite = nullptr;
    statistics.font->DrawTextA(sprite, statistics.text, -1, &shadow, DT_LEFT | DT_NOCLIP,
                               kShadowColor);
    statistics.font->DrawTextA(sprite, statistics.text, -1, &place, DT_LEFT | DT_NOCLIP,
                               kTextColor);
    if (sprite) {
        sprite->End();
        statistics.spriteStates->Apply();
    }
}

const char* FrameStatisticsText()
{
    return g_statistics.text;
}

void ReleaseStatisticsFontObjects()
{
    if (g_statistics.font)
        g_statistics.font->OnLostDevice();
    if (g_statistics.sprite)
        g_statistics.sprite->OnLostDevice();
    // A reset fails while a state block exists.
    SafeRelease(g_statistics.spriteStates);
}

void RestoreStatisticsFontObjects()
{
    if (g_statistics.sprite)
        g_statistics.sprite->OnResetDevice();
    if (!g_statistics.font)
        return;
    MakeSpriteStateBlock();
    if (FontHeightFor(BackBufferHeight()) == g_statistics.fontHeight) {
        g_statistics.font->OnResetDevice();
        return;
    }
    SafeRelease(g_statistics.font);
    MakeFont();
}

void ReleaseFrameStatistics()
{
    SafeRelease(g_statistics.spriteStates);
    SafeRelease(g_statistics.sprite);
    SafeRelease(g_statistics.font);
    g_statistics.shown = false;
    g_statistics.fontHeight = 0;
}
