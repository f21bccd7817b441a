// Palettes: the built-in ones, those read from files, and the table colours are looked up in.
#ifndef HOST_IMAGE_PALETTE_H
#define HOST_IMAGE_PALETTE_H

#include <array>
#include <string>
#include <vector>

namespace fhost {

// An sRGB colour with channels from 0 to 1.
struct Srgb {
    double r = 0.0, g = 0.0, b = 0.0;
};

// How a gradient segment moves from its left colour to its right one (a .ggr's blending and
// colouring types, in the order the files number them).
enum class Blend { linear, curved, sine, sphereIncreasing, sphereDecreasing, step };
enum class Blending { rgb, hsvCounterClockwise, hsvClockwise };

struct Segment {
    double left = 0.0, middle = 0.5, right = 1.0;  // positions in 0..1, left <= middle <= right
    Srgb from, to;
    Blend blend = Blend::linear;
    Blending blending = Blending::rgb;
};

// Either evenly spaced stops, blended in OKLab so that no step passes through grey, or a
// gradient's segments over 0..1, blended as the gradient says.
struct Palette {
    std::string name;
    std::vector<Srgb> stops;
    std::vector<Segment> segments;
};

const std::vector<Palette> &builtinPalettes();
const Palette *findBuiltinPalette(const std::string &name);

// The palette sampled into linear-light RGB at evenly spaced positions; wrap closes a stop
// palette's cycle with a step from its last stop back to its first (a gradient's span is fixed).
class PaletteTable {
public:
    PaletteTable(const Palette &palette, bool wrap);
    // position in 0..1 to linear RGB, interpolated between the table's samples.
    std::array<float, 3> at(double position) const;

private:
    std::vector<std::array<float, 3>> samples;
};

// Conversions the palettes and the image code share.
double linearOf(double srgb);
double srgbOf(double linear);

}  // namespace fhost

#endif
