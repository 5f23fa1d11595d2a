/*
 * Formats each figure or note as one tab-separated line on standard output and flushes it. Both
 * figure overloads meet in one printer and differ only in the spread column.
 */
#include "bench/common/FigureLog.h"

#include <cstdio>

namespace {

void PrintLine(const std::string& key, double value, const char* spread, const std::string& unit,
               const std::string& label)
{
    // Six significant digits are kept, so 1234567 prints as 1.23457e+06.
    std::printf("FIGURE\t%s\t%.6g\t%s\t%s\t%s\n", key.c_str(), value, spread, unit.c_str(),
                label.c_str());
    // Each figure survives a bench that dies later in the run.
    std::fflush(stdout);
}

}  // namespace

void PrintFigure(const std::string& key, double value, const std::string& unit,
                 const std::string& label)
{
    PrintLine(key, value, "-", unit, label);
}

void PrintFigure(const std::string& key, const Summary& summary, const std::string& unit,
                 const std::string& label)
{
    char spread[32];
    // snprintf truncates an overlong spread instead of overrunning the buffer.
    std::snprintf(spread, sizeof spread, "%.3f", summary.Spread());
    PrintLine(key, summary.median, spread, unit, label);
}

void PrintNote(const std::string& text)
{
    std::printf("NOTE\t%s\n", text.c_str());
    std::fflush(stdout);
}
