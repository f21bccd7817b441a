// The share of an image's values below a value, for histogram equalisation: every value sorted
// on all threads, and an index of buckets so that a lookup searches one bucket, not all of them.
#ifndef HOST_IMAGE_RANKS_H
#define HOST_IMAGE_RANKS_H

#include "host/image/work.h"

#include <cstddef>
#include <span>
#include <vector>

namespace fhost {

// An image's values part by part, each part a view into a buffer its caller keeps.
using ValueParts = std::vector<std::span<const double>>;

// Every value of every part, sorted on up to threads threads; the one sorted order whatever the
// thread count.
std::vector<double> sortedValues(const ValueParts &parts, int threads);

class Ranks {
public:
    Ranks() = default;
    // parts: finite values, part by part; low and high: their least and greatest.
    Ranks(const ValueParts &parts, double low, double high, int threads);
    // The share of the values below v, for v one of the values: exactly what a binary search of
    // all of them gives.
    double shareBelow(double v) const;

private:
    size_t bucketOf(double v) const;

    FilledLaterVector<double> sorted_;
    std::vector<size_t> start_;  // start_[b]: the first sorted value of bucket b or above
    double low_ = 0.0, scale_ = 0.0;
};

}  // namespace fhost

#endif
