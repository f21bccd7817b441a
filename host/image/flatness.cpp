#include "host/image/flatness.h"

#include <cmath>

namespace fhost {

bool isFlat(const std::vector<uint8_t> &rgb)
{
    const size_t pixels = rgb.size() / 3;
    if (pixels == 0)
        return true;
    double sum = 0.0, squares = 0.0;
    for (size_t i = 0; i < pixels; ++i) {
        const double grey = (0.2126 * rgb[3 * i] + 0.7152 * rgb[3 * i + 1] + 0.0722 * rgb[3 * i + 2]) / 255.0;
        sum += grey;
        squares += grey * grey;
    }
    const double mean = sum / double(pixels);
    return std::sqrt(std::fmax(0.0, squares / double(pixels) - mean * mean)) < 0.02;
}

std::string flatImageReason(const std::vector<OrbitResult> &results, const std::vector<uint8_t> &rgb, int maxiter)
{
    if (results.empty() || !isFlat(rgb))
        return {};
    bool allStayed = true, allLeftAtOnce = true, allNaN = true, allConstant = true;
    const OrbitResult &first = results.front();
    for (const OrbitResult &r : results) {
        allStayed = allStayed && !r.escaped && r.iterations >= maxiter;
        allLeftAtOnce = allLeftAtOnce && r.escaped && r.iterations <= 1;
        allNaN = allNaN && std::isnan(r.colorMean) && std::isnan(r.color1) && std::isnan(r.color2) && std::isnan(r.color3);
        allConstant = allConstant && r.colorMean == first.colorMean && r.color1 == first.color1 && r.color2 == first.color2 &&
                      r.color3 == first.color3;
    }
    const std::string hint = "; try the entry's preset (drop the view options), --julia, or another view";
    if (allStayed)
        return "the image is flat: every pixel reached maxiter " + std::to_string(maxiter) + hint;
    if (allLeftAtOnce)
        return "the image is flat: every pixel escaped in its first iteration" + hint;
    if (allNaN)
        return "the image is flat: the coloring wrote not-a-number for every pixel" + hint;
    if (allConstant)
        return "the image is flat: the coloring wrote one constant for every pixel; try another --color-source, or a larger "
               "--maxiter";
    return "the image is flat: its colours vary by less than 2 %; try another --color-source or --density, or a larger --maxiter";
}

}  // namespace fhost
