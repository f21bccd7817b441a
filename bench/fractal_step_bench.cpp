// One iterate call of each fractal entry in each algebra, in ns per step. The orbit value is
// reset before every step so that every call sees the same moderate operands.
#include "host/loader.h"
#include "host/orbit.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <string>

namespace {

fhost::Library fractal;

void setOperands(fhost::Record &r)
{
    const double z[4] = {0.3, -0.2, 0.15, 0.4}, c[4] = {-0.4, 0.25, 0.1, -0.15};
    for (int i = 0; i < 4; ++i) {
        r.put(104 + 8 * i, z[i]);
        r.put(i < 2 ? 48 + 8 * i : 152 + 8 * (i - 2), z[i]);
    }
    r.put(16, c[0]);
    r.put(24, c[1]);
    r.put(136, c[2]);
    r.put(144, c[3]);
}

void stepEntry(benchmark::State &state, int entry, int algebra)
{
    const InfoEntry &e = fractal.entry(entry);
    fhost::Record r;
    r.put(168, int32_t(algebra));
    e.select(r.data());
    for (auto _ : state) {
        setOperands(r);
        e.iterate(r.data());
        benchmark::DoNotOptimize(r.bytes);
    }
}

}  // namespace

// Optional first argument: the plug-in file; by default the build's plugins/fractal.so.
int main(int argc, char **argv)
{
    std::string path = argc > 1 && argv[1][0] != '-' ? argv[1] : fhost::resolveLibrary("fractal", fhost::defaultPluginDir());
    std::string error;
    if (!fractal.load(path, error)) {
        std::fprintf(stderr, "%s\n", error.empty() ? "fractal plug-in not found" : error.c_str());
        return 2;
    }
    for (int algebra : {0, 2, 4})
        for (int i = 0; i < fractal.total(); ++i) {
            std::string name = "fractal/algebra" + std::to_string(algebra) + "/entry" + std::to_string(i);
            benchmark::RegisterBenchmark(name.c_str(), stepEntry, i, algebra);
        }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
