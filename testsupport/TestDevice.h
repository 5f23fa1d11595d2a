#pragma once
// A device made as start-up makes it (CreateGraphicsDevice, windowed) on a
// window of its own, without loading the scene, for tests of the parts that
// create through g_graphics: the settings as if settings.ini had asked for
// the size, the interface and the device of g_graphics, and the context's
// main window set. ShutDownGraphics at the end.
#include "testsupport/TestWindow.h"

#include <d3d9.h>

#include <cstdint>
#include <vector>

enum class SamplerFilters {
    Default,  // the device's own
    StartUp,  // linear filters on samplers 0 to 7, as start-up sets them
};

class TestDevice {
public:
    explicit TestDevice(uint32_t width = 800, uint32_t height = 600,
                        SamplerFilters filters = SamplerFilters::Default);
    ~TestDevice();
    TestDevice(const TestDevice&) = delete;
    TestDevice& operator=(const TestDevice&) = delete;

    bool Created() const;
    HWND Window() const { return window_.Handle(); }

private:
    TestWindow window_;
};

enum class DepthBuffer { None, D16 };

// A device of this platform alone, without the program's code: the
// presentation parameters of the program's windowed device (a width by height
// X8R8G8B8 back buffer, discarded at each present), with a D16 depth buffer
// as the program has, or none; `behavior` as CreateDevice takes it. What
// CreateDevice returns; *device is null when it fails.
HRESULT CreateBareDevice(IDirect3D9* direct3D, HWND window, uint32_t width, uint32_t height,
                         DepthBuffer depth, DWORD behavior, IDirect3DDevice9** device);

// Back-buffer pixels, row by row, and their channels.
struct BackBuffer {
    uint32_t width = 0;
    uint32_t height = 0;
    std::vector<D3DCOLOR> pixels;  // empty when the read failed

    D3DCOLOR At(uint32_t x, uint32_t y) const { return pixels[size_t(y) * width + x]; }
};
inline int Red(D3DCOLOR c)
{
    return int(c >> 16 & 0xFF);
}
inline int Green(D3DCOLOR c)
{
    return int(c >> 8 & 0xFF);
}
inline int Blue(D3DCOLOR c)
{
    return int(c & 0xFF);
}

// The back buffer, read back through a system-memory surface.
BackBuffer ReadBack(IDirect3DDevice9* device);
// That surface: a copy of the back buffer, the caller's to release (to save
// it as a picture, say); null when the copy fails.
IDirect3DSurface9* CopyBackBuffer(IDirect3DDevice9* device);
// The pixels of a system-memory surface; empty when it cannot be locked.
BackBuffer ReadSurface(IDirect3DSurface9* surface);
