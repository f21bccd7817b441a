#include "host/image/supersample.h"

#include <array>
#include <cmath>

namespace fhost {

namespace {

double linearOf(double s) { return s <= 0.04045 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4); }
double srgbOf(double l) { return l <= 0.0031308 ? l * 12.92 : 1.055 * std::pow(l, 1.0 / 2.4) - 0.055; }

}  // namespace

std::vector<uint8_t> boxReduce(const std::vector<uint8_t> &rgb, int width, int height, int n)
{
    static const std::array<double, 256> linear = [] {
        std::array<double, 256> t{};
        for (int i = 0; i < 256; ++i)
            t[size_t(i)] = linearOf(i / 255.0);
        return t;
    }();
    if (n <= 1)
        return rgb;
    const int w = width / n, h = height / n;
    std::vector<uint8_t> out(size_t(w) * size_t(h) * 3);
    const double samples = double(n) * double(n);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            for (int c = 0; c < 3; ++c) {
                double sum = 0.0;
                for (int k = 0; k < n; ++k)
                    for (int j = 0; j < n; ++j)
                        sum += linear[rgb[(size_t(y * n + k) * size_t(width) + size_t(x * n + j)) * 3 + size_t(c)]];
                const double s = srgbOf(sum / samples);
                out[(size_t(y) * size_t(w) + size_t(x)) * 3 + size_t(c)] = uint8_t(std::lround(std::fmin(1.0, std::fmax(0.0, s)) * 255.0));
            }
    return out;
}

void adjustLight(std::vector<uint8_t> &rgb, double gamma, double brightness)
{
    if (gamma == 1.0 && brightness == 1.0)
        return;
    std::array<uint8_t, 256> table{};
    for (int i = 0; i < 256; ++i) {
        const double l = std::fmin(1.0, linearOf(i / 255.0) * brightness);
        table[size_t(i)] = uint8_t(std::lround(std::fmax(0.0, srgbOf(std::pow(l, 1.0 / gamma))) * 255.0));
    }
    for (uint8_t &c : rgb)
        c = table[c];
}

}  // namespace fhost
