// Colour mapping: the same bytes for any thread count, and the same bytes as before (the
// hashes below were taken from the one-thread mapping, encoded as 8-bit sRGB).
#include "host/image/colour.h"
#include "host/image/supersample.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <span>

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

uint64_t fnv(std::span<const uint8_t> bytes)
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
    fhost::ValueMap map = fhost::ValueMap::linear;
};

const Case cases[] = {
    {Varying::mean, ColorSource::automatic, 0.0, 0.0, "ember", 12338149483938532351ull},
    {Varying::mean, ColorSource::mean, 0.0, 0.3, "ocean", 117380597130947239ull},
    {Varying::mean, ColorSource::mean, 0.7, 0.0, "rainbow", 12264536093180587379ull},
    {Varying::pair, ColorSource::automatic, 0.0, 0.0, "gray", 4812240067457257432ull},
    {Varying::pair, ColorSource::pair, 1.3, 0.25, "ember", 6165803004028160232ull},
    {Varying::pair, ColorSource::value1, 0.0, 0.0, "rainbow", 2042882923880375942ull},
    {Varying::value2, ColorSource::automatic, 0.0, 0.0, "ocean", 14514798265533266318ull},
    {Varying::value3, ColorSource::automatic, 0.0, 0.9, "ember", 2230861764933800042ull},
    {Varying::value3, ColorSource::value3, 2.0, 0.0, "gray", 10113028237058549737ull},
    {Varying::nothing, ColorSource::automatic, 0.0, 0.0, "ember", 2482928778298317909ull},
    {Varying::nothing, ColorSource::automatic, 0.0, 0.4, "ocean", 16142277868694103121ull, fhost::ValueMap::log},
    {Varying::nothing, ColorSource::automatic, 0.0, 0.0, "rainbow", 13584048695351203125ull, fhost::ValueMap::histogram},
    {Varying::nothing, ColorSource::automatic, 0.7, 0.2, "ember", 2633589032063323285ull, fhost::ValueMap::histogram},
    {Varying::nothing, ColorSource::automatic, 1.5, 0.0, "gray", 18250008316595823013ull, fhost::ValueMap::log},
};

TEST(Colour, SameBytesForAnyThreadCountAndAsBefore)
{
    for (const Case &c : cases) {
        const std::vector<OrbitResult> results = sample(c.varying);
        ColorMapping mapping;
        mapping.palette = fhost::findBuiltinPalette(c.palette);
        mapping.source = c.source;
        mapping.density = c.density;
        mapping.offset = c.offset;
        mapping.map = c.map;
        const fhost::LinearImage one = fhost::colourImage(results, mapping, 1);
        const size_t k = size_t(&c - cases);
        EXPECT_EQ(fnv(fhost::encodeSrgb(one, 8, 1)), c.hash) << "case " << k;
        for (int threads : {2, 3, 7, 16, 0})
            EXPECT_EQ(fhost::colourImage(results, mapping, threads), one) << "case " << k << ", " << threads << " threads";
    }
}

size_t colourCount(const std::vector<OrbitResult> &results)
{
    ColorMapping mapping;
    mapping.source = ColorSource::mean;
    const fhost::Pixels rgb = fhost::encodeSrgb(fhost::colourImage(results, mapping, 2), 8, 1);
    std::vector<uint32_t> colours;
    for (size_t i = 0; i < rgb.size(); i += 3)
        colours.push_back(uint32_t(rgb[i]) << 16 | uint32_t(rgb[i + 1]) << 8 | rgb[i + 2]);
    std::sort(colours.begin(), colours.end());
    return size_t(std::unique(colours.begin(), colours.end()) - colours.begin());
}

// Two large areas and a few thin lines of values: the 2nd and 98th percentiles fall on the
// areas and paint every line in one area's colour.
TEST(Colour, StretchDoesNotCollapseToTwoColours)
{
    std::vector<OrbitResult> results(10000, OrbitResult{5, true, 0.0, 0.0, 0.0, 0.0});
    // Lines below the lower area, spread widely: the whole range keeps them apart.
    for (size_t i = 0; i < results.size(); ++i)
        results[i].colorMean = i < 150 ? 0.4 + 0.004 * double(i) : i < 1000 ? 1.0 : 2.0;
    EXPECT_GE(colourCount(results), 100u);
    // Lines packed against the lower area: only their ranks keep them apart.
    for (size_t i = 0; i < results.size(); ++i)
        results[i].colorMean = i < 1000 ? 0.0 : i < 1150 ? 1e-4 * double(i % 6 + 1) : 1.0;
    EXPECT_EQ(colourCount(results), 8u) << "one colour per distinct value";

    // Two distinct values stay two colours, at the palette's ends.
    for (OrbitResult &r : results)
        r.colorMean = r.colorMean == 1.0 ? 1.0 : 0.0;
    ColorMapping mapping;
    mapping.source = ColorSource::mean;
    const fhost::LinearImage two = fhost::colourImage(results, mapping, 2);
    const fhost::PaletteTable table(fhost::builtinPalettes().front(), false);
    EXPECT_EQ(two[0], table.at(0.0)[0]);
    EXPECT_EQ(two[3 * 9999], table.at(1.0)[0]);
}

TEST(Colour, ReportsItsTime)
{
    fhost::ImageTimes times;
    times.colourSeconds = -1.0;
    fhost::colourImage(sample(Varying::mean), ColorMapping{}, 0, &times);
    EXPECT_GE(times.colourSeconds, 0.0);
}

}  // namespace
