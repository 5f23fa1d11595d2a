#pragma once
// What the program-side benchmarks share: the clock, a window made as the
// program makes its own, waiting for the device, timing frames, options. The
// window, message pumping, the frame step and the message-box reader come
// from testsupport/.
#include "testsupport/FrameStep.h"
#include "testsupport/TestWindow.h"

#include <windows.h>

#include <d3d9.h>

#include <string>

// Seconds on the performance counter.
double Now();

// A window of the program's own styles and its configured outer size, shown.
// The back buffer of a device made for it has the configured size.
HWND OpenProgramWindow();
void CloseProgramWindow(HWND window);

// Blocks until the device has finished the work issued so far.
void WaitForDevice(IDirect3DDevice9* device);

// The mean seconds of `count` calls of frame(). With a device, the time runs
// until the device has also finished their work; without, it ends when the
// last call returns, with the work still queued.
template <typename Frame>
double SecondsPerFrame(Frame frame, int count, IDirect3DDevice9* finishing = nullptr)
{
    const double start = Now();
    for (int i = 0; i < count; ++i)
        frame();
    if (finishing)
        WaitForDevice(finishing);
    return (Now() - start) / count;
}

// The frames that the frame benchmarks time, for SecondsPerFrame. A full
// frame is the frame loop's step (messages pumped); an empty one pumps the
// messages and only clears and presents, on the same device and back buffer;
// the own-code frame is the full step without the messages, so that what it
// costs is the program's alone.
void FullFrame();
void EmptyFrame();
void OwnCodeFrame();

// "640x480": the configured back-buffer size.
std::string SizeLabel();

// --name N among the arguments, or the fallback.
int IntOption(int argc, char** argv, const char* name, int fallback);
