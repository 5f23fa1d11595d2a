#pragma once
// What the program-side benchmarks share: the clock, a window made as the
// program makes its own, message pumping, waiting for the device, options.
#include <windows.h>

#include <d3d9.h>

#include <string>

// Seconds on the performance counter.
double Now();

// A window of the program's own styles and its configured outer size, shown.
// The back buffer of a device made for it has the configured size.
HWND OpenProgramWindow();
void CloseProgramWindow(HWND window);
// Handles every waiting message of this thread, as the frame loop does.
void PumpMessages();

// While one lives, every message box that this thread shows is closed as
// soon as it appears and printed as a note: a bench never waits for a user.
class MessageBoxCloser {
public:
    MessageBoxCloser();
    ~MessageBoxCloser();
    MessageBoxCloser(const MessageBoxCloser&) = delete;
    MessageBoxCloser& operator=(const MessageBoxCloser&) = delete;

private:
    HHOOK hook_ = nullptr;
};

// Blocks until the device has finished the work issued so far.
void WaitForDevice(IDirect3DDevice9* device);

// "640x480": the configured back-buffer size.
std::string SizeLabel();

// --name N among the arguments, or the fallback.
int IntOption(int argc, char** argv, const char* name, int fallback);
