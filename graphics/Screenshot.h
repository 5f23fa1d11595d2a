#pragma once
// F12's screenshot: the back buffer of the next frame as it is presented
// (with the frame statistics only when they are shown), written as a PNG to
// a new file in screenshots/ of the working directory (graphics/
// ScreenshotName.h), the folder made when missing. An existing file is never
// overwritten: a taken name gets the next number. A picture that cannot be
// read back, encoded or written shows one "No Screenshot" box that names the
// file and the reason; the frames go on.

// The next frame is taken.
void RequestScreenshot();
// For the frame's end: copies the back buffer while it still holds the
// frame, before Present, when a screenshot was asked for.
void CaptureRequestedScreenshot();
// After Present: encodes and writes what was copied, if anything.
void WriteCapturedScreenshot();
// The file that the last screenshot went to; empty before one succeeded.
const char* LastScreenshotPath();
// Releases a copy not yet written; safe when there is none.
void ReleaseScreenshot();
