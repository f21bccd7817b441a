#include "host/image/picture.h"

#include "host/image/flatness.h"

namespace fhost {

namespace {

// Output rows a band: enough bands for every core of a small image, and a band's samples in
// linear light stay within a core's cache at aa 1.
constexpr size_t bandRows = 8;

}  // namespace

void preparePicture(const ColorMapping &mapping)
{
    preparePalette(mapping);
    prepareSrgbEncoding();
}

Pixels encodePicture(const std::vector<OrbitResult> &results, const ImageColours &colours, const PictureSteps &steps, int threads,
                     FlatTally *flat)
{
    const size_t aa = size_t(steps.aa), samplesWide = size_t(steps.width) * aa;
    const size_t rows = steps.width > 0 ? results.size() / samplesWide / aa : 0;
    const size_t channels = size_t(steps.width) * 3, bytes = steps.depth == 16 ? 2 : 1;
    Pixels pixels(rows * channels * bytes);
    std::vector<FlatTally> tallies(flat ? partCount(rows, bandRows) : 0);
    forEachRange(rows, bandRows, threads, [&](size_t part, size_t top, size_t bottom) {
        const size_t first = top * aa * samplesWide, count = (bottom - top) * aa * samplesWide;
        LinearImage band(count * 3);
        colours.colour(results, first, first + count, band.data());
        if (steps.inside)
            paintInside(band, std::span<const OrbitResult>(results).subspan(first, count), steps.maxiter, *steps.inside);
        band = boxReduce(std::move(band), int(samplesWide), int((bottom - top) * aa), steps.aa);
        adjustLight(band, steps.gamma, steps.brightness);
        uint8_t *out = pixels.data() + top * channels * bytes;
        encodeSrgbInto(band, steps.depth, out);
        if (!flat)
            return;
        // The flat check looks at 8-bit pixels whatever the depth.
        Pixels eight(steps.depth == 8 ? 0 : band.size());
        if (!eight.empty())
            encodeSrgbInto(band, 8, eight.data());
        tallies[part].count(eight.empty() ? std::span<const uint8_t>(out, band.size()) : std::span<const uint8_t>(eight),
                            std::span<const OrbitResult>(results).subspan(first, count), steps.maxiter);
    });
    for (const FlatTally &t : tallies)
        flat->join(t);
    return pixels;
}

}  // namespace fhost
