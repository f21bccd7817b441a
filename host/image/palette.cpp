/*
 * Turns a palette, either colour stops or gradient segments, into a table of linear RGB samples
 * from which pixels are coloured cheaply. The PaletteTable constructor walks the positions from 0
 * to 1 and asks stopsAt or segmentsAt for each; stops are blended in OKLab, segments in sRGB or
 * HSV values made linear afterwards. paletteTableFor keeps recent tables under a mutex, so that
 * images with an equal palette share one.
 */
#include "host/image/palette.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <mutex>

namespace fhost {

namespace {

Srgb bytes(int r, int g, int b) { return {r / 255.0, g / 255.0, b / 255.0}; }

struct Lab {
    double l, a, b;
};

Lab oklabOf(const Srgb &c)
{
    const double r = linearOf(c.r), g = linearOf(c.g), b = linearOf(c.b);
    const double l = std::cbrt(0.4122214708 * r + 0.5363325363 * g + 0.0514459929 * b);
    const double m = std::cbrt(0.2119034982 * r + 0.6806995451 * g + 0.1073969566 * b);
    const double s = std::cbrt(0.0883024619 * r + 0.2817188376 * g + 0.6299787005 * b);
    return {0.2104542553 * l + 0.7936177850 * m - 0.0040720468 * s, 1.9779984951 * l - 2.4285922050 * m + 0.4505937099 * s,
            0.0259040371 * l + 0.7827717662 * m - 0.8086757660 * s};
}

// OKLab to linear RGB, clamped to the displayable range.
std::array<float, 3> linearOfLab(const Lab &c)
{
    // Cubing undoes the cube roots of oklabOf. A blend of two displayable colours can still fall
    // outside the RGB range, hence the clamp below.
    const double l = std::pow(c.l + 0.3963377774 * c.a + 0.2158037573 * c.b, 3.0);
    const double m = std::pow(c.l - 0.1055613458 * c.a - 0.0638541728 * c.b, 3.0);
    const double s = std::pow(c.l - 0.0894841775 * c.a - 1.2914855480 * c.b, 3.0);
    auto unit = [](double v) { return float(std::clamp(v, 0.0, 1.0)); };
    return {unit(4.0767416621 * l - 3.3077115913 * m + 0.2309699292 * s), unit(-1.2684380046 * l + 2.6097574011 * m - 0.3413193965 * s),
            unit(-0.0041960863 * l - 0.7034186147 * m + 1.7076266112 * s)};
}

std::array<float, 3> linearOfSrgb(const Srgb &c)
{
    auto unit = [](double v) { return float(linearOf(std::clamp(v, 0.0, 1.0))); };
    return {unit(c.r), unit(c.g), unit(c.b)};
}

std::array<float, 3> stopsAt(const std::vector<Lab> &stops, bool wrap, double position)
{
    const size_t n = stops.size();
    if (n == 1)
        return linearOfLab(stops[0]);
    // Five stops make 5 steps with wrap and 4 without. A single stop has returned already, since
    // without wrap it would leave 0 steps.
    const size_t steps = wrap ? n : n - 1;
    const double x = position * double(steps);
    // At position 1, x equals steps, so i is held at the last step and f becomes 1, the far end of
    // that step; with wrap the modulo makes that the first stop.
    const size_t i = std::min(size_t(std::max(0.0, x)), steps - 1);
    const double f = std::clamp(x - double(i), 0.0, 1.0);
    const Lab &a = stops[i], &b = stops[(i + 1) % n];
    return linearOfLab({a.l + (b.l - a.l) * f, a.a + (b.a - a.a) * f, a.b + (b.b - a.b) * f});
}

// Where pos (0..1 within the segment) lies between its colours, with the middle at mid.
double linearFactor(double mid, double pos)
{
    constexpr double epsilon = 1e-10;
    // With mid 0.25, pos 0.25 gives 0.5 and pos 0.625 gives 0.5 + 0.5 * 0.375 / 0.75 = 0.75. The
    // epsilon tests avoid a division by zero when the middle sits on an end.
    if (pos <= mid)
        return mid < epsilon ? 0.0 : 0.5 * pos / mid;
    return mid > 1.0 - epsilon ? 1.0 : 0.5 + 0.5 * (pos - mid) / (1.0 - mid);
}

constexpr double pi = 3.14159265358979323846;

double blendFactor(Blend blend, double mid, double pos)
{
    const double f = linearFactor(mid, pos);
    switch (blend) {
    case Blend::linear: return f;
    // The exponent is chosen so that pos = mid gives one half: mid 0.25 makes it 0.5, and 0.25 to
    // that power is 0.5.
    case Blend::curved: return std::pow(pos, std::log(0.5) / std::log(std::max(mid, 1e-10)));
    case Blend::sine: return (std::sin(-pi / 2.0 + pi * f) + 1.0) / 2.0;
    case Blend::sphereIncreasing: return std::sqrt(std::max(0.0, 1.0 - (f - 1.0) * (f - 1.0)));
    case Blend::sphereDecreasing: return 1.0 - std::sqrt(std::max(0.0, 1.0 - f * f));
    case Blend::step: return pos >= mid ? 1.0 : 0.0;
    }
    return f;
}

struct Hsv {
    double h, s, v;  // h in 0..1
};

Hsv hsvOf(const Srgb &c)
{
    const double high = std::max({c.r, c.g, c.b}), low = std::min({c.r, c.g, c.b}), d = high - low;
    double h = 0.0;
    // Hue in sixths of the circle, from red; bluish reds come out negative and are raised by a
    // full turn below. Greys have no hue and keep 0.
    if (d > 0.0)
        h = high == c.r ? (c.g - c.b) / d : high == c.g ? 2.0 + (c.b - c.r) / d : 4.0 + (c.r - c.g) / d;
    h /= 6.0;
    return {h < 0.0 ? h + 1.0 : h, high > 0.0 ? d / high : 0.0, high};
}

Srgb srgbOfHsv(const Hsv &c)
{
    const double h = (c.h - std::floor(c.h)) * 6.0, f = h - std::floor(h);
    const double p = c.v * (1.0 - c.s), q = c.v * (1.0 - c.s * f), t = c.v * (1.0 - c.s * (1.0 - f));
    switch (int(h) % 6) {
    case 0: return {c.v, t, p};
    case 1: return {q, c.v, p};
    case 2: return {p, c.v, t};
    case 3: return {p, q, c.v};
    case 4: return {t, p, c.v};
    default: return {c.v, p, q};
    }
}

// The hue moves the way the segment says, the short way or not.
Srgb hsvMix(const Srgb &from, const Srgb &to, double f, bool counterClockwise)
{
    const Hsv a = hsvOf(from), b = hsvOf(to);
    // Hues wrap at 1: counter-clockwise from 0.9 to 0.1 runs as 0.9 + 0.2 * f and passes 0
    // halfway. Equal hues take the second case in either direction and make a full turn.
    double h;
    if (counterClockwise)
        h = a.h + (a.h < b.h ? b.h - a.h : 1.0 - (a.h - b.h)) * f;
    else
        h = a.h - (b.h < a.h ? a.h - b.h : 1.0 - (b.h - a.h)) * f;
    return srgbOfHsv({h - std::floor(h), a.s + (b.s - a.s) * f, a.v + (b.v - a.v) * f});
}

std::array<float, 3> segmentsAt(const std::vector<Segment> &segments, double position)
{
    // The first segment that ends at or after position wins, so a shared border belongs to the
    // left one. Past the last segment, the clamp below gives its right end.
    auto it = std::find_if(segments.begin(), segments.end(), [position](const Segment &s) { return position <= s.right; });
    const Segment &s = it == segments.end() ? segments.back() : *it;
    const double span = s.right - s.left;
    const double pos = span > 0.0 ? std::clamp((position - s.left) / span, 0.0, 1.0) : 0.5;
    const double mid = span > 0.0 ? (s.middle - s.left) / span : 0.5;
    const double f = blendFactor(s.blend, mid, pos);
    if (s.blending != Blending::rgb)
        return linearOfSrgb(hsvMix(s.from, s.to, f, s.blending == Blending::hsvCounterClockwise));
    return linearOfSrgb({s.from.r + (s.to.r - s.from.r) * f, s.from.g + (s.to.g - s.from.g) * f, s.from.b + (s.to.b - s.from.b) * f});
}

// Enough samples that neighbouring ones differ by far less than one step of 16-bit output
// in any smooth palette; a stop palette's steps take a whole number of them each, so that
// every stop is a sample of its own.
constexpr size_t tableSize = 4096;

size_t samplesFor(const Palette &p, bool wrap)
{
    if (!p.segments.empty() || p.stops.size() < 2)
        return tableSize;
    const size_t steps = wrap ? p.stops.size() : p.stops.size() - 1;
    // Rounds up to a multiple of steps: ember with wrap has 5 steps, so 820 samples each and 4100
    // in all, with stop k at sample 820 * k.
    return steps * ((tableSize + steps - 1) / steps);
}

}  // namespace

double linearOf(double s) { return s <= 0.04045 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4); }
double srgbOf(double l) { return l <= 0.0031308 ? l * 12.92 : 1.055 * std::pow(l, 1.0 / 2.4) - 0.055; }

const std::vector<Palette> &builtinPalettes()
{
    static const std::vector<Palette> all = {
        {"ember", {bytes(8, 4, 24), bytes(90, 20, 90), bytes(200, 60, 50), bytes(250, 170, 40), bytes(255, 250, 200)}, {}},
        {"ocean", {bytes(0, 8, 40), bytes(0, 60, 120), bytes(30, 150, 200), bytes(200, 240, 255), bytes(250, 200, 90)}, {}},
        {"gray", {bytes(0, 0, 0), bytes(255, 255, 255)}, {}},
        {"rainbow", {bytes(120, 20, 160), bytes(40, 70, 220), bytes(40, 190, 220), bytes(60, 200, 70), bytes(240, 200, 40), bytes(230, 40, 40)}, {}},
    };
    return all;
}

const Palette *findBuiltinPalette(const std::string &name)
{
    for (const Palette &p : builtinPalettes())
        if (name == p.name)
            return &p;
    return nullptr;
}

// One sample more than there are intervals, so that positions 0 and 1 are both in the table. A
// palette without segments must have at least one stop.
PaletteTable::PaletteTable(const Palette &palette, bool wrap) : samples(samplesFor(palette, wrap) + 1)
{
    std::vector<Lab> stops;
    for (const Srgb &c : palette.stops)
        stops.push_back(oklabOf(c));
    const size_t last = samples.size() - 1;
    for (size_t i = 0; i <= last; ++i) {
        const double position = double(i) / double(last);
        samples[i] = palette.segments.empty() ? stopsAt(stops, wrap, position) : segmentsAt(palette.segments, position);
    }
}

std::shared_ptr<const PaletteTable> paletteTableFor(const Palette &palette, bool wrap)
{
    struct Made {
        Palette palette;
        bool wrap;
        std::shared_ptr<const PaletteTable> table;
    };
    static std::mutex mutex;
    static std::deque<Made> made;
    constexpr size_t kept = 8;
    // Held while a table is made too, so a second thread asking for the same palette waits and
    // then finds it.
    std::lock_guard<std::mutex> lock(mutex);
    for (const Made &m : made)
        if (m.wrap == wrap && m.palette == palette)
            return m.table;
    // Drops the table made first, not the one used least recently; whoever still holds it keeps it
    // alive through the shared_ptr.
    if (made.size() == kept)
        made.pop_front();
    made.push_back({palette, wrap, std::make_shared<const PaletteTable>(palette, wrap)});
    return made.back().table;
}

}  // namespace fhost
