#include "host/image/flatness.h"

#include "host/image/work.h"

#include <algorithm>
#include <cmath>

namespace fhost {

namespace {

// Pixels are looked at in parts of this many, each on whichever thread takes it.
constexpr size_t partPixels = 1 << 16;

}  // namespace

bool isFlat(std::span<const uint8_t> rgb, int threads)
{
    const size_t pixels = rgb.size() / 3;
    if (pixels == 0)
        return true;
    // Grey in whole numbers (the Rec. 709 weights in 256ths): the sums are exact, so the answer
    // is the same however the parts are added.
    struct Sums {
        uint64_t grey = 0, squares = 0;
    };
    std::vector<Sums> parts(partCount(pixels, partPixels));
    forEachRange(pixels, partPixels, threads, [&](size_t part, size_t begin, size_t end) {
        Sums mine;
        for (size_t i = begin; i < end; ++i) {
            const uint64_t grey = 54u * rgb[3 * i] + 183u * rgb[3 * i + 1] + 19u * rgb[3 * i + 2];
            mine.grey += grey;
            mine.squares += grey * grey;
        }
        parts[part] = mine;
    });
    Sums all;
    for (const Sums &s : parts)
        all = {all.grey + s.grey, all.squares + s.squares};
    const double scale = 256.0 * 255.0, mean = double(all.grey) / double(pixels) / scale;
    return std::sqrt(std::fmax(0.0, double(all.squares) / double(pixels) / (scale * scale) - mean * mean)) < 0.02;
}

std::string flatImageReason(const std::vector<OrbitResult> &results, std::span<const uint8_t> rgb, int maxiter, int threads)
{
    if (results.empty() || !isFlat(rgb, threads))
        return {};
    struct Alike {
        bool stayed = true, leftAtOnce = true, notANumber = true, constant = true;
    };
    const OrbitResult &first = results.front();
    std::vector<Alike> parts(partCount(results.size(), partPixels));
    forEachRange(results.size(), partPixels, threads, [&](size_t part, size_t begin, size_t end) {
        Alike mine;
        for (size_t i = begin; i < end; ++i) {
            const OrbitResult &r = results[i];
            mine.stayed = mine.stayed && !r.escaped && r.iterations >= maxiter;
            mine.leftAtOnce = mine.leftAtOnce && r.escaped && r.iterations <= 1;
            mine.notANumber = mine.notANumber && std::isnan(r.colorMean) && std::isnan(r.color1) && std::isnan(r.color2) && std::isnan(r.color3);
            mine.constant = mine.constant && r.colorMean == first.colorMean && r.color1 == first.color1 && r.color2 == first.color2 &&
                            r.color3 == first.color3;
        }
        parts[part] = mine;
    });
    Alike all;
    for (const Alike &a : parts)
        all = {all.stayed && a.stayed, all.leftAtOnce && a.leftAtOnce, all.notANumber && a.notANumber, all.constant && a.constant};
    const std::string hint = "; try the entry's preset (drop the view options), --julia, or another view";
    if (all.stayed)
        return "the image is flat: every pixel reached maxiter " + std::to_string(maxiter) + hint;
    if (all.leftAtOnce)
        return "the image is flat: every pixel escaped in its first iteration" + hint;
    if (all.notANumber)
        return "the image is flat: the coloring wrote not-a-number for every pixel" + hint;
    if (all.constant)
        return "the image is flat: the coloring wrote one constant for every pixel; try another --color-source, or a larger "
               "--maxiter";
    return "the image is flat: its colours vary by less than 2 %; try another --color-source or --density, or a larger --maxiter";
}

}  // namespace fhost
