// Colour mapping: the same bytes for any thread count, and the same bytes as before it was
// spread over threads (the hashes below were taken from the one-thread mapping).
#include "host/image/colour.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using fhost::ColorMapping;
using fhost::ColorSource;
using fhost::OrbitResult;

// Which results vary over the test image, so that automatic picks each source in turn.
enum class Varying { mean, pair, value2, value3, nothing };

// 300x200 pixels: more than three parts, the last one partial; a band of values that are not finite.
std::vector<OrbitResult> sample(Varying varying)
{
    const double inf = std::numeric_limits<double>::infinity(), nan = std::numeric_limits<double>::quiet_NaN();
    std::vector<OrbitResult> results;
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 300; ++x) {
            const double u = std::sin(x * 0.05) * std::cos(y * 0.07) * 3.0 + x * 0.01, w = std::hypot(x - 150.0, y - 80.0) * 0.02;
            OrbitResult r{x + y, x > y, 1.5, -0.25, 2.0, 7.0};
            if (varying == Varying::mean)
                r.colorMean = u;
            if (varying == Varying::pair)
                r.color1 = u;
            if (varying == Varying::pair || varying == Varying::value2)
                r.color2 = w;
            if (varying == Varying::value3)
                r.color3 = -u;
            if (y == 120)
                r.colorMean = r.color1 = r.color2 = r.color3 = x % 2 ? nan : (x % 3 ? inf : -inf);
            results.push_back(r);
        }
    return results;
}

uint64_t fnv(const std::vector<uint8_t> &bytes)
{
    uint64_t h = 14695981039346656037ull;
    for (uint8_t b : bytes)
        h = (h ^ b) * 1099511628211ull;
    return h;
}

struct Case {
    Varying varying;
    ColorSource source;
    double density, offset;
    const char *palette;
    uint64_t hash;
};

const Case cases[] = {
    {Varying::mean, ColorSource::automatic, 0.0, 0.0, "ember", 8947668615145675846ull},
    {Varying::mean, ColorSource::mean, 0.0, 0.3, "ocean", 7960958087294432150ull},
    {Varying::mean, ColorSource::mean, 0.7, 0.0, "rainbow", 8141304602323518385ull},
    {Varying::pair, ColorSource::automatic, 0.0, 0.0, "gray", 10506326293673022723ull},
    {Varying::pair, ColorSource::pair, 1.3, 0.25, "ember", 9829496002784832125ull},
    {Varying::pair, ColorSource::value1, 0.0, 0.0, "rainbow", 11701815944816153140ull},
    {Varying::value2, ColorSource::automatic, 0.0, 0.0, "ocean", 2265599293538831207ull},
    {Varying::value3, ColorSource::automatic, 0.0, 0.9, "ember", 1386917354290939895ull},
    {Varying::value3, ColorSource::value3, 2.0, 0.0, "gray", 1642824247738589010ull},
    {Varying::nothing, ColorSource::automatic, 0.0, 0.0, "ember", 2482928778298317909ull},
};

TEST(Colour, SameBytesForAnyThreadCountAndAsBefore)
{
    for (const Case &c : cases) {
        const std::vector<OrbitResult> results = sample(c.varying);
        ColorMapping mapping;
        mapping.palette = fhost::findPalette(c.palette);
        mapping.source = c.source;
        mapping.density = c.density;
        mapping.offset = c.offset;
        const std::vector<uint8_t> one = fhost::colourImage(results, mapping, 1);
        const size_t k = size_t(&c - cases);
        EXPECT_EQ(fnv(one), c.hash) << "case " << k;
        for (int threads : {2, 3, 7, 16, 0})
            EXPECT_EQ(fhost::colourImage(results, mapping, threads), one) << "case " << k << ", " << threads << " threads";
    }
}

TEST(Colour, ReportsItsTime)
{
    fhost::ImageTimes times;
    times.colourSeconds = -1.0;
    fhost::colourImage(sample(Varying::mean), ColorMapping{}, 0, &times);
    EXPECT_GE(times.colourSeconds, 0.0);
}

}  // namespace
