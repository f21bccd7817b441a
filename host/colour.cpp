/*
 * Maps one result of an orbit to a pixel colour: the chosen value is scaled and shifted into
 * palette cycles, and its fraction picks two neighbouring stops to blend. The palettes sit in one
 * static table built on first use, so pointers from findPalette stay valid until the program
 * exits.
 */
#include "host/colour.h"

#include <cmath>

namespace fhost {

const std::vector<Palette> &palettes()
{
    static const std::vector<Palette> all = {
        {"ember", {{8, 4, 24}, {90, 20, 90}, {200, 60, 50}, {250, 170, 40}, {255, 250, 200}, {120, 200, 220}, {20, 60, 140}}},
        {"ocean", {{0, 8, 40}, {0, 60, 120}, {30, 150, 200}, {200, 240, 255}, {250, 200, 90}, {120, 40, 20}}},
        {"gray", {{0, 0, 0}, {255, 255, 255}}},
        {"rainbow", {{230, 40, 40}, {240, 200, 40}, {60, 200, 70}, {40, 190, 220}, {60, 70, 220}, {200, 60, 200}}},
    };
    return all;
}

const Palette *findPalette(const std::string &name)
{
    for (const Palette &p : palettes())
        if (name == p.name)
            return &p;
    return nullptr;
}

static double sourceValue(const OrbitResult &r, ColorSource source)
{
    switch (source) {
    case ColorSource::value1: return r.color1;
    case ColorSource::value2: return r.color2;
    case ColorSource::value3: return r.color3;
    case ColorSource::mean: break;
    }
    return r.colorMean;
}

Rgb colourOf(const OrbitResult &result, const ColorMapping &mapping)
{
    const Palette &p = mapping.palette ? *mapping.palette : palettes().front();
    const double t = sourceValue(result, mapping.source) * mapping.density + mapping.offset;
    if (!std::isfinite(t))
        return {0, 0, 0};
    // floor keeps the fraction right below zero: -0.25 gives 0.75. In "gray" that is position 1.5,
    // halfway from white round to black, so 128.
    const double position = (t - std::floor(t)) * double(p.stops.size());
    // For a tiny negative t the fraction rounds to 1 and position equals the number of stops; the
    // remainder brings that back to stop 0.
    const size_t i = size_t(position) % p.stops.size();
    const Rgb a = p.stops[i], b = p.stops[(i + 1) % p.stops.size()];
    const double f = position - std::floor(position);
    auto mix = [f](uint8_t x, uint8_t y) { return uint8_t(std::lround(x + (double(y) - x) * f)); };
    return {mix(a.r, b.r), mix(a.g, b.g), mix(a.b, b.b)};
}

}  // namespace fhost
