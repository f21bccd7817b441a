// Turning a coloring's results into pixel colours.
#ifndef HOST_COLOUR_H
#define HOST_COLOUR_H

#include "host/engine/orbit.h"
#include "host/image/palette.h"
#include "host/image/work.h"

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace fhost {

struct Rgb {
    uint8_t r, g, b;
};

// Which result of the coloring is mapped: the combined value, one of the three colour values,
// values 1 and 2 together as two axes (palette position and brightness), or automatic: the
// combined value unless it is the same everywhere in the image (some entries keep it constant
// and put their picture into the colour values), then the pair or the one value that varies.
enum class ColorSource { automatic, mean, value1, value2, value3, pair };

const char *colorSourceName(ColorSource source);
bool parseColorSource(const std::string &text, ColorSource &source);

// How values become palette positions: linear (stretched), log(1 + v - min), or histogram
// equalisation (each value placed at the share of the image's values below it).
enum class ValueMap { linear, log, histogram };

const char *valueMapName(ValueMap map);
bool parseValueMap(const std::string &text, ValueMap &map);

struct ColorMapping {
    const Palette *palette = nullptr;  // null: the first built-in palette
    ColorSource source = ColorSource::automatic;
    ValueMap map = ValueMap::linear;
    // density 0: the image's own value range (2nd to 98th percentile; all of it for log and
    // histogram) is stretched over the palette once, which gives a clear picture whatever scale
    // an entry's values have. When that stretch leaves fewer than three of 256 palette steps, it
    // is over the whole range instead, and if that leaves as few while the values take more
    // than two, over the distinct values in order.
    // Otherwise the palette repeats every 1/density units of the value.
    double density = 0.0;
    double offset = 0.0;  // shifts the palette position, in cycles
    bool mirror = false;  // with density: each cycle runs there and back, without a seam
};

// Colours in linear light, three floats a sample; made by loops that write every one.
using LinearImage = FilledLaterVector<float>;

// The inside: every sample whose orbit ran to maxiter without escaping takes colour; image holds
// the colours of results, three floats each.
void paintInside(std::span<float> image, std::span<const OrbitResult> results, int maxiter, Rgb colour);

// "#RRGGBB" or "R,G,B" (each 0..255) into colour; false for anything else.
bool parseColour(const std::string &text, Rgb &colour);

// Makes the palette table the colours of mapping will use, so that the picture step finds it made.
void preparePalette(const ColorMapping &mapping);

// The colour statistics of a rendered image (its value range, percentiles or ranks, and the
// palette table), gathered once on up to threads threads (0: every core); then any range of its
// samples is coloured alike on any thread. Values that are not finite are black.
class ImageColours {
public:
    ImageColours(const std::vector<OrbitResult> &results, const ColorMapping &mapping, int threads = 0);
    ~ImageColours();
    // Samples [begin, end) of results in linear light, three floats each, into out.
    void colour(const std::vector<OrbitResult> &results, size_t begin, size_t end, float *out) const;

private:
    struct Scales;
    std::unique_ptr<const Scales> scales_;
};

// The colours of a rendered image in linear light, with the same values for any thread count;
// times, when given, receives the time taken.
LinearImage colourImage(const std::vector<OrbitResult> &results, const ColorMapping &mapping, int threads = 0,
                                 ImageTimes *times = nullptr);

}  // namespace fhost

#endif
