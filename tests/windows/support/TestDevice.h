#pragma once
// A device made as start-up makes it (CreateGraphicsDevice, windowed, 800 by
// 600) without loading the scene, with the context's main window set, for
// tests of the parts that create through g_graphics. Shut down at the end.
#include "tests/windows/support/TestWindow.h"

#include <d3d9.h>

#include <vector>

class TestDevice {
public:
    TestDevice();
    ~TestDevice();
    TestDevice(const TestDevice&) = delete;
    TestDevice& operator=(const TestDevice&) = delete;

    bool Created() const;
    HWND Window() const { return window_.Handle(); }

private:
    TestWindow window_;
};

// Width x height pixels of the back buffer, read back through a system-memory
// surface; empty when the read fails.
std::vector<D3DCOLOR> ReadBackBuffer(IDirect3DDevice9* device);
