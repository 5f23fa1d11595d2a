#include "graphics/StatisticsText.h"

#include "graphics/GraphicsContext.h"
#include "graphics/SafeRelease.h"

#include <d3dx9core.h>

#include <algorithm>

namespace {

constexpr D3DCOLOR kTextColor = D3DCOLOR_ARGB(255, 255, 255, 96);
constexpr D3DCOLOR kShadowColor = D3DCOLOR_ARGB(255, 0, 0, 0);
constexpr int kLines = 3;

struct StatisticsText {
    bool shown = false;
    ID3DXFont* font = nullptr;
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
    statistics.font->DrawTextA(nullptr, statistics.text, -1, &shadow, DT_LEFT | DT_NOCLIP,
                               kShadowColor);
    statistics.font->DrawTextA(nullptr, statistics.text, -1, &place, DT_LEFT | DT_NOCLIP,
                               kTextColor);
}

const char* FrameStatisticsText()
{
    return g_statistics.text;
}

void ReleaseStatisticsFontObjects()
{
    if (g_statistics.font)
        g_statistics.font->OnLostDevice();
}

void RestoreStatisticsFontObjects()
{
    if (!g_statistics.font)
        return;
    if (FontHeightFor(BackBufferHeight()) == g_statistics.fontHeight) {
        g_statistics.font->OnResetDevice();
        return;
    }
    SafeRelease(g_statistics.font);
    MakeFont();
}

void ReleaseFrameStatistics()
{
    SafeRelease(g_statistics.font);
    g_statistics.shown = false;
    g_statistics.fontHeight = 0;
}
