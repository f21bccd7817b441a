// The written PNG decodes, with an independent decoder, to the pixels given, and the file is
// the same for any thread count.
#include "host/image/png_writer.h"

#include <gtest/gtest.h>

#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#include <stb/stb_image.h>

#include <cstdio>
#include <fstream>
#include <iterator>

namespace {

std::vector<uint8_t> readFile(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Whether every chunk's CRC is right and IEND ends the file (the decoder checks neither).
bool chunksIntact(const std::vector<uint8_t> &png)
{
    auto be32 = [&](size_t at) { return uint32_t(png[at]) << 24 | uint32_t(png[at + 1]) << 16 | uint32_t(png[at + 2]) << 8 | png[at + 3]; };
    size_t at = 8;
    while (at + 12 <= png.size()) {
        const size_t length = be32(at);
        if (at + 12 + length > png.size())
            return false;
        uint32_t crc = 0xffffffffu;
        for (size_t i = at + 4; i < at + 8 + length; ++i) {
            crc ^= png[i];
            for (int bit = 0; bit < 8; ++bit)
                crc = crc & 1 ? (crc >> 1) ^ 0xedb88320u : crc >> 1;
        }
        if (~crc != be32(at + 8 + length))
            return false;
        const bool end = std::equal(png.begin() + long(at) + 4, png.begin() + long(at) + 8, "IEND");
        at += 12 + length;
        if (end)
            return at == png.size();
    }
    return false;
}

// Smooth gradients, hard edges and noise, so that every filter type is chosen somewhere.
std::vector<uint8_t> picture(int width, int height)
{
    std::vector<uint8_t> rgb(size_t(width) * size_t(height) * 3);
    uint32_t noise = 12345;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            uint8_t *p = &rgb[(size_t(y) * size_t(width) + size_t(x)) * 3];
            noise = noise * 1103515245u + 12345u;
            p[0] = uint8_t(x + y);
            p[1] = uint8_t((x / 7 + y / 5) % 2 ? 200 : 30);
            p[2] = y % 3 ? uint8_t(noise >> 24) : uint8_t(x * 3);
        }
    return rgb;
}

struct Size {
    int width, height;
};

// One pixel; fewer rows than one band; a width that is no multiple of anything; a row wider
// than a whole band; many bands with a partial last one.
const Size sizes[] = {{1, 1}, {5, 3}, {333, 257}, {50000, 3}, {1024, 768}};

// stb decodes either depth; 16-bit channels are compared with the big-endian pairs written.
bool decodesTo(const std::vector<uint8_t> &png, const Size &s, int depth, const std::vector<uint8_t> &rgb)
{
    int width = 0, height = 0, channels = 0;
    bool same = false;
    if (depth == 8) {
        uint8_t *decoded = stbi_load_from_memory(png.data(), int(png.size()), &width, &height, &channels, 3);
        same = decoded && std::equal(rgb.begin(), rgb.end(), decoded);
        stbi_image_free(decoded);
    } else {
        uint16_t *decoded = stbi_load_16_from_memory(png.data(), int(png.size()), &width, &height, &channels, 3);
        same = decoded;
        for (size_t i = 0; same && i < rgb.size() / 2; ++i)
            same = decoded[i] == (rgb[2 * i] << 8 | rgb[2 * i + 1]);
        stbi_image_free(decoded);
    }
    return same && width == s.width && height == s.height && channels == 3;
}

TEST(Png, DecodesToThePixelsAndIsTheSameForAnyThreadCount)
{
    const std::string path = testing::TempDir() + "fhost_png_test.png";
    for (int depth : {8, 16})
        for (const Size &s : sizes) {
            const std::vector<uint8_t> rgb = picture(s.width * depth / 8, s.height);
            std::string error;
            ASSERT_TRUE(fhost::writePng(path, s.width, s.height, depth, rgb, error, 1)) << error;
            const std::vector<uint8_t> one = readFile(path);
            EXPECT_TRUE(chunksIntact(one)) << s.width << "x" << s.height;
            EXPECT_TRUE(decodesTo(one, s, depth, rgb)) << s.width << "x" << s.height << ", " << depth << " bits: " << stbi_failure_reason();
            for (int threads : {2, 5, 0}) {
                ASSERT_TRUE(fhost::writePng(path, s.width, s.height, depth, rgb, error, threads)) << error;
                EXPECT_EQ(readFile(path), one) << s.width << "x" << s.height << ", " << threads << " threads";
            }
        }
    std::remove(path.c_str());
}

TEST(Png, ReportsItsTimeAndFailsInOneLine)
{
    fhost::ImageTimes times;
    times.encodeSeconds = -1.0;
    std::string error;
    EXPECT_FALSE(fhost::writePng(testing::TempDir() + "no/such/folder/x.png", 2, 2, 8, picture(2, 2), error, 0, &times));
    EXPECT_NE(error, "");
    EXPECT_EQ(error.find('\n'), std::string::npos);
    EXPECT_GE(times.encodeSeconds, 0.0);
}

}  // namespace
