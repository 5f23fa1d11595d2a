#pragma once
// Medians and quartiles of repeated measurements. Portable.
#include <vector>

struct Summary {
    double median = 0.0;
    double lowerQuartile = 0.0;
    double upperQuartile = 0.0;
    int count = 0;

    // Interquartile range over the median: how far apart the middle half of
    // the measurements lies, as a fraction of the typical one.
    double Spread() const;
};

// Quartiles by linear interpolation between order statistics. An empty set
// gives an all-zero summary.
Summary Summarize(std::vector<double> samples);

// Element-wise numerator[i] / denominator[i], for measurements taken in pairs.
std::vector<double> PairwiseRatios(const std::vector<double>& numerator,
                                   const std::vector<double>& denominator);
