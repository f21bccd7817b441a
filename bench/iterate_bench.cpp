// ns per iterate call of every entry of every plug-in in a plugins folder (Google Benchmark).
// Formula entries step from the same moderate z every call (the four-component ones in each
// algebra); coloring entries see a moderate orbit point with the iteration index running.
// Usage: iterate_bench [PLUGIN_DIR] [benchmark flags]
#include "host/engine/kind.h"
#include "host/engine/layout.h"
#include "host/engine/loader.h"
#include "host/engine/orbit.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

std::vector<std::unique_ptr<fhost::Library>> libraries;

void setOperands(fhost::Record &r)
{
    const double z[4] = {0.3, -0.2, 0.15, 0.4}, c[4] = {-0.4, 0.25, 0.1, -0.15};
    for (int i = 0; i < 4; ++i) {
        r.put(104 + 8 * i, z[i]);
        r.put(i < 2 ? 48 + 8 * i : 152 + 8 * (i - 2), z[i]);
    }
    r.put(0, z[0]);
    r.put(8, z[1]);
    r.put(16, c[0]);
    r.put(24, c[1]);
    r.put(136, c[2]);
    r.put(144, c[3]);
}

void stepFormula(benchmark::State &state, const fhost::Library *lib, int entry, int algebra)
{
    const InfoEntry &e = lib->entry(entry);
    fhost::Record r;
    fhost::OrbitParams p;
    p.algebraSelector = algebra;
    fhost::writeParams(r, p, fhost::fullLayout);
    e.select(r.data());
    setOperands(r);
    e.start(r.data());
    for (auto _ : state) {
        setOperands(r);
        e.iterate(r.data());
        benchmark::DoNotOptimize(r.bytes);
    }
}

void stepColoring(benchmark::State &state, const fhost::Library *lib, int entry)
{
    const InfoEntry &e = lib->entry(entry);
    fhost::Record r;
    e.select(r.data());
    const fhost::RecordLayout &l = fhost::layoutAfterSelect(r.bytes);
    fhost::OrbitParams p;
    p.maxiter = 1000;
    fhost::writeParams(r, p, l);
    setOperands(r);
    e.start(r.data());
    int index = 2;
    for (auto _ : state) {
        r.put(0, 0.3);
        r.put(8, -0.2);
        r.put(l.iteration, int32_t(index));
        index = index + 1 < p.maxiter ? index + 1 : 2;
        e.iterate(r.data());
        benchmark::DoNotOptimize(r.bytes);
    }
    if (PluginEntryFn release = l.releaseSlot >= 0 ? lib->slotEntry(r.get<PluginWord>(l.releaseSlot)) : nullptr)
        release(r.data());
}

bool fourComponent(const std::string &name) { return name == "fractal" || name == "loxodrome" || name == "catalogforms"; }

}  // namespace

int main(int argc, char **argv)
{
    const std::string dir = argc > 1 && argv[1][0] != '-' ? argv[1] : fhost::defaultPluginDir();
    std::error_code ec;
    std::vector<std::string> files;
    for (const auto &f : std::filesystem::directory_iterator(dir, ec))
        files.push_back(f.path().string());
    std::sort(files.begin(), files.end());
    for (const std::string &file : files) {
        auto lib = std::make_unique<fhost::Library>();
        std::string error;
        if (!lib->load(file, error)) {
            std::fprintf(stderr, "%s\n", error.c_str());
            continue;
        }
        for (int i = 0; i < lib->total(); ++i) {
            const std::string base = lib->name() + "/entry" + std::to_string(i);
            if (fhost::libraryKind(*lib) == fhost::LibraryKind::coloring)
                benchmark::RegisterBenchmark(base.c_str(), stepColoring, lib.get(), i);
            else if (!fourComponent(lib->name()))
                benchmark::RegisterBenchmark(base.c_str(), stepFormula, lib.get(), i, 0);
            else
                for (int algebra : {0, 2, 4})
                    benchmark::RegisterBenchmark((base + "/algebra" + std::to_string(algebra)).c_str(), stepFormula, lib.get(), i, algebra);
        }
        libraries.push_back(std::move(lib));
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
