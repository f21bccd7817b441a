// The picture band by band: the same pixels as the whole-image steps (colour every sample,
// paint the inside, average, adjust the light, encode), on any number of threads.
#include "host/image/picture.h"

#include "host/image/flatness.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using fhost::OrbitResult;

// width x height pixels of aa x aa samples: a varying value, a not-a-number stripe, and an
// inside disc.
std::vector<OrbitResult> samples(int width, int height, int aa, int maxiter)
{
    std::vector<OrbitResult> results;
    for (int y = 0; y < height * aa; ++y)
        for (int x = 0; x < width * aa; ++x) {
            const bool inside = std::hypot(x - width * aa * 0.5, y - height * aa * 0.4) < width * aa * 0.2;
            const double v = y == 5 ? std::numeric_limits<double>::quiet_NaN() : std::sin(x * 0.21) * std::cos(y * 0.13) + x * 0.003;
            results.push_back(OrbitResult(inside ? maxiter : x % 17 + 1, !inside, v, v * 2.0, -v, 1.0));
        }
    return results;
}

TEST(Picture, BandsGiveTheWholeImageStepsPixelsOnAnyThreadCount)
{
    constexpr int width = 37, height = 23, maxiter = 50;  // bands of 8 rows: the last one partial
    const fhost::Rgb inside{32, 64, 96};
    struct Case {
        int aa;
        bool paint;
        double gamma, brightness;
        int depth;
    } cases[] = {{1, false, 1.0, 1.0, 8}, {2, true, 1.0, 1.0, 8}, {3, true, 1.8, 1.3, 8}, {2, false, 0.7, 1.0, 16}, {1, true, 1.0, 2.0, 16}};
    for (const Case &c : cases) {
        const std::vector<OrbitResult> results = samples(width, height, c.aa, maxiter);
        fhost::LinearImage whole = fhost::colourImage(results, {}, 1);
        if (c.paint)
            fhost::paintInside(whole, results, maxiter, inside);
        whole = fhost::boxReduce(std::move(whole), width * c.aa, height * c.aa, c.aa);
        fhost::adjustLight(whole, c.gamma, c.brightness);
        const fhost::Pixels want = fhost::encodeSrgb(whole, c.depth, 1);

        const fhost::ImageColours colours(results, {}, 2);
        const fhost::PictureSteps steps{width, c.aa, maxiter, c.paint ? &inside : nullptr, c.gamma, c.brightness, c.depth};
        for (int threads : {1, 3, 0})
            EXPECT_EQ(fhost::encodePicture(results, colours, steps, threads), want) << "aa " << c.aa << ", " << threads << " threads";
    }
}

// The flat check counted band by band and joined says what it says of the whole image at once,
// at either depth (it looks at 8-bit pixels).
TEST(Picture, FlatCheckJoinedFromBandsMatchesTheWholeImage)
{
    constexpr int width = 29, height = 21, maxiter = 40;  // three bands, the last one partial
    struct Case {
        const char *says;  // part of the reason, or "" for an image with structure
        OrbitResult (*sample)(int x, int y);
    } cases[] = {
        {"every pixel reached maxiter", [](int, int) { return OrbitResult(maxiter, false, 0.5, 0.0, 0.0, 0.0); }},
        {"escaped in its first iteration", [](int, int) { return OrbitResult(1, true, 0.5, 0.0, 0.0, 0.0); }},
        {"not-a-number", [](int, int) { return OrbitResult(5, true, NAN, NAN, NAN, NAN); }},
        {"one constant", [](int, int y) { return OrbitResult(y + 2, true, 0.25, 1.0, 2.0, 3.0); }},
        // each band constant, the last one apart from the others by a colour too close to see
        {"vary by less than 2 %", [](int, int y) { return OrbitResult(3, true, y >= 16 ? 0.2501 : 0.25, 0.0, 0.0, 0.0); }},
        {"", [](int x, int y) { return OrbitResult(3, true, std::sin(x * 0.3) + y * 0.01, 0.0, 0.0, 0.0); }},
    };
    for (const Case &c : cases)
        for (int depth : {8, 16}) {
            std::vector<OrbitResult> results;
            for (int y = 0; y < height; ++y)
                for (int x = 0; x < width; ++x)
                    results.push_back(c.sample(x, y));
            // Cyclic, so that values close together keep colours close together.
            fhost::ColorMapping cyclic;
            cyclic.density = 1.0;
            const fhost::ImageColours colours(results, cyclic, 1);
            const fhost::PictureSteps steps{width, 1, maxiter, nullptr, 1.0, 1.0, depth};
            fhost::PictureSteps eightBits = steps;
            eightBits.depth = 8;
            fhost::FlatTally whole;
            whole.count(fhost::encodePicture(results, colours, eightBits, 1), results, maxiter);
            const std::string want = whole.reason(maxiter);
            EXPECT_NE(want.find(c.says), std::string::npos) << want;
            EXPECT_EQ(want.empty(), *c.says == 0) << want;
            for (int threads : {1, 3}) {
                fhost::FlatTally joined;
                fhost::encodePicture(results, colours, steps, threads, &joined);
                EXPECT_EQ(joined.reason(maxiter), want) << c.says << ", depth " << depth << ", " << threads << " threads";
            }
        }
}

}  // namespace
