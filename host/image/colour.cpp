#include "host/image/colour.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <bitset>
#include <cstdio>
#include <string>

namespace fhost {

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
    std::vector<double> ranks;     // the values in order (histogram)
    std::vector<double> distinct;  // the distinct values in order, when the stretch is over them

    // The value as the map sees it, before the stretch or the cycles.
    double mapped(double v) const
    {
        if (map == ValueMap::log)
            return std::log1p(std::fmax(0.0, v - minimum));
        if (map == ValueMap::histogram)
            return double(std::lower_bound(ranks.begin(), ranks.end(), v) - ranks.begin()) / double(ranks.size());
        if (!distinct.empty())
            return double(std::lower_bound(distinct.begin(), distinct.end(), v) - distinct.begin()) / double(distinct.size() - 1);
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

// How many of 256 equal steps of the palette the stretched values reach (3 is enough to say).
size_t paletteSteps(const std::vector<double> &values, const Scale &s, int threads)
{
    std::vector<std::bitset<256>> parts(partCount(values.size()));
    forEachRange(values.size(), threads, [&](size_t part, size_t begin, size_t end) {
        for (size_t i = begin; i < end; ++i)
            parts[part].set(std::min<size_t>(255, size_t(s.position(values[i]) * 256.0)));
    });
    std::bitset<256> all;
    for (const std::bitset<256> &part : parts)
        all |= part;
    return all.count();
}

// A few values close to one of two large areas, with the other far away, share that area's
// colour over any range; placed by rank among the distinct values instead, every value keeps
// a colour of its own, in order.
void spreadOverDistinct(std::vector<double> &values, Scale &s)
{
    std::sort(values.begin(), values.end());
    values.erase(std::unique(values.begin(), values.end()), values.end());
    if (values.size() <= 2)
        return;
    s.distinct = std::move(values);
    s.low = 0.0;
    s.span = 1.0;
}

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
    // Too few colours: the whole range first (the percentiles may have cut off every value but
    // two large areas), then the values' ranks.
    if (paletteSteps(values, s, threads) >= 3)
        return s;
    const auto [lo, hi] = std::minmax_element(values.begin(), values.end());
    s.low = *lo;
    s.span = *hi > *lo ? *hi - *lo : 1.0;
    if (paletteSteps(values, s, threads) < 3)
        spreadOverDistinct(values, s);
    return s;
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

LinearImage colourImage(const std::vector<OrbitResult> &results, const ColorMapping &chosen, int threads, ImageTimes *times)
{
    const auto start = std::chrono::steady_clock::now();
    ColorMapping mapping = chosen;
    mapping.source = chooseSource(results, chosen.source, threads);
    const Scale hue = scaleFor(results, mapping.source, mapping, threads);
    const Scale light = mapping.source == ColorSource::pair ? scaleFor(results, ColorSource::value2, mapping, threads) : Scale{};
    const PaletteTable table(mapping.palette ? *mapping.palette : builtinPalettes().front(), hue.cyclic && !hue.mirror);
    LinearImage image(results.size() * 3);
    forEachRange(results.size(), threads, [&](size_t, size_t begin, size_t end) {
        for (size_t i = begin; i < end; ++i) {
            const double v = valueOf(results[i], mapping.source);
            std::array<float, 3> c{0.0f, 0.0f, 0.0f};
            if (std::isfinite(v)) {
                c = table.at(hue.position(v));
                if (mapping.source == ColorSource::pair) {
                    // The second value darkens from full down to a quarter of the encoded
                    // brightness: 2.4 is the sRGB curve's exponent.
                    const double w = results[i].color2;
                    const float k = std::isfinite(w) ? float(std::pow(0.25 + 0.75 * light.position(w), 2.4)) : 0.0f;
                    c = {c[0] * k, c[1] * k, c[2] * k};
                }
            }
            std::copy(c.begin(), c.end(), image.begin() + long(3 * i));
        }
    });
    if (times)
        times->colourSeconds = secondsSince(start);
    return image;
}

void paintInside(LinearImage &image, const std::vector<OrbitResult> &results, int maxiter, Rgb colour)
{
    const float linear[3] = {float(linearOf(colour.r / 255.0)), float(linearOf(colour.g / 255.0)), float(linearOf(colour.b / 255.0))};
    for (size_t i = 0; i < results.size(); ++i)
        if (!results[i].escaped && results[i].iterations >= maxiter)
            std::copy(linear, linear + 3, image.begin() + long(3 * i));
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
