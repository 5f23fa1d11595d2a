/*
 * Starts a program as a child process and follows it by polling from outside. The constructor
 * keeps the process handle and id; WaitForWindow, Watch and WaitForExit then loop over
 * CloseNewBoxes and IsRunning with a short sleep between rounds. Boxes are recorded and closed
 * only during those three calls, so one that appears between them stays open until the next. Close
 * uses the window that an earlier poll found, so a wait has to come before it.
 */
#include "testsupport/ProgramRun.h"

#include <psapi.h>

#include <algorithm>
#include <utility>

namespace {

constexpr DWORD kPollMs = 20;

struct Search {
    DWORD processId;
    std::vector<HWND> boxes;
    HWND mainWindow = nullptr;
};

BOOL CALLBACK Visit(HWND window, LPARAM parameter)
{
    Search& search = *reinterpret_cast<Search*>(parameter);
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    if (owner != search.processId)
        return TRUE;
    // Zeroed, so that a window destroyed before the query gives an empty name, which matches
    // neither class.
    char className[64] = {};
    GetClassNameA(window, className, sizeof className);
    const std::string name = className;
    // A box is complete once it is visible: caption, text and icon are set.
    if (name == "#32770" && IsWindowVisible(window))
        search.boxes.push_back(window);
    else if (name == "Window Class")
        search.mainWindow = window;
    // FALSE would end the enumeration and leave the remaining windows unseen.
    return TRUE;
}

}  // namespace

std::string ProgramPath()
{
    return std::string(MYGAME_BINARY_DIR) + "/shell/MyGame.exe";
}

ProgramRun::ProgramRun(const std::string& workingFolder) : ProgramRun(workingFolder, ProgramPath())
{
}

ProgramRun::ProgramRun(const std::string& workingFolder, const std::string& program)
{
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info = {};
    std::string commandLine = "\"" + program + "\"";
    if (CreateProcessA(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                       workingFolder.c_str(), &startup, &info)) {
        // Only the process handle is kept: while it is open, the exit code can still be read after
        // the program has ended.
        CloseHandle(info.hThread);
        process_ = info.hProcess;
        processId_ = info.dwProcessId;
    }
}

ProgramRun::~ProgramRun()
{
    if (process_) {
        if (IsRunning()) {
            TerminateProcess(process_, 99);
            // TerminateProcess returns before the process is gone; wait for the end itself.
            WaitForSingleObject(process_, 10000);
        }
        CloseHandle(process_);
    }
}

void ProgramRun::CloseNewBoxes()
{
    PROCESS_MEMORY_COUNTERS counters = {};
    if (K32GetProcessMemoryInfo(process_, &counters, sizeof counters))
        peakMemory_ = std::max(peakMemory_, size_t(counters.PeakWorkingSetSize));
    Search search{processId_, {}, nullptr};
    EnumWindows(Visit, reinterpret_cast<LPARAM>(&search));
    if (search.mainWindow)
        window_ = search.mainWindow;
    for (HWND box : search.boxes) {
        // The close is only posted, so a box can turn up again in later passes; closed_ keeps it
        // from being recorded twice.
        if (closed_.count(box))
            continue;
        RecordedMessageBox record = ReadMessageBox(box);
        // A box can be visible a moment before its text is in place; look
        // again at the next poll, for a while.
        if (record.text.empty() && ++emptyPolls_[box] < 100)
            continue;
        // Reached with a text, or at the 100th empty look: looks 1 to 99 skip the box, about two
        // seconds at 20 ms each, then it is recorded with its text empty.
        boxes_.push_back(std::move(record));
        closed_.insert(box);
        PostMessageA(box, WM_COMMAND, IDOK, 0);
    }
}

bool ProgramRun::IsRunning() const
{
    return process_ && WaitForSingleObject(process_, 0) == WAIT_TIMEOUT;
}

HWND ProgramRun::WaitForWindow(DWORD timeoutMs)
{
    const ULONGLONG end = GetTickCount64() + timeoutMs;
    while (GetTickCount64() < end) {
        CloseNewBoxes();
        if (window_ && IsWindowVisible(window_))
            return window_;
        if (!IsRunning())
            return nullptr;
        Sleep(kPollMs);
    }
    return nullptr;
}

bool ProgramRun::Watch(DWORD milliseconds)
{
    const ULONGLONG end = GetTickCount64() + milliseconds;
    while (GetTickCount64() < end) {
        CloseNewBoxes();
        if (!IsRunning())
            return false;
        Sleep(kPollMs);
    }
    return true;
}

void ProgramRun::Close()
{
    if (window_)
        PostMessageA(window_, WM_CLOSE, 0, 0);
}

long ProgramRun::WaitForExit(DWORD timeoutMs)
{
    if (!process_)
        return -1;
    const ULONGLONG end = GetTickCount64() + timeoutMs;
    // The process is checked before the time, so one that has already ended gives its code even
    // with a timeout of 0.
    while (IsRunning()) {
        if (GetTickCount64() >= end)
            return -1;
        CloseNewBoxes();
        Sleep(kPollMs);
    }
    DWORD code = 0;
    GetExitCodeProcess(process_, &code);
    return static_cast<long>(code);
}
