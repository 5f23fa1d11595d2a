#include "bench/game/BenchSupport.h"

#include "bench/common/FigureLog.h"
#include "settings/SettingsStore.h"

#include <cstdlib>
#include <cstring>

double Now()
{
    static const double secondsPerCount = [] {
        LARGE_INTEGER frequency;
        QueryPerformanceFrequency(&frequency);
        return 1.0 / static_cast<double>(frequency.QuadPart);
    }();
    LARGE_INTEGER count;
    QueryPerformanceCounter(&count);
    return static_cast<double>(count.QuadPart) * secondsPerCount;
}

HWND OpenProgramWindow()
{
    static const char* kClass = "Bench Window Class";
    static bool registered = false;
    if (!registered) {
        WNDCLASSEXA windowClass = {};
        windowClass.cbSize = sizeof windowClass;
        windowClass.lpfnWndProc = DefWindowProcA;
        windowClass.hInstance = GetModuleHandleA(nullptr);
        windowClass.hCursor = LoadCursorA(nullptr, IDC_ARROW);
        windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
        windowClass.lpszClassName = kClass;
        RegisterClassExA(&windowClass);
        registered = true;
    }
    HWND window = CreateWindowExA(WS_EX_OVERLAPPEDWINDOW, kClass, "My Game Window",
                                  WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX, 0, 0,
                                  static_cast<int>(SettingsStore::Width()),
                                  static_cast<int>(SettingsStore::Height()), nullptr, nullptr,
                                  GetModuleHandleA(nullptr), nullptr);
    ShowWindow(window, SW_SHOW);
    UpdateWindow(window);
    PumpMessages();
    return window;
}

void CloseProgramWindow(HWND window)
{
    if (window)
        DestroyWindow(window);
    PumpMessages();
}

void PumpMessages()
{
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
}

namespace {

LRESULT CALLBACK CloseMessageBoxes(int code, WPARAM wParam, LPARAM lParam)
{
    // A box is complete, caption and text set, once it is activated.
    if (code == HCBT_ACTIVATE) {
        HWND box = reinterpret_cast<HWND>(wParam);
        char className[16] = {};
        GetClassNameA(box, className, sizeof className);
        if (std::strcmp(className, "#32770") == 0) {
            char caption[256] = {};
            char text[1024] = {};
            GetWindowTextA(box, caption, sizeof caption);
            GetDlgItemTextA(box, 0xFFFF, text, sizeof text);
            PrintNote(std::string("message box \"") + caption + "\": " + text);
            PostMessageA(box, WM_COMMAND, IDOK, 0);
        }
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

}  // namespace

MessageBoxCloser::MessageBoxCloser()
{
    hook_ = SetWindowsHookExA(WH_CBT, CloseMessageBoxes, nullptr, GetCurrentThreadId());
}

MessageBoxCloser::~MessageBoxCloser()
{
    if (hook_)
        UnhookWindowsHookEx(hook_);
}

void WaitForDevice(IDirect3DDevice9* device)
{
    IDirect3DQuery9* query = nullptr;
    if (FAILED(device->CreateQuery(D3DQUERYTYPE_EVENT, &query)))
        return;
    query->Issue(D3DISSUE_END);
    while (query->GetData(nullptr, 0, D3DGETDATA_FLUSH) == S_FALSE)
        SwitchToThread();
    query->Release();
}

std::string SizeLabel()
{
    return std::to_string(SettingsStore::Width()) + "x" + std::to_string(SettingsStore::Height());
}

int IntOption(int argc, char** argv, const char* name, int fallback)
{
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], name) == 0)
            return std::atoi(argv[i + 1]);
    return fallback;
}
