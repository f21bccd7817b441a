#include "host/image/colour.h"

#include <algorithm>
#include <cmath>

namespace fhost {

const std::vector<Palette> &palettes()
{
    static const std::vector<Palette> all = {
        {"ember", {{8, 4, 24}, {90, 20, 90}, {200, 60, 50}, {250, 170, 40}, {255, 250, 200}}},
        {"ocean", {{0, 8, 40}, {0, 60, 120}, {30, 150, 200}, {200, 240, 255}, {250, 200, 90}}},
        {"gray", {{0, 0, 0}, {255, 255, 255}}},
        {"rainbow", {{120, 20, 160}, {40, 70, 220}, {40, 190, 220}, {60, 200, 70}, {240, 200, 40}, {230, 40, 40}}},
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

namespace {

struct SourceName {
    ColorSource source;
    const char *name;
};
const SourceName sourceNames[] = {
    {ColorSource::automatic, "auto"}, {ColorSource::mean, "mean"}, {ColorSource::value1, "1"}, {ColorSource::value2, "2"}, {ColorSource::value3, "3"}, {ColorSource::pair, "1+2"},
};

double valueOf(const OrbitResult &r, ColorSource source)
{
    switch (source) {
    case ColorSource::value1:
    case ColorSource::pair: return r.color1;
    case ColorSource::value2: return r.color2;
    case ColorSource::value3: return r.color3;
    case ColorSource::mean:
    case ColorSource::automatic: break;
    }
    return r.colorMean;
}

// Whether a result takes more than one finite value over the image.
bool varies(const std::vector<OrbitResult> &results, ColorSource source)
{
    bool seen = false;
    double first = 0.0;
    for (const OrbitResult &r : results) {
        const double v = valueOf(r, source);
        if (!std::isfinite(v))
            continue;
        if (seen && v != first)
            return true;
        seen = true;
        first = v;
    }
    return false;
}

ColorSource chooseSource(const std::vector<OrbitResult> &results, ColorSource source)
{
    if (source != ColorSource::automatic)
        return source;
    if (varies(results, ColorSource::mean))
        return ColorSource::mean;
    const bool one = varies(results, ColorSource::value1), two = varies(results, ColorSource::value2);
    if (one && two)
        return ColorSource::pair;
    if (one || two)
        return one ? ColorSource::value1 : ColorSource::value2;
    return varies(results, ColorSource::value3) ? ColorSource::value3 : ColorSource::mean;
}

// Maps values onto 0..1 palette positions: either stretched over their own range or cyclic.
struct Scale {
    double low = 0.0, span = 1.0;
    bool cyclic = false;
    double density = 1.0, offset = 0.0;

    double position(double v) const
    {
        if (cyclic) {
            const double t = v * density + offset;
            return t - std::floor(t);
        }
        const double t = std::clamp((v - low) / span, 0.0, 1.0) + offset;
        return t > 1.0 ? t - std::floor(t) : t;
    }
};

Scale scaleFor(const std::vector<OrbitResult> &results, ColorSource source, const ColorMapping &m)
{
    Scale s;
    s.offset = m.offset;
    if (m.density != 0.0) {
        s.cyclic = true;
        s.density = m.density;
        return s;
    }
    std::vector<double> values;
    values.reserve(results.size());
    for (const OrbitResult &r : results) {
        const double v = valueOf(r, source);
        if (std::isfinite(v))
            values.push_back(v);
    }
    if (values.empty())
        return s;
    auto at = [&](double q) {
        const size_t k = size_t(q * double(values.size() - 1));
        std::nth_element(values.begin(), values.begin() + long(k), values.end());
        return values[k];
    };
    s.low = at(0.02);
    const double high = at(0.98);
    s.span = high > s.low ? high - s.low : 1.0;
    return s;
}

Rgb paletteAt(const Palette &p, double position, bool wrap)
{
    const size_t n = p.stops.size();
    const double x = position * double(wrap ? n : n - 1);
    const size_t i = std::min(size_t(x), wrap ? n - 1 : n - 2);
    const Rgb a = p.stops[i], b = p.stops[(i + 1) % n];
    const double f = std::clamp(x - double(i), 0.0, 1.0);
    auto mix = [f](uint8_t u, uint8_t v) { return uint8_t(std::lround(u + (double(v) - u) * f)); };
    return {mix(a.r, b.r), mix(a.g, b.g), mix(a.b, b.b)};
}

}  // namespace

const char *colorSourceName(ColorSource source)
{
    for (const SourceName &s : sourceNames)
        if (s.source == source)
            return s.name;
    return "mean";
}

bool parseColorSource(const std::string &text, ColorSource &source)
{
    for (const SourceName &s : sourceNames)
        if (text == s.name) {
            source = s.source;
            return true;
        }
    return false;
}

std::vector<uint8_t> colourImage(const std::vector<OrbitResult> &results, const ColorMapping &chosen)
{
    ColorMapping mapping = chosen;
    mapping.source = chooseSource(results, chosen.source);
    const Palette &p = mapping.palette ? *mapping.palette : palettes().front();
    const Scale hue = scaleFor(results, mapping.source, mapping);
    const Scale light = mapping.source == ColorSource::pair ? scaleFor(results, ColorSource::value2, mapping) : Scale{};
    std::vector<uint8_t> rgb(results.size() * 3);
    for (size_t i = 0; i < results.size(); ++i) {
        const double v = valueOf(results[i], mapping.source);
        Rgb c{0, 0, 0};
        if (std::isfinite(v)) {
            c = paletteAt(p, hue.position(v), hue.cyclic);
            if (mapping.source == ColorSource::pair) {
                const double w = results[i].color2;
                const double k = std::isfinite(w) ? 0.25 + 0.75 * light.position(w) : 0.0;
                c = {uint8_t(std::lround(c.r * k)), uint8_t(std::lround(c.g * k)), uint8_t(std::lround(c.b * k))};
            }
        }
        rgb[3 * i] = c.r;
        rgb[3 * i + 1] = c.g;
        rgb[3 * i + 2] = c.b;
    }
    return rgb;
}

}  // namespace fhost
