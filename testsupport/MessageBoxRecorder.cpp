#include "testsupport/MessageBoxRecorder.h"

#include <utility>

namespace {

thread_local MessageBoxRecorder* t_recorder = nullptr;
thread_local std::vector<RecordedMessageBox>* t_boxes = nullptr;
thread_local const std::string* t_refusedClass = nullptr;

// A dialog of this thread. Under Wine the hook also sees other processes'
// boxes being activated and destroyed (parallel tests share one display):
// those are neither recorded nor closed.
bool IsDialog(HWND window)
{
    if (GetWindowThreadProcessId(window, nullptr) != GetCurrentThreadId())
        return false;
    char className[64] = {};
    GetClassNameA(window, className, sizeof className);
    return std::string(className) == "#32770";
}

bool ShowsIcon(HWND box, LPCSTR icon)
{
    // The box's icon control holds a shared system icon; Windows gives the
    // control the id 0x14, Wine 0x440.
    const HICON expected = LoadIconA(nullptr, icon);
    for (int control : {0x14, 0x440}) {
        const HICON shown =
            reinterpret_cast<HICON>(SendDlgItemMessageA(box, control, STM_GETICON, 0, 0));
        if (shown && shown == expected)
            return true;
    }
    return false;
}

}  // namespace

RecordedMessageBox ReadMessageBox(HWND box)
{
    // Read wide and given back in UTF-8, as the program writes its messages.
    const auto utf8 = [](const wchar_t* text) {
        std::string bytes(static_cast<size_t>(WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0,
                                                                  nullptr, nullptr)),
                          '\0');
        if (!bytes.empty()) {
            WideCharToMultiByte(CP_UTF8, 0, text, -1, &bytes[0], int(bytes.size()), nullptr,
                                nullptr);
            bytes.pop_back();
        }
        return bytes;
    };
    RecordedMessageBox record;
    std::vector<wchar_t> buffer(65536, L'\0');
    GetWindowTextW(box, buffer.data(), int(buffer.size()));
    record.caption = utf8(buffer.data());
    buffer[0] = 0;
    GetDlgItemTextW(box, 0xFFFF, buffer.data(), int(buffer.size()));
    record.text = utf8(buffer.data());
    record.owner = GetWindow(box, GW_OWNER);
    return record;
}

MessageBoxRecorder::MessageBoxRecorder(std::function<void(const RecordedMessageBox&)> onBox)
    : onBox_(std::move(onBox))
{
    t_recorder = this;
    t_boxes = &boxes_;
    t_refusedClass = &refusedClass_;
    hook_ = SetWindowsHookExA(WH_CBT, Hook, nullptr, GetCurrentThreadId());
}

MessageBoxRecorder::~MessageBoxRecorder()
{
    if (hook_)
        UnhookWindowsHookEx(hook_);
    t_recorder = nullptr;
    t_boxes = nullptr;
    t_refusedClass = nullptr;
}

LRESULT CALLBACK MessageBoxRecorder::Hook(int code, WPARAM wParam, LPARAM lParam)
{
    if (code == HCBT_CREATEWND && t_refusedClass && !t_refusedClass->empty()) {
        const CBT_CREATEWNDA* create = reinterpret_cast<CBT_CREATEWNDA*>(lParam);
        const LPCSTR name = create->lpcs->lpszClass;
        // A class given as an atom is not a name and is never refused.
        if (HIWORD(reinterpret_cast<ULONG_PTR>(name)) != 0 && *t_refusedClass == name)
            return 1;
    }
    if (code == HCBT_DESTROYWND && t_recorder)
        t_recorder->openBoxes_.erase(reinterpret_cast<HWND>(wParam));
    // The box is complete when it is activated: caption, text and icon are set.
    if (code == HCBT_ACTIVATE && t_boxes) {
        HWND box = reinterpret_cast<HWND>(wParam);
        // A box can be activated more than once before it has closed, when
        // another program's window takes the focus meanwhile: record it once,
        // and ask it to close each time.
        if (IsDialog(box) && !t_recorder->openBoxes_.insert(box).second) {
            PostMessageA(box, WM_COMMAND, IDOK, 0);
        } else if (IsDialog(box)) {
            RecordedMessageBox record = ReadMessageBox(box);
            record.errorIcon = ShowsIcon(box, IDI_ERROR);
            record.warningIcon = ShowsIcon(box, IDI_WARNING);
            t_boxes->push_back(record);
            if (t_recorder->onBox_)
                t_recorder->onBox_(record);
            PostMessageA(box, WM_COMMAND, IDOK, 0);
        }
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}
