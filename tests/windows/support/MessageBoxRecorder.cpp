/*
 * A CBT hook on the constructing thread catches each dialog as it is activated, copies its
 * caption, text, owner and icon into boxes_, and answers OK, so that a modal message box returns
 * without a user. Windows hands the hook procedure no context, so it finds boxes_ through the
 * thread's t_boxes, set before the hook is installed.
 */
#include "tests/windows/support/MessageBoxRecorder.h"

namespace {

thread_local MessageBoxRecorder* t_recorder = nullptr;
thread_local std::vector<RecordedMessageBox>* t_boxes = nullptr;

bool IsDialog(HWND window)
{
    char className[64] = {};
    GetClassNameA(window, className, sizeof className);
    // "#32770" is the system's window class for dialogs, message boxes included.
    return std::string(className) == "#32770";
}

bool ShowsIcon(HWND box, LPCSTR icon)
{
    // The message box's icon control has the id 0x14 and holds a shared icon.
    const HICON shown = reinterpret_cast<HICON>(SendDlgItemMessageA(box, 0x14, STM_GETICON, 0, 0));
    // Shared icons have one handle per process, so equal handles mean the same icon.
    return shown && shown == LoadIconA(nullptr, icon);
}

}  // namespace

MessageBoxRecorder::MessageBoxRecorder()
{
    t_recorder = this;
    t_boxes = &boxes_;
    hook_ = SetWindowsHookExA(WH_CBT, Hook, nullptr, GetCurrentThreadId());
}

MessageBoxRecorder::~MessageBoxRecorder()
{
    if (hook_)
        UnhookWindowsHookEx(hook_);
    // One recorder at a time per thread: the pointers are cleared, not handed back to an earlier
    // one.
    t_recorder = nullptr;
    t_boxes = nullptr;
}

LRESULT CALLBACK MessageBoxRecorder::Hook(int code, WPARAM wParam, LPARAM lParam)
{
    // The box is complete when it is activated: caption, text and icon are set.
    if (code == HCBT_ACTIVATE && t_boxes) {
        HWND box = reinterpret_cast<HWND>(wParam);
        if (IsDialog(box)) {
            RecordedMessageBox record;
            char buffer[4096] = {};
            GetWindowTextA(box, buffer, sizeof buffer);
            record.caption = buffer;
            // Emptied so that a failed read of the text does not record the caption twice.
            buffer[0] = 0;
            GetDlgItemTextA(box, 0xFFFF, buffer, sizeof buffer);
            record.text = buffer;
            record.owner = GetWindow(box, GW_OWNER);
            record.errorIcon = ShowsIcon(box, IDI_ERROR);
            record.warningIcon = ShowsIcon(box, IDI_WARNING);
            t_boxes->push_back(record);
            // Posted, not sent: the box handles it in its own loop, after this activation has
            // finished.
            PostMessageA(box, WM_COMMAND, IDOK, 0);
        }
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}
