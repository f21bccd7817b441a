#include "host/image/colour.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <cstdio>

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

// Pixels are handled in parts of this many; a part's work never depends on the thread count.
constexpr size_t partPixels = 16384;

size_t partCount(size_t pixels) { return (pixels + partPixels - 1) / partPixels; }

// Calls work(part, begin, end) for every part of the pixels, spread over threads.
template <class Work>
void forEachRange(size_t pixels, int threads, const Work &work)
{
    forEachPart(partCount(pixels), threads,
                [&](size_t part) { work(part, part * partPixels, std::min(pixels, (part + 1) * partPixels)); });
}

// The sources automatic chooses from, in the order it tries them.
const ColorSource candidates[] = {ColorSource::mean, ColorSource::value1, ColorSource::value2, ColorSource::value3};
constexpr size_t candidateCount = sizeof candidates / sizeof candidates[0];

// Whether each candidate takes more than one finite value over the image, in one pass.
std::array<bool, candidateCount> variation(const std::vector<OrbitResult> &results, int threads)
{
    // Per part and candidate: whether it has a finite value, its first one, and whether another one differs.
    struct Seen {
        bool any = false, differs = false;
        double first = 0.0;
    };
    std::vector<std::array<Seen, candidateCount>> parts(partCount(results.size()));
    forEachRange(results.size(), threads, [&](size_t part, size_t begin, size_t end) {
        for (size_t c = 0; c < candidateCount; ++c) {
            Seen &seen = parts[part][c];
            for (size_t i = begin; i < end && !seen.differs; ++i) {
                const double v = valueOf(results[i], candidates[c]);
                if (!std::isfinite(v))
                    continue;
                seen.differs = seen.any && v != seen.first;
                if (!seen.any)
                    seen.first = v;
                seen.any = true;
            }
        }
    });
    std::array<bool, candidateCount> varies{};
    for (size_t c = 0; c < candidateCount; ++c) {
        const Seen *first = nullptr;
        for (const auto &part : parts) {
            const Seen &seen = part[c];
            varies[c] = varies[c] || seen.differs || (seen.any && first && seen.first != first->first);
            if (seen.any && !first)
                first = &seen;
        }
    }
    return varies;
}

ColorSource chooseSource(const std::vector<OrbitResult> &results, ColorSource source, int threads)
{
    if (source != ColorSource::automatic)
        return source;
    const auto varies = variation(results, threads);
    if (varies[0])
        return ColorSource::mean;
    const bool one = varies[1], two = varies[2];
    if (one && two)
        return ColorSource::pair;
    if (one || two)
        return one ? ColorSource::value1 : ColorSource::value2;
    return varies[3] ? ColorSource::value3 : ColorSource::mean;
}

// Maps values onto 0..1 palette positions: either stretched over their own range or cyclic.
struct Scale {
    ValueMap map = ValueMap::linear;
    double low = 0.0, span = 1.0;
    bool cyclic = false;
    bool mirror = false;  // cycles go there and back rather than jump from the last stop to the first
    double density = 1.0, offset = 0.0;
    double minimum = 0.0;
    std::vector<double> ranks;  // the values in order (histogram)

    // The value as the map sees it, before the stretch or the cycles.
    double mapped(double v) const
    {
        if (map == ValueMap::log)
            return std::log1p(std::fmax(0.0, v - minimum));
        if (map == ValueMap::histogram)
            return double(std::lower_bound(ranks.begin(), ranks.end(), v) - ranks.begin()) / double(ranks.size());
        return v;
    }

    double position(double v) const
    {
        if (cyclic) {
            const double t = mapped(v) * density + offset;
            if (!mirror)
                return t - std::floor(t);
            const double u = 2.0 * (t * 0.5 - std::floor(t * 0.5));
            return u > 1.0 ? 2.0 - u : u;
        }
        const double t = std::clamp((mapped(v) - low) / span, 0.0, 1.0) + offset;
        return t > 1.0 ? t - std::floor(t) : t;
    }
};

Scale scaleFor(const std::vector<OrbitResult> &results, ColorSource source, const ColorMapping &m, int threads)
{
    Scale s;
    s.offset = m.offset;
    s.map = m.map;
    s.mirror = m.mirror;
    if (m.density != 0.0) {
        s.cyclic = true;
        s.density = m.density;
        if (s.map == ValueMap::linear)
            return s;
    }
    // The finite values in pixel order, gathered part by part: the same list, and so the same
    // percentiles, as one pass over the image.
    std::vector<std::vector<double>> found(partCount(results.size()));
    forEachRange(results.size(), threads, [&](size_t part, size_t begin, size_t end) {
        found[part].reserve(end - begin);
        for (size_t i = begin; i < end; ++i) {
            const double v = valueOf(results[i], source);
            if (std::isfinite(v))
                found[part].push_back(v);
        }
    });
    std::vector<double> values;
    values.reserve(results.size());
    for (const std::vector<double> &part : found)
        values.insert(values.end(), part.begin(), part.end());
    if (values.empty())
        return s;
    if (s.map != ValueMap::linear) {
        const auto [lo, hi] = std::minmax_element(values.begin(), values.end());
        s.minimum = *lo;
        const double top = std::log1p(*hi - *lo);
        if (s.map == ValueMap::histogram) {
            std::sort(values.begin(), values.end());
            s.ranks = std::move(values);
        }
        s.low = 0.0;
        s.span = s.map == ValueMap::log && top > 0 ? top : 1.0;
        return s;
    }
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

const char *valueMapName(ValueMap map)
{
    return map == ValueMap::log ? "log" : map == ValueMap::histogram ? "histogram" : "linear";
}

bool parseValueMap(const std::string &text, ValueMap &map)
{
    for (ValueMap m : {ValueMap::linear, ValueMap::log, ValueMap::histogram})
        if (text == valueMapName(m)) {
            map = m;
            return true;
        }
    return false;
}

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

std::vector<uint8_t> colourImage(const std::vector<OrbitResult> &results, const ColorMapping &chosen, int threads,
                                 ImageTimes *times)
{
    const auto start = std::chrono::steady_clock::now();
    ColorMapping mapping = chosen;
    mapping.source = chooseSource(results, chosen.source, threads);
    const Palette &p = mapping.palette ? *mapping.palette : palettes().front();
    const Scale hue = scaleFor(results, mapping.source, mapping, threads);
    const Scale light = mapping.source == ColorSource::pair ? scaleFor(results, ColorSource::value2, mapping, threads) : Scale{};
    std::vector<uint8_t> rgb(results.size() * 3);
    forEachRange(results.size(), threads, [&](size_t, size_t begin, size_t end) {
        for (size_t i = begin; i < end; ++i) {
            const double v = valueOf(results[i], mapping.source);
            Rgb c{0, 0, 0};
            if (std::isfinite(v)) {
                c = paletteAt(p, hue.position(v), hue.cyclic && !hue.mirror);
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
    });
    if (times)
        times->colourSeconds = secondsSince(start);
    return rgb;
}

void paintInside(std::vector<uint8_t> &rgb, const std::vector<OrbitResult> &results, int maxiter, Rgb colour)
{
    for (size_t i = 0; i < results.size(); ++i)
        if (!results[i].escaped && results[i].iterations >= maxiter) {
            rgb[3 * i] = colour.r;
            rgb[3 * i + 1] = colour.g;
            rgb[3 * i + 2] = colour.b;
        }
}

bool parseColour(const std::string &text, Rgb &colour)
{
    unsigned v[3];
    char end = 0;
    if (text.size() == 7 && text[0] == '#' && text.find_first_not_of("0123456789abcdefABCDEF", 1) == std::string::npos) {
        const unsigned long hex = std::stoul(text.substr(1), nullptr, 16);
        colour = {uint8_t(hex >> 16), uint8_t(hex >> 8), uint8_t(hex)};
        return true;
    }
    if (std::sscanf(text.c_str(), "%3u,%3u,%3u%c", &v[0], &v[1], &v[2], &end) != 3 || text.find_first_not_of("0123456789,") != std::string::npos ||
        v[0] > 255 || v[1] > 255 || v[2] > 255)
        return false;
    colour = {uint8_t(v[0]), uint8_t(v[1]), uint8_t(v[2])};
    return true;
}

}  // namespace fhost
