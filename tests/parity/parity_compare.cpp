// Compares two parity dumps value by value and reports, per library, the largest difference.
//   parity_compare EXPECTED ACTUAL
// Tolerances (run.sh says why):
//   a double result: relative difference at most 1e-9;
//   a result that is a float on both sides (libraries that keep single-precision state): at
//     most 16 units in the last place of a float;
//   NaNs alike, infinities of one sign alike;
//   iteration counts and escape flags: equal, or the count one apart in at most 1% of a
//     library's pixels, whose colour values then belong to orbits of different length and are
//     not compared.
// Exit status 1 beyond any of these, or for pixels present in one dump only.
#include <cfloat>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <tuple>

namespace {

constexpr double maxRelative = 1e-9;
constexpr int64_t maxFloatUlps = 16;
constexpr double maxShiftedShare = 0.01;

struct Pixel {
    int iterations = 0, escaped = 0;
    uint64_t value[4] = {};
};

using Key = std::tuple<std::string, int, int, int>;  // library, entry, variant, pixel

bool readDump(const char *path, std::map<Key, Pixel> &pixels)
{
    std::ifstream in(path);
    if (!in) {
        std::fprintf(stderr, "parity_compare: cannot read %s\n", path);
        return false;
    }
    std::string line;
    for (int n = 1; std::getline(in, line); ++n) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        std::istringstream fields(line);
        std::string lib;
        int entry, variant, pixel;
        Pixel p;
        std::string hex[4];
        if (!(fields >> lib >> entry >> variant >> pixel >> p.iterations >> p.escaped >> hex[0] >> hex[1] >> hex[2] >> hex[3])) {
            std::fprintf(stderr, "parity_compare: %s:%d: not a dump line\n", path, n);
            return false;
        }
        for (int i = 0; i < 4; ++i)
            p.value[i] = std::strtoull(hex[i].c_str(), nullptr, 16);
        pixels[{lib, entry, variant, pixel}] = p;
    }
    return true;
}

double asDouble(uint64_t b)
{
    double v;
    std::memcpy(&v, &b, sizeof v);
    return v;
}

bool isFloat(double v) { return std::fabs(v) <= FLT_MAX && double(float(v)) == v; }

int64_t floatUlps(double a, double b)
{
    auto ordered = [](double v) {
        const float f = float(v);
        int32_t i;
        std::memcpy(&i, &f, sizeof i);
        return i < 0 ? int64_t(INT32_MIN) - i : int64_t(i);
    };
    return std::llabs(ordered(a) - ordered(b));
}

// The relative difference of two results, 0 when they are the same number.
double relative(double a, double b)
{
    if (std::isnan(a) || std::isnan(b))
        return std::isnan(a) && std::isnan(b) ? 0.0 : INFINITY;
    if (a == b)
        return 0.0;
    return std::fabs(a - b) / std::fmax(std::fabs(a), std::fabs(b));
}

bool within(double a, double b)
{
    const double r = relative(a, b);
    if (r == 0.0)
        return true;
    if (isFloat(a) && isFloat(b))
        return floatUlps(a, b) <= maxFloatUlps;
    return r <= maxRelative;
}

struct Worst {
    double relative = 0.0;
    double expected = 0.0, actual = 0.0;
    std::string where;
    int pixels = 0, shifted = 0, values = 0, differing = 0, failing = 0;
};

const char *const valueNames[4] = {"colorMean", "color1", "color2", "color3"};

}  // namespace

int main(int argc, char **argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: parity_compare EXPECTED ACTUAL\n");
        return 2;
    }
    std::map<Key, Pixel> expected, actual;
    if (!readDump(argv[1], expected) || !readDump(argv[2], actual))
        return 2;

    bool ok = true;
    std::map<std::string, Worst> worst;
    for (const auto &[key, want] : expected) {
        const auto &[lib, entry, variant, pixel] = key;
        Worst &w = worst[lib];
        const auto found = actual.find(key);
        char where[96];
        std::snprintf(where, sizeof where, "entry %d variant %d pixel %d", entry, variant, pixel);
        if (found == actual.end()) {
            std::printf("%s %s: missing from %s\n", lib.c_str(), where, argv[2]);
            ok = false;
            continue;
        }
        const Pixel &got = found->second;
        ++w.pixels;
        if (got.iterations != want.iterations || got.escaped != want.escaped) {
            const bool shifted = std::abs(got.iterations - want.iterations) <= 1;
            std::printf("%s %s: iterations %d escaped %d, expected %d escaped %d\n", lib.c_str(), where, got.iterations,
                        got.escaped, want.iterations, want.escaped);
            ++w.shifted;
            if (!shifted) {
                ++w.failing;
                ok = false;
            }
            continue;
        }
        for (int i = 0; i < 4; ++i) {
            const double x = asDouble(want.value[i]), y = asDouble(got.value[i]);
            const double r = relative(x, y);
            ++w.values;
            if (r == 0.0)
                continue;
            ++w.differing;
            if (!within(x, y)) {
                std::printf("%s %s %s: %.17g, expected %.17g\n", lib.c_str(), where, valueNames[i], y, x);
                ++w.failing;
                ok = false;
            }
            if (r > w.relative) {
                w.relative = r;
                w.expected = x;
                w.actual = y;
                w.where = std::string(where) + " " + valueNames[i];
            }
        }
    }
    for (const auto &[key, got] : actual)
        if (!expected.count(key)) {
            std::printf("%s entry %d variant %d pixel %d: missing from %s\n", std::get<0>(key).c_str(), std::get<1>(key),
                        std::get<2>(key), std::get<3>(key), argv[1]);
            ok = false;
        }
    for (auto &[lib, w] : worst) {
        if (w.shifted > maxShiftedShare * w.pixels) {
            ++w.failing;
            ok = false;
        }
        std::printf("%-14s %6d values", lib.c_str(), w.values);
        if (w.differing)
            std::printf(", %d differ, largest relative %.3g (%s: %.17g vs %.17g)", w.differing, w.relative,
                        w.where.c_str(), w.expected, w.actual);
        else
            std::printf(", all identical");
        if (w.shifted)
            std::printf(", %d of %d pixels with another iteration count", w.shifted, w.pixels);
        std::printf("%s\n", w.failing ? ", FAILS" : "");
    }
    std::printf("parity: %s (double results within %g relative, float results within %" PRId64 " float ulps)\n",
                ok ? "holds" : "FAILS", maxRelative, maxFloatUlps);
    return ok ? 0 : 1;
}
