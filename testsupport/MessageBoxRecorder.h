#pragma once
// Records every message box that this thread shows while the recorder lives,
// and closes each one as soon as it appears, so that the real message box of
// the code under test runs and returns. Works through a CBT hook. The test of
// the reporting function reads what was shown, and the benchmarks print each
// box as it comes; the other in-process tests show no box at all
// (ReportRecorder.h). ReadMessageBox reads a box of the built program run
// from outside (ProgramRun.h).
#include <windows.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

struct RecordedMessageBox {
    std::string caption;
    std::string text;
    HWND owner = nullptr;
    bool errorIcon = false;    // MB_ICONERROR
    bool warningIcon = false;  // MB_ICONWARNING
};

// Caption, text (in UTF-8) and owner of a box (class #32770), read as
// another process can read them too; the icons are left unset (icon handles are the showing
// process's own).
RecordedMessageBox ReadMessageBox(HWND box);

class MessageBoxRecorder {
public:
    // `onBox`, when given, is called with each box as it is recorded.
    explicit MessageBoxRecorder(std::function<void(const RecordedMessageBox&)> onBox = {});
    ~MessageBoxRecorder();
    MessageBoxRecorder(const MessageBoxRecorder&) = delete;
    MessageBoxRecorder& operator=(const MessageBoxRecorder&) = delete;

    const std::vector<RecordedMessageBox>& Boxes() const { return boxes_; }
    // Makes the creation of windows of this class fail while the recorder lives.
    void RefuseWindowsOfClass(const std::string& className) { refusedClass_ = className; }
    void Clear() { boxes_.clear(); }

private:
    static LRESULT CALLBACK Hook(int code, WPARAM wParam, LPARAM lParam);
    HHOOK hook_ = nullptr;
    std::vector<RecordedMessageBox> boxes_;
    std::string refusedClass_;
    std::set<HWND> openBoxes_;  // recorded and not yet destroyed
    std::function<void(const RecordedMessageBox&)> onBox_;
};
