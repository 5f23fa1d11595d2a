/*
 * Diverts reports into a list by taking the observer's place, and later sends them through
 * ReportProblem again, where the observer set by then sees them.
 */
#include "report/HeldReports.h"

namespace {

bool Hold(const ProblemReport& report, void* context)
{
    static_cast<std::vector<HeldReport>*>(context)->push_back(
        {report.caption, report.text, report.owner, report.icon});
    return false;
}

}  // namespace

ReportHold::ReportHold(std::vector<HeldReport>& into)
{
    // Nested holds must end in reverse order, and `into` must outlive the hold.
    lastObserver_ = CurrentReportObserver(&lastContext_);
    SetReportObserver(Hold, &into);
}

ReportHold::~ReportHold()
{
    SetReportObserver(lastObserver_, lastContext_);
}

void ShowReports(const std::vector<HeldReport>& reports)
{
    for (const HeldReport& report : reports)
        ReportProblem(report.caption.c_str(), report.text.c_str(), report.owner, report.icon);
}
