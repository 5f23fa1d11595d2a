#pragma once
// F1's frame statistics on screen: the figures of graphics/FrameStatistics.h
// written with a D3DX font in the bottom-left corner, over everything the
// frame drew. Off at start-up; while off, a frame makes no call for them.
// The font is made the first time they are shown and lives until shut-down;
// a frame with them on formats into a fixed buffer and allocates nothing.
#include "graphics/FrameStatistics.h"

// Shows or hides them; shown, the font is made on the device of g_graphics
// if it does not exist yet (a font that cannot be made leaves them blank).
void ShowFrameStatistics(bool shown);
bool FrameStatisticsShown();
// The time of one frame, each idle pass, whether they are shown or not, so
// that they start with the last second's figures.
void RecordFrameTime(float seconds);
// Writes the figures of this frame's counts (g_graphics.frameCounts) and of
// the last second's times, when shown. Inside the scene, last in it.
void DrawFrameStatistics();
// The last text drawn; empty before the first.
const char* FrameStatisticsText();
// Around a reset: the font's device objects given back and made again, made
// anew when the back buffer's height asks for another size.
void ReleaseStatisticsFontObjects();
void RestoreStatisticsFontObjects();
// Releases the font and hides the statistics; safe when there is none.
void ReleaseFrameStatistics();
