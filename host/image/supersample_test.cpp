// Supersampling averages in linear light: the mean of black and white is sRGB 188, not 128.
#include "host/image/supersample.h"

#include <gtest/gtest.h>

#include <span>

namespace {

using fhost::LinearImage;

LinearImage linearOfBytes(std::span<const uint8_t> rgb)
{
    LinearImage image;
    for (uint8_t v : rgb)
        image.push_back(float(fhost::linearOf(v / 255.0)));
    return image;
}

std::vector<uint8_t> reduced(const std::vector<uint8_t> &rgb, int width, int height, int n)
{
    const fhost::Pixels out = fhost::encodeSrgb(fhost::boxReduce(linearOfBytes(rgb), width, height, n), 8, 1);
    return {out.begin(), out.end()};
}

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
        const std::vector<uint8_t> out = reduced(rgb, 2, 2, 2);
        ASSERT_EQ(out.size(), 3u);
        EXPECT_EQ(out[0], c.pixel);
        EXPECT_EQ(out[1], c.pixel);
        EXPECT_EQ(out[2], reduced({uint8_t(255 - c.samples[0]), 0, 0, uint8_t(255 - c.samples[1]), 0, 0,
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
    EXPECT_EQ(reduced(rgb, 4, 2, 2), (std::vector<uint8_t>{10, 10, 10, 200, 200, 200}));
    EXPECT_EQ(reduced(rgb, 4, 2, 1), rgb);
}

// Every 8-bit code survives the way into linear light and back, and 16-bit output is the same
// colour with eight more bits: its high byte rounds to the 8-bit code.
TEST(Supersample, EncodesEveryCodeBackAndSixteenBitsAgree)
{
    fhost::Pixels all;
    for (int v = 0; v < 256; ++v)
        all.push_back(uint8_t(v));
    const LinearImage image = linearOfBytes(all);
    EXPECT_EQ(fhost::encodeSrgb(image, 8, 3), all);
    const fhost::Pixels wide = fhost::encodeSrgb(image, 16, 3);
    ASSERT_EQ(wide.size(), 512u);
    for (int v = 0; v < 256; ++v) {
        const int code = wide[size_t(2 * v)] * 256 + wide[size_t(2 * v + 1)];
        EXPECT_NEAR(code / 65535.0 * 255.0, v, 0.01) << v;
    }
}

// Pixels that repeat a colour, or only some of its channels, as areas do: each channel is coded
// as it is alone.
TEST(Supersample, SixteenBitsOfRepeatedChannelsAreTheirOwnCodes)
{
    const float values[] = {0.2f, 0.7f, 0.0f, 1.0f, 0.05f};
    LinearImage image;
    for (size_t i = 0; i < 300; ++i)
        image.push_back(values[(i / 7 + (i % 3 == 1 ? i / 2 : 0)) % 5]);
    const fhost::Pixels wide = fhost::encodeSrgb(image, 16, 2);
    for (size_t i = 0; i < image.size(); ++i) {
        const fhost::Pixels alone = fhost::encodeSrgb(LinearImage{image[i]}, 16, 1);
        ASSERT_EQ(wide[2 * i] * 256 + wide[2 * i + 1], alone[0] * 256 + alone[1]) << "channel " << i;
    }
}

TEST(Supersample, GammaAndBrightnessWorkOnLinearLight)
{
    LinearImage image = {0.25f, 0.5f, 1.0f};
    fhost::adjustLight(image, 1.0, 2.0);
    EXPECT_EQ(image, (LinearImage{0.5f, 1.0f, 1.0f}));
    image = {0.25f, 0.0f, 1.0f};
    fhost::adjustLight(image, 2.0, 1.0);
    EXPECT_EQ(image, (LinearImage{0.5f, 0.0f, 1.0f}));
}

}  // namespace
