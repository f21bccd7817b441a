#include "host/image/ranks.h"

#include "host/image/work.h"

#include <algorithm>

namespace fhost {

namespace {

// Enough buckets that a lookup searches a few hundred values of a 48-million-sample image
// whose values spread at all; bucketing is monotonic, so a value's bucket holds every value
// equal to it.
constexpr size_t bucketCount = size_t(1) << 16;

// Sorted in a fixed number of runs, each on a thread, then merged pairwise a round at a time:
// the result is the one sorted order whatever the thread count.
void sortOnThreads(std::vector<double> &values, int threads)
{
    constexpr size_t runs = 64;
    std::vector<size_t> edges(runs + 1);
    for (size_t r = 0; r <= runs; ++r)
        edges[r] = values.size() * r / runs;
    forEachPart(runs, threads, [&](size_t r) { std::sort(values.begin() + long(edges[r]), values.begin() + long(edges[r + 1])); });
    std::vector<double> merged(values.size());
    for (size_t width = 1; width < runs; width *= 2) {
        forEachPart(runs / (2 * width), threads, [&](size_t pair) {
            const size_t a = edges[2 * width * pair], b = edges[2 * width * pair + width], c = edges[2 * width * (pair + 1)];
            std::merge(values.begin() + long(a), values.begin() + long(b), values.begin() + long(b), values.begin() + long(c),
                       merged.begin() + long(a));
        });
        values.swap(merged);
    }
}

}  // namespace

std::vector<double> sortedValues(const ValueParts &parts, int threads)
{
    std::vector<double> values;
    for (std::span<const double> part : parts)
        values.insert(values.end(), part.begin(), part.end());
    sortOnThreads(values, threads);
    return values;
}

Ranks::Ranks(const ValueParts &parts, double low, double high, int threads)
    : sorted_(sortedValues(parts, threads)), low_(low), scale_(high > low ? double(bucketCount) / (high - low) : 0.0)
{
    start_.assign(bucketCount + 1, sorted_.size());
    size_t filled = 0;
    for (size_t i = 0; i < sorted_.size(); ++i)
        for (const size_t b = bucketOf(sorted_[i]); filled <= b; ++filled)
            start_[filled] = i;
}

size_t Ranks::bucketOf(double v) const { return std::min(bucketCount - 1, size_t(std::max(0.0, (v - low_) * scale_))); }

double Ranks::shareBelow(double v) const
{
    const size_t b = bucketOf(v);
    const auto first = sorted_.begin() + long(start_[b]), last = sorted_.begin() + long(start_[b + 1]);
    return double(std::lower_bound(first, last, v) - sorted_.begin()) / double(sorted_.size());
}

}  // namespace fhost
