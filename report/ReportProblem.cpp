/*
 * Offers each report to the one observer first and shows the message box only when there is none
 * or it returns true. The observer gets the caller's own pointers; the conversion to UTF-16 is
 * done for the box alone.
 */
#include "report/ReportProblem.h"

#include <string>

namespace {

// Messages are UTF-8 (the content files' names are), which the ANSI box
// would show in the code page's letters.
std::wstring Wide(const char* text)
{
    if (!text || !*text)
        return std::wstring();
    // The length of -1 makes the count include the terminating null: "ab" gives 3, and the string
    // is cut back to 2 below.
    const int length = MultiByteToWideChar(CP_UTF8, 0, text, -1, nullptr, 0);
    if (length <= 0)
        return std::wstring();
    std::wstring wide(static_cast<size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text, -1, &wide[0], length);
    wide.resize(static_cast<size_t>(length - 1));
    return wide;
}

ReportObserver g_observer = nullptr;
void* g_observerContext = nullptr;

}  // namespace

void ReportProblem(const char* caption, const char* text, HWND owner, UINT icon)
{
    if (g_observer && !g_observer(ProblemReport{caption, text, owner, icon}, g_observerContext))
        return;
    MessageBoxW(owner, Wide(text).c_str(), Wide(caption).c_str(), icon);
}

void SetReportObserver(ReportObserver observer, void* context)
{
    g_observer = observer;
    g_observerContext = context;
}

ReportObserver CurrentReportObserver(void** context)
{
    *context = g_observerContext;
    return g_observer;
}
