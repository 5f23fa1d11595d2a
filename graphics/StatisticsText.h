#pragma once
// F1's frame statistics on screen: the figures of graphics/FrameStatistics.h
// in the bottom-left corner, over everything the frame drew. Off at
// start-up; while off, a frame makes no call for them. Shown, the text is
// made again when they are shown and after each quarter of a second of
// frames: formatted into a fixed buffer, composed on the CPU with a system
// font (graphics/TextImage.h) and copied into a texture, which every frame
// draws as one quad. The font and the textures are made the first time they
// are shown and live until shut-down; a frame allocates nothing.
#include "graphics/FrameStatistics.h"

// Shows or hides them; shown, the font and the textures are made on the
// device of g_graphics if they do not exist yet (when they cannot be made,
// nothing is drawn).
void ShowFrameStatistics(bool shown);
bool FrameStatisticsShown();
// The time of one frame, each idle pass, whether they are shown or not, so
// that they start with the last second's figures; it also paces the text.
void RecordFrameTime(float seconds);
// When shown, draws the text, first made anew when it is due from this
// frame's counts (g_graphics.frameCounts) and the last second's times.
// Inside the scene, last in it.
void DrawFrameStatistics();
// The text on screen, as last made; empty before the first.
const char* FrameStatisticsText();
// Around a reset: the state blocks and the textures given back and made
// again, with the text for the new back buffer, and the font made anew when
// its height asks for another size.
void ReleaseStatisticsDeviceObjects();
void RestoreStatisticsDeviceObjects();
// Releases the font and the textures and hides the statistics; safe when
// there are none.
void ReleaseFrameStatistics();
