#include "report/ReportProblem.h"

namespace {

ReportObserver g_observer = nullptr;
void* g_observerContext = nullptr;

}  // namespace

void ReportProblem(const char* caption, const char* text, HWND owner, UINT icon)
{
    if (g_observer && !g_observer(ProblemReport{caption, text, owner, icon}, g_observerContext))
        return;
    MessageBoxA(owner, text, caption, icon);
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
