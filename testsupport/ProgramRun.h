#pragma once
// Runs the built program in a working folder of the test's choosing, as a
// separate process, and watches it from outside: every message box it shows
// is recorded and closed, its main window can be found and closed.
#include "testsupport/MessageBoxRecorder.h"

#include <windows.h>

#include <map>
#include <set>
#include <string>
#include <vector>

class ProgramRun {
public:
    // Starts MyGame.exe of this build with `workingFolder` as its current directory.
    explicit ProgramRun(const std::string& workingFolder);
    // Starts `program`, another build of it (the packaged one), the same way.
    ProgramRun(const std::string& workingFolder, const std::string& program);
    ~ProgramRun();  // ends the process if it still runs
    ProgramRun(const ProgramRun&) = delete;
    ProgramRun& operator=(const ProgramRun&) = delete;

    bool Started() const { return process_ != nullptr; }
    // Waits until the main window exists or the process ends; null on timeout or exit.
    HWND WaitForWindow(DWORD timeoutMs);
    // Watches for message boxes for a while; false when the process ended meanwhile.
    bool Watch(DWORD milliseconds);
    bool IsRunning() const;
    // Posts WM_CLOSE to the main window, as its Close box does.
    void Close();
    // The exit code, or -1 when the process did not end within the time.
    long WaitForExit(DWORD timeoutMs);

    // Caption, text and owner of each box; the icon is not seen from outside
    // the process (icon handles are the program's own).
    const std::vector<RecordedMessageBox>& Boxes() const { return boxes_; }
    HWND Window() const { return window_; }
    // The largest peak working set that the process had when it was looked
    // at (at each poll of the calls above), in bytes; 0 when never read.
    size_t PeakMemoryBytes() const { return peakMemory_; }

private:
    void CloseNewBoxes();
    HANDLE process_ = nullptr;
    DWORD processId_ = 0;
    HWND window_ = nullptr;
    std::vector<RecordedMessageBox> boxes_;
    std::set<HWND> closed_;
    std::map<HWND, int> emptyPolls_;
    size_t peakMemory_ = 0;
};

// The built program.
std::string ProgramPath();
