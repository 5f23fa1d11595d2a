#pragma once
// The keys that act on the display, taken from the main window's messages
// (so only while it has the focus): F1 shows or hides the frame statistics,
// F12 takes a screenshot of the next frame, Alt+Enter switches between a
// window and full screen. The camera's keys are not among them, and none of
// these reaches it.
#include <windows.h>

// Hands the device the frame's end (statistics, screenshot) and what a reset
// does for them; after a successful StartUpGraphics.
void InstallDisplayKeys();
// For the window procedure: true when the message was one of these keys
// (or Alt's menu key in full screen), with the procedure's `result`.
bool HandleDisplayKeyMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result);
// In the idle pass, before the frame: makes a switch that Alt+Enter asked
// for. The frame that follows is drawn in the new mode, or, when the reset
// failed, not at all until a later reset succeeds.
void RunPendingDisplaySwitch();
