#include "host/image/supersample.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>

namespace fhost {

namespace {

// Channels are encoded in parts of this many; a part's work never depends on the thread count.
constexpr size_t partChannels = 1 << 16;

// The 8-bit code of a linear value is the number of codes whose lower edge it reaches: the same
// as rounding the encoded value. The edges lie at least 1/4000 apart in linear light, so a
// bucket of 1/65536 holds at most one of them: its first code, and one comparison.
struct EightBitEdges {
    static constexpr int buckets = 1 << 16;
    std::array<float, 256> edges{};  // edges[k]: the lowest linear value of code k + 1
    std::vector<uint8_t> first = std::vector<uint8_t>(buckets + 1);
    EightBitEdges()
    {
        for (int k = 1; k < 256; ++k)
            edges[size_t(k - 1)] = float(linearOf((k - 0.5) / 255.0));
        edges[255] = 2.0f;
        for (int b = 0, code = 0; b <= buckets; ++b) {
            while (code < 255 && edges[size_t(code)] <= float(b) / float(buckets))
                ++code;
            first[size_t(b)] = uint8_t(code);
        }
    }
    uint8_t code(float linear) const
    {
        const float v = std::clamp(linear, 0.0f, 1.0f);
        const uint8_t c = first[size_t(int(v * float(buckets)))];
        return uint8_t(c + (v >= edges[c]));
    }
};

const EightBitEdges &eightBitEdges()
{
    static const EightBitEdges edges;
    return edges;
}

}  // namespace

void prepareSrgbEncoding() { eightBitEdges(); }

LinearImage boxReduce(LinearImage image, int width, int height, int n)
{
    if (n <= 1)
        return image;
    const int w = width / n, h = height / n;
    LinearImage out(size_t(w) * size_t(h) * 3);
    const double samples = double(n) * double(n);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            for (int c = 0; c < 3; ++c) {
                double sum = 0.0;
                for (int k = 0; k < n; ++k)
                    for (int j = 0; j < n; ++j)
                        sum += image[(size_t(y * n + k) * size_t(width) + size_t(x * n + j)) * 3 + size_t(c)];
                out[(size_t(y) * size_t(w) + size_t(x)) * 3 + size_t(c)] = float(sum / samples);
            }
    return out;
}

void adjustLight(LinearImage &image, double gamma, double brightness)
{
    if (gamma == 1.0 && brightness == 1.0)
        return;
    for (float &c : image)
        c = float(std::pow(std::fmin(1.0, double(c) * brightness), 1.0 / gamma));
}

void encodeSrgbInto(std::span<const float> channels, int depth, uint8_t *out)
{
    const EightBitEdges &eight = eightBitEdges();
    if (depth != 16) {
        for (size_t i = 0; i < channels.size(); ++i)
            out[i] = eight.code(channels[i]);
        return;
    }
    // The curve is a power, costly per channel; a channel is often what the same channel of the
    // pixel before was (an area of one colour), and then takes its code again.
    float last[3] = {-1.0f, -1.0f, -1.0f};
    long code[3] = {};
    for (size_t i = 0; i < channels.size(); ++i) {
        const size_t k = i % 3;
        if (std::bit_cast<uint32_t>(channels[i]) != std::bit_cast<uint32_t>(last[k])) {
            last[k] = channels[i];
            code[k] = std::lround(std::clamp(srgbOf(std::clamp(double(channels[i]), 0.0, 1.0)), 0.0, 1.0) * 65535.0);
        }
        out[2 * i] = uint8_t(code[k] >> 8);
        out[2 * i + 1] = uint8_t(code[k]);
    }
}

Pixels encodeSrgb(const LinearImage &image, int depth, int threads)
{
    const size_t bytes = depth == 16 ? 2 : 1;
    Pixels out(image.size() * bytes);
    forEachRange(image.size(), partChannels, threads, [&](size_t, size_t begin, size_t end) {
        encodeSrgbInto(std::span<const float>(image).subspan(begin, end - begin), depth, out.data() + begin * bytes);
    });
    return out;
}

}  // namespace fhost
