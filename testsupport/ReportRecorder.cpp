/*
 * Hands Record to the report observer with the address of boxes_ as its context, so each report is
 * appended there. The destructor removes the observer while that vector still exists, since
 * members are destroyed after its body.
 */
#include "testsupport/ReportRecorder.h"

#include "report/ReportProblem.h"

namespace {

bool Record(const ProblemReport& report, void* context)
{
    RecordedMessageBox record;
    record.caption = report.caption ? report.caption : "";
    record.text = report.text ? report.text : "";
    record.owner = report.owner;
    record.errorIcon = report.icon == MB_ICONERROR;
    record.warningIcon = report.icon == MB_ICONWARNING;
    static_cast<std::vector<RecordedMessageBox>*>(context)->push_back(record);
    return false;
}

}  // namespace

ReportRecorder::ReportRecorder()
{
    SetReportObserver(Record, &boxes_);
}

ReportRecorder::~ReportRecorder()
{
    SetReportObserver(nullptr);
}
