// Turning a coloring's results into pixel colours.
#ifndef HOST_COLOUR_H
#define HOST_COLOUR_H

#include "host/orbit.h"

#include <cstdint>
#include <string>
#include <vector>

namespace fhost {

struct Rgb {
    uint8_t r, g, b;
};

// A cyclic gradient through evenly spaced stops.
struct Palette {
    const char *name;
    std::vector<Rgb> stops;
};

const std::vector<Palette> &palettes();
const Palette *findPalette(const std::string &name);

// Which result of the coloring is mapped.
enum class ColorSource { mean, value1, value2, value3 };

struct ColorMapping {
    const Palette *palette = nullptr;  // null: the first built-in palette
    ColorSource source = ColorSource::mean;
    double density = 1.0;  // palette cycles per unit of the value
    double offset = 0.0;   // shifts the value along the palette, in cycles
};

// The colour of one result: the palette at frac(value * density + offset); black for a value
// that is not finite.
Rgb colourOf(const OrbitResult &result, const ColorMapping &mapping);

}  // namespace fhost

#endif
