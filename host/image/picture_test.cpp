// The picture band by band: the same pixels as the whole-image steps (colour every sample,
// paint the inside, average, adjust the light, encode), on any number of threads.
#include "host/image/picture.h"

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
        const fhost::Pixels want = fhost::encodeSrgb(whole, c.depth, 1), wantEight = fhost::encodeSrgb(whole, 8, 1);

        const fhost::ImageColours colours(results, {}, 2);
        const fhost::PictureSteps steps{width, c.aa, maxiter, c.paint ? &inside : nullptr, c.gamma, c.brightness, c.depth};
        for (int threads : {1, 3, 0}) {
            fhost::Pixels eight;
            EXPECT_EQ(fhost::encodePicture(results, colours, steps, threads, &eight), want) << "aa " << c.aa << ", " << threads << " threads";
            if (c.depth == 16)
                EXPECT_EQ(eight, wantEight) << "aa " << c.aa << ", " << threads << " threads";
            else
                EXPECT_TRUE(eight.empty());
        }
    }
}

}  // namespace
