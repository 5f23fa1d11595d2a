#pragma once
// The one way the program tells the user of a problem: a modal message box.
// Its own folder below settings/, graphics/ and shell/, which all report, so
// that none of them includes a layer above it to do so.
#include <windows.h>

// One report as its caller gives it.
struct ProblemReport {
    const char* caption;
    const char* text;
    HWND owner;  // null for a box that no window owns
    UINT icon;   // MB_ICONERROR, or MB_ICONWARNING
};

// Sees every report before its box is shown, with the context it was set
// with; returns false to keep that box from showing. The live reload holds a
// refused version's reports through it until they are due, and the
// in-process tests record every report through it and show no box
// (testsupport/ReportRecorder.h).
using ReportObserver = bool (*)(const ProblemReport& report, void* context);

// Shows `text` in a modal box with `caption` and `icon`, owned by `owner`,
// unless the observer declines it; returns once the box is closed. Both are
// UTF-8 (a byte that is not shows as U+FFFD).
void ReportProblem(const char* caption, const char* text, HWND owner, UINT icon = MB_ICONERROR);

// The observer of every later report, or null for none (the default). One at
// a time: a new one replaces the last.
void SetReportObserver(ReportObserver observer, void* context = nullptr);
// The observer set now and its context, so that whoever sets one for a
// while can put the last one back.
ReportObserver CurrentReportObserver(void** context);
