#pragma once
// Records every report that the code under test makes in this process while
// the recorder lives, through the report observer (report/ReportProblem.h),
// and declines its box: no box is shown, so a test neither waits for one nor
// leaves one on the display. The reports read as the boxes that they would
// have been. One recorder at a time, as there is one observer.
#include "testsupport/MessageBoxRecorder.h"

#include <vector>

class ReportRecorder {
public:
    ReportRecorder();
    ~ReportRecorder();
    ReportRecorder(const ReportRecorder&) = delete;
    ReportRecorder& operator=(const ReportRecorder&) = delete;

    const std::vector<RecordedMessageBox>& Boxes() const { return boxes_; }
    void Clear() { boxes_.clear(); }

private:
    std::vector<RecordedMessageBox> boxes_;
};
