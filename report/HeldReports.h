#pragma once
// Reports kept back to be shown later, or never: the live reload holds what
// a rebuild reports until it knows whether the version at fault stays long
// enough for its box to be worth showing.
#include "report/ReportProblem.h"

#include <string>
#include <vector>

// One report as ReportProblem was given it, its strings copied.
struct HeldReport {
    std::string caption;
    std::string text;
    HWND owner;
    UINT icon;
};

// While it lives, every report goes into `into` instead of to its box; the
// observer that was in place before it is in place again at its end.
class ReportHold {
public:
    explicit ReportHold(std::vector<HeldReport>& into);
    ~ReportHold();
    ReportHold(const ReportHold&) = delete;
    ReportHold& operator=(const ReportHold&) = delete;

private:
    ReportObserver lastObserver_ = nullptr;
    void* lastContext_ = nullptr;
};

// Reports each of `reports` in order, as it was made.
void ShowReports(const std::vector<HeldReport>& reports);
