/*
 * Reduces repeated measurements to a median and quartiles, and turns two paired series into ratios
 * that can be summarized likewise. The samples are sorted once, and all three quantiles are read
 * from that order.
 */
#include "bench/common/Statistics.h"

#include <algorithm>
#include <cmath>

namespace {

double Quantile(const std::vector<double>& sorted, double fraction)
{
    // Needs a non-empty set, or size() - 1 wraps. For {1, 2, 4, 8} at 0.25 the position is 0.75,
    // giving 1 * 0.25 + 2 * 0.75 = 1.75.
    const double position = fraction * static_cast<double>(sorted.size() - 1);
    const size_t below = static_cast<size_t>(std::floor(position));
    const size_t above = std::min(below + 1, sorted.size() - 1);
    const double weight = position - static_cast<double>(below);
    return sorted[below] * (1.0 - weight) + sorted[above] * weight;
}

}  // namespace

double Summary::Spread() const
{
    if (median == 0.0)
        return 0.0;
    return (upperQuartile - lowerQuartile) / std::fabs(median);
}

Summary Summarize(std::vector<double> samples)
{
    Summary summary;
    if (samples.empty())
        return summary;
    std::sort(samples.begin(), samples.end());
    summary.median = Quantile(samples, 0.5);
    summary.lowerQuartile = Quantile(samples, 0.25);
    summary.upperQuartile = Quantile(samples, 0.75);
    summary.count = static_cast<int>(samples.size());
    return summary;
}

std::vector<double> PairwiseRatios(const std::vector<double>& numerator,
                                   const std::vector<double>& denominator)
{
    std::vector<double> ratios;
    const size_t count = std::min(numerator.size(), denominator.size());
    ratios.reserve(count);
    // A zero denominator yields 0, which still counts as a sample.
    for (size_t i = 0; i < count; ++i)
        ratios.push_back(denominator[i] != 0.0 ? numerator[i] / denominator[i] : 0.0);
    return ratios;
}
