// Compares two parity dumps value by value and reports, per library, the largest difference.
//   parity_compare EXPECTED ACTUAL
// A value passes when both are the same number (NaNs alike, infinities of one sign alike) or
// when they lie within maxUlps units in the last place of each other. The iteration count and
// the escape flag must be equal. Exit status 1 on any value beyond that, or on pixels present
// in one dump only.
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

// See run.sh for why this bound.
constexpr uint64_t maxUlps = 64;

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

// Distance in units in the last place: doubles ordered as integers, -0 and +0 alike.
uint64_t ulpDistance(uint64_t a, uint64_t b)
{
    const double x = asDouble(a), y = asDouble(b);
    if (std::isnan(x) || std::isnan(y))
        return std::isnan(x) && std::isnan(y) ? 0 : UINT64_MAX;
    auto ordered = [](uint64_t v) { return v >> 63 ? int64_t(0) - int64_t(v & ~(uint64_t(1) << 63)) : int64_t(v); };
    const int64_t i = ordered(a), j = ordered(b);
    return i > j ? uint64_t(i) - uint64_t(j) : uint64_t(j) - uint64_t(i);
}

struct Worst {
    uint64_t ulps = 0;
    double expected = 0.0, actual = 0.0;
    std::string where;
    int values = 0, differing = 0, failing = 0;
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
        if (got.iterations != want.iterations || got.escaped != want.escaped) {
            std::printf("%s %s: iterations %d escaped %d, expected %d escaped %d\n", lib.c_str(), where, got.iterations,
                        got.escaped, want.iterations, want.escaped);
            ++w.failing;
            ok = false;
        }
        for (int i = 0; i < 4; ++i) {
            const uint64_t d = ulpDistance(want.value[i], got.value[i]);
            ++w.values;
            if (d == 0)
                continue;
            ++w.differing;
            if (d > maxUlps) {
                std::printf("%s %s %s: %.17g, expected %.17g (%" PRIu64 " ulp)\n", lib.c_str(), where, valueNames[i],
                            asDouble(got.value[i]), asDouble(want.value[i]), d);
                ++w.failing;
                ok = false;
            }
            if (d > w.ulps) {
                w.ulps = d;
                w.expected = asDouble(want.value[i]);
                w.actual = asDouble(got.value[i]);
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
    for (const auto &[lib, w] : worst) {
        if (w.ulps == 0)
            std::printf("%-14s %6d values, all identical\n", lib.c_str(), w.values);
        else
            std::printf("%-14s %6d values, %d differ, largest %" PRIu64 " ulp (%s: %.17g vs %.17g)%s\n", lib.c_str(), w.values,
                        w.differing, w.ulps, w.where.c_str(), w.expected, w.actual, w.failing ? ", FAILS" : "");
    }
    std::printf("parity: %s (tolerance %" PRIu64 " ulp, iterations exact)\n", ok ? "holds" : "FAILS", maxUlps);
    return ok ? 0 : 1;
}
