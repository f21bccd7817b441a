// An image's values in order: the k-th smallest of them, for a stretch between percentiles, and
// the share of them below a value, for histogram equalisation (every value sorted on all
// threads, and an index of buckets so that a lookup searches one bucket, not all of them).
#ifndef HOST_IMAGE_RANKS_H
#define HOST_IMAGE_RANKS_H

#include "host/image/work.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <span>
#include <vector>

namespace fhost {

// An image's values part by part, each part a view into a buffer its caller keeps.
using ValueParts = std::vector<std::span<const double>>;

// Every value of every part, sorted on up to threads threads; the one sorted order whatever the
// thread count.
std::vector<double> sortedValues(const ValueParts &parts, int threads);

// The least and greatest of some values, and how many there are.
struct ValueExtent {
    double low = INFINITY, high = -INFINITY;
    size_t count = 0;
};
ValueExtent joined(const std::vector<ValueExtent> &parts);

// The k-th smallest of the values for each k of ks, as a sort of them all would place it, on up
// to threads threads; extent: theirs.
std::vector<double> kthValues(const ValueParts &values, const ValueExtent &extent, const std::vector<size_t> &ks, int threads);

// Buckets of equal width over a range of values, monotonic: its low in the first bucket, its high
// in the last. Halves keep a range wider than the largest double finite; a range a few of the
// smallest doubles wide, whose scale would pass the largest double, is divided by instead.
class EvenBuckets {
public:
    EvenBuckets() = default;
    EvenBuckets(double low, double high, size_t count)
        : half_(std::isfinite(high - low) ? 1.0 : 0.5), low_(low * half_), count_(count), width_(high * half_ - low_),
          scale_(width_ > 0.0 ? double(count) / width_ : 0.0), divide_(!std::isfinite(scale_))
    {
    }
    // v from low to high.
    size_t of(double v) const
    {
        const double at = v * half_ - low_;
        return std::min(count_ - 1, size_t(divide_ ? at / width_ * double(count_) : at * scale_));
    }

private:
    double half_ = 1.0, low_ = 0.0;  // the values halved or not, and the low so
    size_t count_ = 1;
    double width_ = 0.0, scale_ = 0.0;
    bool divide_ = false;
};

class Ranks {
public:
    Ranks() = default;
    // parts: finite values, part by part; low and high: their least and greatest.
    Ranks(const ValueParts &parts, double low, double high, int threads);
    // The share of the values below v, for v one of the values: exactly what a binary search of
    // all of them gives.
    double shareBelow(double v) const;

private:
    FilledLaterVector<double> sorted_;
    EvenBuckets buckets_;
    std::vector<size_t> start_;  // start_[b]: the first sorted value of bucket b or above
};

}  // namespace fhost

#endif
