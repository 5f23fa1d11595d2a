#pragma once
// Shared by the camera, sprite and scene tests: a device made as start-up
// makes it, at a chosen back-buffer size, and keys held through the
// platform's own input path.
#include "tests/windows/support/DeviceFaultInjection.h"
#include "tests/windows/support/TestWindow.h"

#include <d3d9.h>

#include <cstdint>
#include <memory>
#include <vector>

// Settings as if settings.ini had asked for width by height (windowed), a
// window of that outer size, the interface and the device of g_graphics made
// by CreateGraphicsDevice, the main window set and the start-up sampler
// filters; no scene loaded. ShutDownGraphics at the end.
class SceneDevice {
public:
    explicit SceneDevice(uint32_t width = 640, uint32_t height = 480);
    ~SceneDevice();
    SceneDevice(const SceneDevice&) = delete;
    SceneDevice& operator=(const SceneDevice&) = delete;

    bool Created() const;
    HWND Window() const { return window_.Handle(); }

private:
    TestWindow window_;
};

// Back-buffer pixels, row by row, and their channels.
struct BackBuffer {
    uint32_t width = 0;
    uint32_t height = 0;
    std::vector<D3DCOLOR> pixels;  // empty when the read failed

    D3DCOLOR At(uint32_t x, uint32_t y) const { return pixels[size_t(y) * width + x]; }
};
BackBuffer ReadBack(IDirect3DDevice9* device);

// While it lives, every Present on the device of g_graphics first reads the
// back buffer back: the discard swap effect leaves nothing to read after it.
class PresentCapture {
public:
    PresentCapture();
    ~PresentCapture();
    PresentCapture(const PresentCapture&) = delete;
    PresentCapture& operator=(const PresentCapture&) = delete;

    const BackBuffer& LastFrame() const;
    int Presents() const;

private:
    std::unique_ptr<VtableEntrySwap> swap_;
};
inline int Red(D3DCOLOR c) { return int(c >> 16 & 0xFF); }
inline int Green(D3DCOLOR c) { return int(c >> 8 & 0xFF); }
inline int Blue(D3DCOLOR c) { return int(c & 0xFF); }

// Holds the keys down through SendInput, which updates the desktop's
// asynchronous key state as a real keyboard does, and releases them at the
// end. The state is shared by every process on the desktop: tests that hold
// keys take the ctest resource lock "keyboard".
class HeldKeys {
public:
    // Letters are their own virtual-key codes: HeldKeys({'A', 'D'}).
    explicit HeldKeys(const std::vector<int>& virtualKeys);
    ~HeldKeys();
    HeldKeys(const HeldKeys&) = delete;
    HeldKeys& operator=(const HeldKeys&) = delete;

private:
    std::vector<int> keys_;
};

// Presses and releases the key; afterwards the key is up but the platform
// remembers that it went down since the last query.
void TapKey(int virtualKey);
