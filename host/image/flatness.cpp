/*
 * Tallies pixel greys and sample outcomes over pieces of an image, then turns the totals into a
 * sentence on why the picture is flat. Pieces are counted separately, joined, and judged at the
 * end. The grey spread alone decides flatness; the flags, which start true and can only fall, pick
 * the explanation.
 */
#include "host/image/flatness.h"

#include <cmath>

namespace fhost {

namespace {

// Exact comparison, so a NaN matches nothing, itself included: an all-NaN image does not count as
// constant and needs its own flag.
bool sameColours(const OrbitResult &a, const OrbitResult &b)
{
    return a.colorMean == b.colorMean && a.color1 == b.color1 && a.color2 == b.color2 && a.color3 == b.color3;
}

}  // namespace

void FlatTally::count(std::span<const uint8_t> rgb, std::span<const OrbitResult> samples, int maxiter)
{
    // Grey in whole numbers (the Rec. 709 weights in 256ths): the sums are exact.
    for (size_t i = 0; i + 2 < rgb.size(); i += 3) {
        const uint64_t grey = 54u * rgb[i] + 183u * rgb[i + 1] + 19u * rgb[i + 2];
        grey_ += grey;
        squares_ += grey * grey;
    }
    pixels_ += rgb.size() / 3;
    if (samples.empty())
        return;
    if (samples_ == 0)
        first_ = samples.front();
    samples_ += samples.size();
    for (const OrbitResult &r : samples) {
        stayed_ = stayed_ && !r.escaped && r.iterations >= maxiter;
        leftAtOnce_ = leftAtOnce_ && r.escaped && r.iterations <= 1;
        notANumber_ = notANumber_ && std::isnan(r.colorMean) && std::isnan(r.color1) && std::isnan(r.color2) && std::isnan(r.color3);
        constant_ = constant_ && sameColours(r, first_);
    }
}

void FlatTally::join(const FlatTally &next)
{
    pixels_ += next.pixels_;
    grey_ += next.grey_;
    squares_ += next.squares_;
    if (next.samples_ == 0)
        return;
    // Worked out before first_ and samples_ change below; two pieces can each be constant at
    // different values.
    constant_ = constant_ && next.constant_ && (samples_ == 0 || sameColours(next.first_, first_));
    if (samples_ == 0)
        first_ = next.first_;
    samples_ += next.samples_;
    stayed_ = stayed_ && next.stayed_;
    leftAtOnce_ = leftAtOnce_ && next.leftAtOnce_;
    notANumber_ = notANumber_ && next.notANumber_;
}

std::string FlatTally::reason(int maxiter) const
{
    if (samples_ == 0 || pixels_ == 0)
        return {};
    // White has grey 256 * 255 = 65280, which scale brings to 1. Half the pixels at 0 and half at
    // 10 of 255 deviate by 0.0196, which is flat; with 11 it is 0.0216, which is not. Rounding can
    // take the variance below zero, hence the fmax.
    const double scale = 256.0 * 255.0, mean = double(grey_) / double(pixels_) / scale;
    if (std::sqrt(std::fmax(0.0, double(squares_) / double(pixels_) / (scale * scale) - mean * mean)) >= 0.02)
        return {};
    const std::string hint = "; try the entry's preset (drop the view options), --julia, or another view";
    if (stayed_)
        return "the image is flat: every pixel reached maxiter " + std::to_string(maxiter) + hint;
    if (leftAtOnce_)
        return "the image is flat: every pixel escaped in its first iteration" + hint;
    if (notANumber_)
        return "the image is flat: the coloring wrote not-a-number for every pixel" + hint;
    if (constant_)
        return "the image is flat: the coloring wrote one constant for every pixel; try another --color-source, or a larger "
               "--maxiter";
    return "the image is flat: its colours vary by less than 2 %; try another --color-source or --density, or a larger --maxiter";
}

}  // namespace fhost
