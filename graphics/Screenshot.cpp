/*
 * Copies a requested frame out of the back buffer and saves it as a PNG, in two steps around
 * Present. RequestScreenshot sets a flag, CaptureRequestedScreenshot clears it and leaves a
 * system-memory copy in g_screenshot, and WriteCapturedScreenshot encodes that copy and writes it
 * under a new name. Both steps return at once when there is nothing for them, so they can run
 * every frame.
 */
#include "graphics/Screenshot.h"

#include "graphics/GraphicsContext.h"
#include "graphics/SafeRelease.h"
#include "files/SystemError.h"
#include "graphics/ScreenshotName.h"
#include "report/ReportProblem.h"

#include <d3dx9tex.h>

#include <cstdio>

namespace {

constexpr uint32_t kMostAttempts = 1000;

struct Screenshot {
    bool requested = false;
    IDirect3DSurface9* copy = nullptr;  // system memory, written after Present
    char lastPath[MAX_PATH] = "";
};
Screenshot g_screenshot;

void Report(const char* path, const char* reason)
{
    char text[MAX_PATH + 512];
    std::snprintf(text, sizeof text, "The screenshot could not be written to %s:\n%s", path,
                  reason);
    ReportProblem("No Screenshot", text, g_graphics.mainWindow);
}

void ReportSystemError(const char* path, DWORD error)
{
    Report(path, SystemErrorText(error).c_str());
}

// Writes the whole of `bytes` to a file that did not exist; on false `path`
// names the file tried and the system's error is in GetLastError.
bool WriteNewFile(const void* bytes, DWORD size, char* path, size_t pathSize)
{
    SYSTEMTIME now;
    GetLocalTime(&now);
    LocalTime time;
    time.year = now.wYear;
    time.month = now.wMonth;
    time.day = now.wDay;
    time.hour = now.wHour;
    time.minute = now.wMinute;
    time.second = now.wSecond;
    // A folder that exists already is no failure. After any other error the first name is still
    // put in `path`, so that the box can name a file.
    if (!CreateDirectoryA(kScreenshotFolder, nullptr) && GetLastError() != ERROR_ALREADY_EXISTS) {
        ScreenshotPath(path, pathSize, time, 1);
        return false;
    }
    for (uint32_t attempt = 1; attempt <= kMostAttempts; ++attempt) {
        ScreenshotPath(path, pathSize, time, attempt);
        // CREATE_NEW claims the name: a file that exists, however it came
        // there, is left alone.
        HANDLE file = CreateFileA(path, GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file == INVALID_HANDLE_VALUE) {
            // Only a taken name leads to the next number; any other error ends the search at once.
            if (GetLastError() == ERROR_FILE_EXISTS)
                continue;
            return false;
        }
        DWORD written = 0;
        const bool whole = WriteFile(file, bytes, size, &written, nullptr) && written == size;
        // Saved here because CloseHandle and DeleteFileA may replace the thread's last error.
        const DWORD error = whole ? ERROR_SUCCESS : GetLastError();
        const bool closed = CloseHandle(file) != FALSE;
        if (whole && closed)
            return true;
        // Half a picture is no picture (a full disk, say).
        DeleteFileA(path);
        // Written whole but not closed gives a write fault, a failed write keeps its own error,
        // and a short write without one counts as a full disk.
        SetLastError(whole ? ERROR_WRITE_FAULT : (error ? error : ERROR_DISK_FULL));
        return false;
    }
    // Reached only when all 1000 names for this second are taken.
    SetLastError(ERROR_FILE_EXISTS);
    return false;
}

}  // namespace

void RequestScreenshot()
{
    g_screenshot.requested = true;
}

void CaptureRequestedScreenshot()
{
    Screenshot& screenshot = g_screenshot;
    if (!screenshot.requested)
        return;
    // Cleared before anything can fail, so that one request shows at most one box here, not one
    // every frame.
    screenshot.requested = false;
    IDirect3DDevice9* device = g_graphics.device;
    IDirect3DSurface9* backBuffer = nullptr;
    D3DSURFACE_DESC description = {};
    SafeRelease(screenshot.copy);
    // The copy takes the back buffer's size and format because GetRenderTargetData neither scales
    // nor converts.
    if (FAILED(device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &backBuffer)) ||
        FAILED(backBuffer->GetDesc(&description)) ||
        FAILED(device->CreateOffscreenPlainSurface(description.Width, description.Height,
                                                   description.Format, D3DPOOL_SYSTEMMEM,
                                                   &screenshot.copy, nullptr)) ||
        FAILED(device->GetRenderTargetData(backBuffer, screenshot.copy))) {
        SafeRelease(screenshot.copy);
        SafeRelease(backBuffer);
        Report(kScreenshotFolder, "DirectX could not read the back buffer back");
        return;
    }
    SafeRelease(backBuffer);
}

void WriteCapturedScreenshot()
{
    Screenshot& screenshot = g_screenshot;
    if (!screenshot.copy)
        return;
    ID3DXBuffer* png = nullptr;
    const HRESULT encoded =
        D3DXSaveSurfaceToFileInMemory(&png, D3DXIFF_PNG, screenshot.copy, nullptr, nullptr);
    // Released whether or not the encoding worked, so that no return below leaves it for the next
    // frame.
    SafeRelease(screenshot.copy);
    char path[MAX_PATH] = "";
    if (FAILED(encoded) || !png) {
        SafeRelease(png);
        char reason[64];
        std::snprintf(reason, sizeof reason, "D3DX could not encode it as PNG (0x%08lX)",
                      static_cast<unsigned long>(encoded));
        Report(kScreenshotFolder, reason);
        return;
    }
    const bool written =
        WriteNewFile(png->GetBufferPointer(), png->GetBufferSize(), path, sizeof path);
    // Read before the buffer is released, which might change it.
    const DWORD error = GetLastError();
    SafeRelease(png);
    if (!written) {
        ReportSystemError(path, error);
        return;
    }
    // Reached only on success, so after a failure LastScreenshotPath still gives the earlier
    // picture.
    std::snprintf(screenshot.lastPath, sizeof screenshot.lastPath, "%s", path);
}

const char* LastScreenshotPath()
{
    return g_screenshot.lastPath;
}

void ReleaseScreenshot()
{
    SafeRelease(g_screenshot.copy);
    g_screenshot.requested = false;
}
