// Values in order: the sorted values, the k-th of them, and the ranks of histogram equalisation
// (exactly a binary search of all values sorted), for values spread evenly, piled on a few, one
// far from the rest, and the other spreads below, on any thread count.
#include "host/image/ranks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

// Builds each spread twice, as five parts and as one list, and sorts the list with std::sort as
// the reference. sortedValues, kthValues and Ranks then work from the parts and must agree with it
// on each thread count; the extent they are given comes from the reference's two ends.
TEST(Ranks, SortedValuesKthValuesAndSharesAreThoseOfASort)
{
    // Several spreads force a certain path: outlier drops 70000 values into the lowest bucket,
    // which is then parted by leading bits; the extremes overflow high - low, so EvenBuckets
    // halves; the smallest doubles overflow its scale, so it divides.
    const struct {
        const char *name;
        double (*value)(size_t i);
    } spreads[] = {
        {"even", [](size_t i) { return std::sin(double(i) * 0.37) * 100.0; }},
        {"piled", [](size_t i) { return double(i % 7 == 0 ? i % 5 : 2); }},
        {"outlier", [](size_t i) { return i == 17 ? 1e300 : double(i % 1000) * 1e-6; }},
        {"one value", [](size_t) { return 3.5; }},
        {"an area of one value", [](size_t i) { return i % 10 ? 0.25 : std::cos(double(i)) * 1e-9 + 0.25; }},
        {"most the least value", [](size_t i) { return i % 4 ? (i % 3 ? 0.0 : -0.0) : double(i % 5000) * 1e-3; }},
        {"most the greatest value", [](size_t i) { return i % 3 ? 7.0 : std::sin(double(i)) * 7.0; }},
        {"signed zeros and the extremes", [](size_t i) { return i % 3 ? (i % 2 ? 0.0 : -0.0) : (i % 4 ? 1.7e308 : -1.7e308) * std::sin(double(i)); }},
        {"the smallest doubles", [](size_t i) { return double(i % 3) * 4.9e-324; }},
        {"many powers of two, and zeros", [](size_t i) { return i % 5 ? std::ldexp(i % 2 ? 1.0 : -1.0, -int(i % 1070)) : i % 2 ? 0.0 : -0.0; }},
    };
    for (const auto &spread : spreads) {
        std::vector<std::vector<double>> parts(5);
        std::vector<double> all;
        // More than 2 * chunkValues = 32768, up to which bucketSort is a plain std::sort, and more
        // than the 4096 at which kthValues stops narrowing.
        for (size_t i = 0; i < 70001; ++i) {
            parts[i * 5 / 70001].push_back(spread.value(i));
            all.push_back(spread.value(i));
        }
        std::vector<double> sorted = all;
        std::sort(sorted.begin(), sorted.end());
        for (int threads : {1, 3, 0}) {
            const std::vector<double> mine = fhost::sortedValues(fhost::ValueParts(parts.begin(), parts.end()), threads);
            // Compared with ==, so -0.0 and 0.0 match in whichever order each sort leaves them.
            ASSERT_TRUE(std::equal(mine.begin(), mine.end(), sorted.begin(), sorted.end())) << spread.name << ", " << threads << " threads";
            const fhost::ValueExtent extent{sorted.front(), sorted.back(), sorted.size()};
            const std::vector<size_t> ks = {0, 1400, 35000, 68600, sorted.size() - 1};
            const std::vector<double> kth = fhost::kthValues(fhost::ValueParts(parts.begin(), parts.end()), extent, ks, threads);
            for (size_t j = 0; j < ks.size(); ++j)
                ASSERT_EQ(kth[j], sorted[ks[j]]) << spread.name << ", the " << ks[j] << "th, " << threads << " threads";
            const fhost::Ranks ranks(fhost::ValueParts(parts.begin(), parts.end()), sorted.front(), sorted.back(), threads);
            for (size_t i = 0; i < all.size(); i += 7) {
                // lower_bound leaves out values equal to the one asked: in piled, 2 has 2001 zeros
                // and 2000 ones below it, a share of 4001 / 70001.
                const double want = double(std::lower_bound(sorted.begin(), sorted.end(), all[i]) - sorted.begin()) / double(all.size());
                ASSERT_EQ(ranks.shareBelow(all[i]), want) << spread.name << ", value " << i << ", " << threads << " threads";
            }
        }
    }
}

}  // namespace
