#include "host/image/ranks.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <span>

namespace fhost {

namespace {

// Enough buckets that a lookup searches a few hundred values of a 48-million-sample image
// whose values spread at all; bucketing is monotonic, so a value's bucket holds every value
// equal to it.
constexpr size_t bucketCount = size_t(1) << 16;

// Values are counted, dealt and sorted in chunks of this many, a chunk on a thread.
constexpr size_t chunkValues = 16384;

// A double's order as an unsigned integer's: the sign bit set for positives, every bit turned
// for negatives.
uint64_t orderOf(double v)
{
    const uint64_t bits = std::bit_cast<uint64_t>(v);
    return bits >> 63 ? ~bits : bits | uint64_t(1) << 63;
}

void bucketSort(std::span<double> values, std::span<double> scratch, int threads, bool evenly = true);

// Sorts values of which most are one value, the colour of an area, through scratch: those are
// set apart at the start (first) or the end, in chunk order, and the others sorted.
void setApart(std::span<double> values, std::span<double> scratch, double most, bool first, int threads, bool evenly)
{
    const size_t n = values.size(), chunks = partCount(n, chunkValues);
    std::vector<size_t> others(chunks + 1);  // others[c + 1]: chunk c's values other than most
    forEachRange(n, chunkValues, threads, [&](size_t c, size_t begin, size_t end) {
        others[c + 1] = size_t(std::count_if(values.begin() + long(begin), values.begin() + long(end), [&](double v) { return v != most; }));
    });
    for (size_t c = 0; c < chunks; ++c)
        others[c + 1] += others[c];
    const size_t rest = others[chunks], restAt = first ? n - rest : 0, mostAt = first ? 0 : rest;
    forEachRange(n, chunkValues, threads, [&](size_t c, size_t begin, size_t end) {
        size_t other = restAt + others[c], same = mostAt + begin - others[c];
        for (size_t i = begin; i < end; ++i)
            scratch[values[i] != most ? other++ : same++] = values[i];
    });
    bucketSort(scratch.subspan(restAt, rest), values.subspan(restAt, rest), threads, evenly);
    forEachRange(n, chunkValues, threads,
                 [&](size_t, size_t begin, size_t end) { std::copy(scratch.begin() + long(begin), scratch.begin() + long(end), values.begin() + long(begin)); });
}

// Sorts values on up to threads threads, through scratch of the same size: values are dealt
// into buckets over their range, in chunk order, and each bucket is sorted by itself; a bucket
// that holds more than a chunk's share is sorted the same way over its own range, and a least
// or greatest value that most of them hold is set apart first. Sorted values are the same
// whatever sorted them.
void bucketSort(std::span<double> values, std::span<double> scratch, int threads, bool evenly)
{
    constexpr size_t buckets = 1024;
    const size_t n = values.size(), chunks = partCount(n, chunkValues);
    if (n <= 2 * chunkValues) {
        std::sort(values.begin(), values.end());
        return;
    }
    // Each chunk's least and greatest value, and how often it holds each.
    struct Extent {
        double low, high;
        size_t lows, highs;
    };
    std::vector<Extent> extents(chunks);
    forEachRange(n, chunkValues, threads, [&](size_t c, size_t begin, size_t end) {
        const auto first = values.begin() + long(begin), last = values.begin() + long(end);
        const auto [low, high] = std::minmax_element(first, last);
        extents[c] = {*low, *high, size_t(std::count(first, last, *low)), size_t(std::count(first, last, *high))};
    });
    double low = extents[0].low, high = extents[0].high;
    for (const Extent &e : extents)
        low = std::min(low, e.low), high = std::max(high, e.high);
    if (!(low < high))
        return;  // one value throughout
    size_t lows = 0, highs = 0;
    for (const Extent &e : extents)
        lows += e.low == low ? e.lows : 0, highs += e.high == high ? e.highs : 0;
    if (2 * std::max(lows, highs) > n)
        return setApart(values, scratch, lows >= highs ? low : high, lows >= highs, threads, evenly);
    // Buckets of equal width part values spread evenly at once. Values spread over many powers
    // of two leave most in the lowest one: a bucket that held more than half is parted by the
    // leading bits of its values' order instead, ten bits at a depth.
    const EvenBuckets widths(low, high, buckets);
    // The least and greatest order: of the zeros, -0 comes first.
    const uint64_t lowOrder = orderOf(low == 0.0 ? -0.0 : low), highOrder = orderOf(high == 0.0 ? 0.0 : high);
    const int shift = std::max(0, int(std::bit_width(highOrder - lowOrder)) - 10);
    auto bucketOf = [&](double v) { return evenly ? widths.of(v) : size_t((orderOf(v) - lowOrder) >> shift); };
    // place[c * buckets + b]: where chunk c's next value of bucket b goes; counts first.
    std::vector<size_t> place(chunks * buckets);
    forEachRange(n, chunkValues, threads, [&](size_t c, size_t begin, size_t end) {
        size_t *mine = place.data() + c * buckets;
        for (size_t i = begin; i < end; ++i)
            ++mine[bucketOf(values[i])];
    });
    std::vector<size_t> begins(buckets + 1);  // read a chunk's row at a time
    for (size_t c = 0; c < chunks; ++c)
        for (size_t b = 0; b < buckets; ++b)
            begins[b + 1] += place[c * buckets + b];
    for (size_t b = 0; b < buckets; ++b)
        begins[b + 1] += begins[b];
    std::vector<size_t> next(begins.begin(), begins.end() - 1);
    for (size_t c = 0; c < chunks; ++c)
        for (size_t b = 0; b < buckets; ++b)
            std::swap(place[c * buckets + b], next[b]), next[b] += place[c * buckets + b];
    forEachRange(n, chunkValues, threads, [&](size_t c, size_t begin, size_t end) {
        size_t *mine = place.data() + c * buckets;
        for (size_t i = begin; i < end; ++i)
            scratch[mine[bucketOf(values[i])]++] = values[i];
    });
    // The large buckets one after another on all threads; the others in groups of neighbours
    // of about a chunk's worth, a group on a thread.
    std::vector<size_t> groups{0};
    for (size_t b = 0, held = 0; b < buckets; ++b) {
        const size_t size = begins[b + 1] - begins[b];
        if (size > chunkValues)
            bucketSort(scratch.subspan(begins[b], size), values.subspan(begins[b], size), threads, evenly && size <= n / 2);
        held += size;
        if (held >= chunkValues || b + 1 == buckets)
            groups.push_back(b + 1), held = 0;
    }
    forEachPart(groups.size() - 1, threads, [&](size_t g) {
        for (size_t b = groups[g]; b < groups[g + 1]; ++b)
            if (begins[b + 1] - begins[b] <= chunkValues)
                std::sort(scratch.begin() + long(begins[b]), scratch.begin() + long(begins[b + 1]));
        std::copy(scratch.begin() + long(begins[groups[g]]), scratch.begin() + long(begins[groups[g + 1]]),
                  values.begin() + long(begins[groups[g]]));
    });
}

// Every value of every part, one after another, sorted.
FilledLaterVector<double> sortedOnThreads(const ValueParts &parts, int threads)
{
    std::vector<size_t> offsets{0};
    for (std::span<const double> part : parts)
        offsets.push_back(offsets.back() + part.size());
    FilledLaterVector<double> values(offsets.back()), scratch(offsets.back());
    forEachPart(parts.size(), threads, [&](size_t p) { std::copy(parts[p].begin(), parts[p].end(), values.begin() + long(offsets[p])); });
    bucketSort(values, scratch, threads);
    return values;
}

}  // namespace

std::vector<double> sortedValues(const ValueParts &parts, int threads)
{
    const FilledLaterVector<double> sorted = sortedOnThreads(parts, threads);
    return std::vector<double>(sorted.begin(), sorted.end());
}

ValueExtent joined(const std::vector<ValueExtent> &parts)
{
    ValueExtent all;
    for (const ValueExtent &e : parts)
        all = {std::fmin(all.low, e.low), std::fmax(all.high, e.high), all.count + e.count};
    return all;
}

// Every thread counts its values between a search's low and high into buckets; the bucket that
// holds k narrows the range to its own lowest and highest value (bucketing is monotonic, so
// exactly that bucket's values lie in between), until few enough values remain to be ordered,
// however unevenly they spread. Searches over the same range share their passes: percentiles
// both start from the whole one.
std::vector<double> kthValues(const ValueParts &values, const ValueExtent &extent, const std::vector<size_t> &ks, int threads)
{
    constexpr size_t buckets = 4096;
    struct Search {
        ValueExtent range;
        size_t k, below = 0;  // below: values under range.low
        size_t bucket = 0, in = 0;
        size_t counted = 0;  // which counted range of this round it uses
    };
    std::vector<Search> searches;
    for (size_t k : ks)
        searches.push_back({extent, k});
    auto narrowing = [](const Search &s) { return s.range.count > buckets && s.range.low < s.range.high; };
    auto inRange = [](const ValueExtent &range, double v) { return v >= range.low && v <= range.high; };
    // A part's counts for a range: its buckets, then how many equal the range's low and high.
    constexpr size_t row = buckets + 2;
    FilledLaterVector<uint32_t> counts(values.size() * row * ks.size());
    for (;;) {
        std::vector<ValueExtent> ranges;  // the distinct ranges still narrowing
        for (Search &s : searches)
            if (narrowing(s)) {
                auto same = std::find_if(ranges.begin(), ranges.end(),
                                         [&](const ValueExtent &r) { return r.low == s.range.low && r.high == s.range.high; });
                s.counted = size_t(same - ranges.begin());
                if (same == ranges.end())
                    ranges.push_back(s.range);
            }
        if (ranges.empty())
            break;
        std::vector<EvenBuckets> bucketings;
        for (const ValueExtent &range : ranges)
            bucketings.emplace_back(range.low, range.high, buckets);
        forEachPart(values.size(), threads, [&](size_t part) {
            uint32_t *mine = counts.data() + part * row * ranges.size();
            std::fill(mine, mine + row * ranges.size(), 0u);
            for (double v : values[part])
                for (size_t r = 0; r < ranges.size(); ++r)
                    if (inRange(ranges[r], v)) {
                        uint32_t *range = mine + r * row;
                        ++range[bucketings[r].of(v)];
                        range[buckets] += v == ranges[r].low;
                        range[buckets + 1] += v == ranges[r].high;
                    }
        });
        // Every part's counts added up bucket by bucket, a part's row at a time (read in order).
        std::vector<size_t> totals(ranges.size() * row);
        for (size_t part = 0; part < values.size(); ++part) {
            const uint32_t *counted = counts.data() + part * row * ranges.size();
            for (size_t b = 0; b < totals.size(); ++b)
                totals[b] += counted[b];
        }
        for (Search &s : searches) {
            if (!narrowing(s))
                continue;
            // The k-th is often the low or the high itself, which most values hold (no stalk
            // hit, the colour of an area): then no narrowing is left.
            const size_t *total = totals.data() + s.counted * row, lows = total[buckets], highs = total[buckets + 1];
            if (s.k - s.below < lows) {
                s.range = {s.range.low, s.range.low, lows};
                continue;
            }
            if (s.k - s.below >= s.range.count - highs) {
                s.below += s.range.count - highs;
                s.range = {s.range.high, s.range.high, highs};
                continue;
            }
            for (s.bucket = 0;; s.below += s.in, ++s.bucket) {
                s.in = total[s.bucket];
                if (s.below + s.in > s.k)
                    break;
            }
        }
        std::vector<ValueExtent> parts(values.size() * searches.size());
        forEachPart(values.size(), threads, [&](size_t part) {
            for (size_t i = 0; i < searches.size(); ++i) {
                const Search &s = searches[i];
                if (!narrowing(s))
                    continue;
                const EvenBuckets bucketing(s.range.low, s.range.high, buckets);
                ValueExtent mine;
                for (double v : values[part])
                    if (inRange(s.range, v) && bucketing.of(v) == s.bucket)
                        mine = {std::min(mine.low, v), std::max(mine.high, v), 0};  // v is finite
                parts[part * searches.size() + i] = mine;
            }
        });
        for (size_t i = 0; i < searches.size(); ++i) {
            Search &s = searches[i];
            if (!narrowing(s))
                continue;
            ValueExtent next;
            for (size_t part = 0; part < values.size(); ++part) {
                const ValueExtent &e = parts[part * searches.size() + i];
                next = {std::fmin(next.low, e.low), std::fmax(next.high, e.high), s.in};
            }
            s.range = next;
        }
    }
    // The few values left in each range, gathered part by part on the threads: the k-th of them
    // is the same value in whatever order they were gathered.
    std::vector<std::vector<double>> held(values.size() * searches.size());
    forEachPart(values.size(), threads, [&](size_t part) {
        for (size_t i = 0; i < searches.size(); ++i)
            if (searches[i].range.low != searches[i].range.high)
                std::copy_if(values[part].begin(), values[part].end(), std::back_inserter(held[part * searches.size() + i]),
                             [&](double v) { return inRange(searches[i].range, v); });
    });
    std::vector<double> found;
    for (size_t i = 0; i < searches.size(); ++i) {
        const Search &s = searches[i];
        if (s.range.low == s.range.high) {
            found.push_back(s.range.low);
            continue;
        }
        std::vector<double> left;
        for (size_t part = 0; part < values.size(); ++part)
            left.insert(left.end(), held[part * searches.size() + i].begin(), held[part * searches.size() + i].end());
        std::nth_element(left.begin(), left.begin() + long(s.k - s.below), left.end());
        found.push_back(left[s.k - s.below]);
    }
    return found;
}

Ranks::Ranks(const ValueParts &parts, double low, double high, int threads)
    : sorted_(sortedOnThreads(parts, threads)), buckets_(low, high, bucketCount)
{
    // start_[b] is where the values of bucket b or above begin: a search from where the bucket
    // before began, a run of buckets on a thread.
    start_.resize(bucketCount + 1);
    forEachRange(bucketCount, chunkValues / 16, threads, [&](size_t, size_t first, size_t last) {
        auto from = sorted_.begin();
        for (size_t b = first; b < last; ++b) {
            from = std::partition_point(from, sorted_.end(), [&](double v) { return buckets_.of(v) < b; });
            start_[b] = size_t(from - sorted_.begin());
        }
    });
    start_[bucketCount] = sorted_.size();
}

double Ranks::shareBelow(double v) const
{
    const size_t b = buckets_.of(v);
    const auto first = sorted_.begin() + long(start_[b]), last = sorted_.begin() + long(start_[b + 1]);
    return double(std::lower_bound(first, last, v) - sorted_.begin()) / double(sorted_.size());
}

}  // namespace fhost
