#pragma once
// The benchmarks' output: one line per figure on standard output, which
// bench_report turns into the table and the JSON file. Portable.
//
//   FIGURE <tab> key <tab> value <tab> spread <tab> unit <tab> label
//
// key is dotted ("frame.640x480.full_over_empty"), value a number, spread the
// interquartile range over the median or "-" for a count, unit one of "x" (a
// ratio), "count", "%", "bytes" or "ms" (only for a delay that a user waits
// through, which no ratio expresses), and label the words shown in the table.
// Lines that do not start with FIGURE are notes and pass through unread.
#include "bench/common/Statistics.h"

#include <string>

void PrintFigure(const std::string& key, double value, const std::string& unit,
                 const std::string& label);
void PrintFigure(const std::string& key, const Summary& summary, const std::string& unit,
                 const std::string& label);
void PrintNote(const std::string& text);
