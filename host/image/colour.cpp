#include "host/image/colour.h"

#include "host/image/ranks.h"

#include <algorithm>
#include <array>
#include <bit>
#include <bitset>
#include <cmath>
#include <cstdio>
#include <limits>
#include <optional>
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

// The sources automatic chooses from: the mean, then the three colour values.
constexpr size_t candidateCount = 4;

// Each candidate's finite values: their least, greatest and count.
using Extents = std::array<ValueExtent, candidateCount>;

bool varies(const ValueExtent &e) { return e.low < e.high; }

// Each candidate's extent over the image. A part reads a pixel's candidates together, and stops
// early once the mean varies, since automatic then takes it whatever the others hold: their
// extents are then only in part, the mean's too.
Extents candidateExtents(const std::vector<OrbitResult> &results, int threads)
{
    std::vector<Extents> parts(partCount(results.size(), partPixels));
    forEachRange(results.size(), partPixels, threads, [&](size_t part, size_t begin, size_t end) {
        Extents mine;  // filled here, stored once: parts share cache lines
        constexpr size_t stride = 256;
        for (size_t from = begin; from < end && !varies(mine[0]); from += stride)
            for (size_t i = from; i < std::min(end, from + stride); ++i) {
                const OrbitResult &r = results[i];
                const double v[candidateCount] = {r.colorMean, r.color1, r.color2, r.color3};
                for (size_t c = 0; c < candidateCount; ++c) {
                    const bool finite = std::isfinite(v[c]);
                    mine[c] = {std::min(mine[c].low, finite ? v[c] : INFINITY), std::max(mine[c].high, finite ? v[c] : -INFINITY),
                               mine[c].count + finite};
                }
            }
        parts[part] = mine;
    });
    Extents all;
    for (size_t c = 0; c < candidateCount; ++c) {
        std::vector<ValueExtent> ofCandidate;
        for (const Extents &part : parts)
            ofCandidate.push_back(part[c]);
        all[c] = joined(ofCandidate);
    }
    return all;
}

// The source to map. Where automatic finds no source that varies and takes the mean, settled is
// the mean's extent, which leaves nothing to gather.
ColorSource chooseSource(const std::vector<OrbitResult> &results, ColorSource source, int threads, std::optional<ValueExtent> &settled)
{
    if (source != ColorSource::automatic)
        return source;
    const Extents extents = candidateExtents(results, threads);
    if (varies(extents[0]))
        return ColorSource::mean;
    const bool one = varies(extents[1]), two = varies(extents[2]);
    if (one && two)
        return ColorSource::pair;
    if (one || two)
        return one ? ColorSource::value1 : ColorSource::value2;
    if (varies(extents[3]))
        return ColorSource::value3;
    settled = extents[0];
    return ColorSource::mean;
}

// Maps values onto 0..1 palette positions: either stretched over their own range or cyclic.
struct Scale {
    ValueMap map = ValueMap::linear;
    double low = 0.0, span = 1.0;
    bool cyclic = false;
    bool mirror = false;  // cycles go there and back rather than jump from the last stop to the first
    double density = 1.0, offset = 0.0;
    double minimum = 0.0;
    Ranks ranks;                   // the values in order (histogram)
    std::vector<double> distinct;  // the distinct values in order, when the stretch is over them

    // The value as the map sees it, before the stretch or the cycles.
    double mapped(double v) const
    {
        if (map == ValueMap::log)
            return std::log1p(std::fmax(0.0, v - minimum));
        if (map == ValueMap::histogram)
            return ranks.shareBelow(v);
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

// The finite values of one source, part by part in pixel order.
using Parts = ValueParts;

// How many of 256 equal steps of the palette the stretched values reach (3 is enough to say).
size_t paletteSteps(const Parts &values, const Scale &s, int threads)
{
    std::vector<std::bitset<256>> steps(values.size());
    forEachPart(values.size(), threads, [&](size_t part) {
        std::bitset<256> mine;  // filled here, stored once: parts share cache lines
        for (double v : values[part])
            mine.set(size_t(std::min(255, int(s.position(v) * 256.0))));
        steps[part] = mine;
    });
    std::bitset<256> all;
    for (const std::bitset<256> &part : steps)
        all |= part;
    return all.count();
}

// A few values close to one of two large areas, with the other far away, share that area's
// colour over any range; placed by rank among the distinct values instead, every value keeps
// a colour of its own, in order.
void spreadOverDistinct(const Parts &parts, Scale &s, int threads)
{
    std::vector<double> values = sortedValues(parts, threads);
    values.erase(std::unique(values.begin(), values.end()), values.end());
    if (values.size() <= 2)
        return;
    s.distinct = std::move(values);
    s.low = 0.0;
    s.span = 1.0;
}

Scale scaleFor(const std::vector<OrbitResult> &results, ColorSource source, const ColorMapping &m, int threads,
               const std::optional<ValueExtent> &settled = std::nullopt)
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
    // One buffer, each part at its pixels' place: a buffer of its own for each part cost a
    // mapping, its first touch and its unmapping apiece.
    // Each part's extent is taken on the way.
    // Where no value varies, the one value, if any, stands for all: each map below places a
    // value by the range and by the share of values below it, the same for one copy as for many.
    FilledLaterVector<double> buffer(settled ? 1 : results.size());
    Parts found(settled ? 1 : partCount(results.size(), partPixels));
    std::vector<ValueExtent> extents(found.size());
    if (settled) {
        buffer[0] = settled->low;
        extents[0] = {settled->low, settled->high, std::min<size_t>(settled->count, 1)};
        found[0] = {buffer.data(), extents[0].count};
    } else {
        forEachRange(results.size(), partPixels, threads, [&](size_t part, size_t begin, size_t end) {
            double *out = buffer.data() + begin;
            ValueExtent mine;
            for (size_t i = begin; i < end; ++i) {
                const double v = valueOf(results[i], source);
                if (std::isfinite(v)) {
                    out[mine.count] = v;
                    mine = {std::min(mine.low, v), std::max(mine.high, v), mine.count + 1};
                }
            }
            found[part] = {out, mine.count};
            extents[part] = mine;
        });
    }
    const ValueExtent extent = joined(extents);
    if (extent.count == 0)
        return s;
    if (s.map != ValueMap::linear) {
        s.minimum = extent.low;
        const double top = std::log1p(extent.high - extent.low);
        if (s.map == ValueMap::histogram)
            s.ranks = Ranks(found, extent.low, extent.high, threads);
        s.low = 0.0;
        s.span = s.map == ValueMap::log && top > 0 ? top : 1.0;
        return s;
    }
    // One value alone: every stretch below ends at its own low and a span of 1.
    if (extent.low == extent.high) {
        s.low = extent.low;
        return s;
    }
    const std::vector<double> percentiles =
        kthValues(found, extent, {size_t(0.02 * double(extent.count - 1)), size_t(0.98 * double(extent.count - 1))}, threads);
    s.low = percentiles[0];
    const double high = percentiles[1];
    s.span = high > s.low ? high - s.low : 1.0;
    // Too few colours: the whole range first (the percentiles may have cut off every value but
    // two large areas), then the values' ranks.
    if (paletteSteps(found, s, threads) >= 3)
        return s;
    s.low = extent.low;
    s.span = extent.high > extent.low ? extent.high - extent.low : 1.0;
    if (extent.high > extent.low && paletteSteps(found, s, threads) < 3)
        spreadOverDistinct(found, s, threads);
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

namespace {

// A cyclic palette wraps from its last stop to its first unless it runs there and back.
std::shared_ptr<const PaletteTable> tableOf(const ColorMapping &m)
{
    return paletteTableFor(m.palette ? *m.palette : builtinPalettes().front(), m.density != 0.0 && !m.mirror);
}

}  // namespace

void preparePalette(const ColorMapping &mapping) { tableOf(mapping); }

struct ImageColours::Scales {
    ColorSource source;
    Scale hue, light;
    std::shared_ptr<const PaletteTable> table;
};

ImageColours::ImageColours(const std::vector<OrbitResult> &results, const ColorMapping &chosen, int threads)
{
    ColorMapping mapping = chosen;
    std::optional<ValueExtent> settled;
    mapping.source = chooseSource(results, chosen.source, threads, settled);
    Scale hue = scaleFor(results, mapping.source, mapping, threads, settled);
    Scale light = mapping.source == ColorSource::pair ? scaleFor(results, ColorSource::value2, mapping, threads) : Scale{};
    scales_.reset(new Scales{mapping.source, std::move(hue), std::move(light), tableOf(mapping)});
}

ImageColours::~ImageColours() = default;

void ImageColours::colour(const std::vector<OrbitResult> &results, size_t begin, size_t end, float *out) const
{
    const Scales &s = *scales_;
    const PaletteTable &table = *s.table;
    // A pixel often has the values of the one before (an area of one colour), and then takes its
    // colour and darkening again: a histogram's rank is a search, the darkening a power.
    double lastV = std::numeric_limits<double>::quiet_NaN(), lastW = lastV;
    std::array<float, 3> lastC{};
    float lastK = 0.0f;
    for (size_t i = begin; i < end; ++i, out += 3) {
        const double v = valueOf(results[i], s.source);
        std::array<float, 3> c{0.0f, 0.0f, 0.0f};
        if (std::isfinite(v)) {
            if (std::bit_cast<uint64_t>(v) != std::bit_cast<uint64_t>(lastV)) {
                lastV = v;
                lastC = table.at(s.hue.position(v));
            }
            c = lastC;
            if (s.source == ColorSource::pair) {
                // The second value darkens from full down to a quarter of the encoded
                // brightness: 2.4 is the sRGB curve's exponent.
                const double w = results[i].color2;
                if (std::bit_cast<uint64_t>(w) != std::bit_cast<uint64_t>(lastW)) {
                    lastW = w;
                    lastK = std::isfinite(w) ? float(std::pow(0.25 + 0.75 * s.light.position(w), 2.4)) : 0.0f;
                }
                c = {c[0] * lastK, c[1] * lastK, c[2] * lastK};
            }
        }
        std::copy(c.begin(), c.end(), out);
    }
}

LinearImage colourImage(const std::vector<OrbitResult> &results, const ColorMapping &mapping, int threads, ImageTimes *times)
{
    const auto start = std::chrono::steady_clock::now();
    const ImageColours colours(results, mapping, threads);
    LinearImage image(results.size() * 3);
    forEachRange(results.size(), partPixels, threads,
                 [&](size_t, size_t begin, size_t end) { colours.colour(results, begin, end, image.data() + 3 * begin); });
    if (times)
        times->colourSeconds = secondsSince(start);
    return image;
}

void paintInside(std::span<float> image, std::span<const OrbitResult> results, int maxiter, Rgb colour)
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
