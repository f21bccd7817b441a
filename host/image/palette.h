// Palettes: the built-in ones, those read from files, and the table colours are looked up in.
#ifndef HOST_IMAGE_PALETTE_H
#define HOST_IMAGE_PALETTE_H

#include <algorithm>
#include <array>
#include <memory>
#include <string>
#include <vector>

namespace fhost {

// An sRGB colour with channels from 0 to 1.
struct Srgb {
    double r = 0.0, g = 0.0, b = 0.0;
    bool operator==(const Srgb &) const = default;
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
    bool operator==(const Segment &) const = default;
};

// Either evenly spaced stops, blended in OKLab so that no step passes through grey, or a
// gradient's segments over 0..1, blended as the gradient says.
struct Palette {
    std::string name;
    std::vector<Srgb> stops;
    std::vector<Segment> segments;
    bool operator==(const Palette &) const = default;
};

const std::vector<Palette> &builtinPalettes();
const Palette *findBuiltinPalette(const std::string &name);

// The palette sampled into linear-light RGB at evenly spaced positions; wrap closes a stop
// palette's cycle with a step from its last stop back to its first (a gradient's span is fixed).
class PaletteTable {
public:
    PaletteTable(const Palette &palette, bool wrap);
    // position in 0..1 to linear RGB, interpolated between the table's samples. Inline: it runs
    // once for every pixel.
    std::array<float, 3> at(double position) const
    {
        const int last = int(samples.size()) - 1;
        const double x = std::clamp(position, 0.0, 1.0) * double(last);
        const int i = std::min(int(x), last - 1);
        const float f = float(x - double(i));
        const std::array<float, 3> &a = samples[size_t(i)], &b = samples[size_t(i) + 1];
        return {a[0] + (b[0] - a[0]) * f, a[1] + (b[1] - a[1]) * f, a[2] + (b[2] - a[2]) * f};
    }

private:
    std::vector<std::array<float, 3>> samples;
};

// The table of palette and wrap, made once and kept for the next images that use it (the last
// few palettes): making one took half a millisecond, a tenth of a picture's colour step.
std::shared_ptr<const PaletteTable> paletteTableFor(const Palette &palette, bool wrap);

// Conversions the palettes and the image code share.
double linearOf(double srgb);
double srgbOf(double linear);

}  // namespace fhost

#endif
