// Supersampling averages in linear light: the mean of black and white is sRGB 188, not 128.
#include "host/image/supersample.h"

#include <gtest/gtest.h>

namespace {

TEST(Supersample, AveragesEachBlockInLinearLight)
{
    const struct {
        std::vector<uint8_t> samples;  // one channel of a 2x2 block, repeated into RGB
        uint8_t pixel;
    } cases[] = {
        {{0, 0, 0, 0}, 0},
        {{255, 255, 255, 255}, 255},
        {{0, 255, 0, 255}, 188},
        {{0, 0, 0, 255}, 137},
        {{128, 128, 128, 128}, 128},
    };
    for (const auto &c : cases) {
        std::vector<uint8_t> rgb;
        for (uint8_t v : c.samples)
            rgb.insert(rgb.end(), {v, v, uint8_t(255 - v)});
        const std::vector<uint8_t> out = fhost::boxReduce(rgb, 2, 2, 2);
        ASSERT_EQ(out.size(), 3u);
        EXPECT_EQ(out[0], c.pixel);
        EXPECT_EQ(out[1], c.pixel);
        EXPECT_EQ(out[2], fhost::boxReduce({uint8_t(255 - c.samples[0]), 0, 0, uint8_t(255 - c.samples[1]), 0, 0,
                                            uint8_t(255 - c.samples[2]), 0, 0, uint8_t(255 - c.samples[3]), 0, 0},
                                           2, 2, 2)[0]);
    }
}

TEST(Supersample, KeepsBlocksApartAndLeavesOneSampleAsItIs)
{
    // 4x2 samples, two pixels: left block all 10, right block all 200.
    std::vector<uint8_t> rgb;
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x)
            rgb.insert(rgb.end(), 3, uint8_t(x < 2 ? 10 : 200));
    EXPECT_EQ(fhost::boxReduce(rgb, 4, 2, 2), (std::vector<uint8_t>{10, 10, 10, 200, 200, 200}));
    EXPECT_EQ(fhost::boxReduce(rgb, 4, 2, 1), rgb);
}

}  // namespace
