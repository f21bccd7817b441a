// ns per iterate call of every entry of every plug-in in a plugins folder (Google Benchmark),
// then the outliers: entries far slower than their neighbours in the same library.
// Formula entries step from the same moderate z every call (the four-component ones in each
// algebra); coloring entries see a moderate orbit point with the iteration index running.
// Usage: iterate_bench [PLUGIN_DIR] [benchmark flags]
#include "host/engine/kind.h"
#include "host/engine/layout.h"
#include "host/engine/loader.h"
#include "host/engine/orbit.h"

#include <benchmark/benchmark.h>
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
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

// ---- Outliers

// One benchmarked entry; algebra is -1 where the library has no algebras.
struct Case {
    std::string name, library;
    int entry, algebra;
    double ns = -1.0;  // the fastest run's ns per iterate; -1 when it did not run
};
std::vector<Case> cases;

// The console table as usual; besides, every run's time per iterate is kept for its case.
class CollectingReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run> &reports) override
    {
        for (const Run &run : reports) {
            if (run.run_type != Run::RT_Iteration || run.error_occurred)
                continue;
            const double ns = run.GetAdjustedCPUTime() * nsPer(run.time_unit);
            for (Case &c : cases)
                if (c.name == run.run_name.function_name && (c.ns < 0.0 || ns < c.ns))
                    c.ns = ns;
        }
        ConsoleReporter::ReportRuns(reports);
    }

private:
    static double nsPer(benchmark::TimeUnit unit)
    {
        switch (unit) {
        case benchmark::kSecond: return 1e9;
        case benchmark::kMillisecond: return 1e6;
        case benchmark::kMicrosecond: return 1e3;
        default: return 1.0;
        }
    }
};

constexpr int neighbourReach = 2;     // entries this many places either side are the neighbours
constexpr double outlierFactor = 3.0;

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2.0;
}

// The neighbours of case i: the cases of the same library and algebra whose entries lie within
// neighbourReach places of its entry, itself excluded.
std::vector<const Case *> neighboursOf(size_t i)
{
    std::vector<const Case *> out;
    const Case &c = cases[i];
    for (const Case &o : cases)
        if (&o != &c && o.library == c.library && o.algebra == c.algebra && o.ns >= 0.0 &&
            std::abs(o.entry - c.entry) <= neighbourReach)
            out.push_back(&o);
    return out;
}

void printOutliers()
{
    std::printf("\nOutliers: entries whose ns per iterate exceed %.0fx the median of their neighbours, the entries\n"
                "at most %d places before or after them in the same library (and the same algebra for the\n"
                "four-component libraries); README.md, \"Speed\", says why each is slow.\n",
                outlierFactor, neighbourReach);
    int found = 0;
    for (size_t i = 0; i < cases.size(); ++i) {
        const Case &c = cases[i];
        const std::vector<const Case *> near = neighboursOf(i);
        if (c.ns < 0.0 || near.empty())
            continue;
        std::vector<double> times;
        std::string entries;
        for (const Case *o : near) {
            times.push_back(o->ns);
            if (!entries.empty())
                entries += ',';
            entries += std::to_string(o->entry);
        }
        const double m = median(times);
        if (c.ns <= outlierFactor * m)
            continue;
        std::printf("  %-32s %8.1f ns  %5.1fx the median %.1f ns of entries %s\n", c.name.c_str(), c.ns, c.ns / m, m,
                    entries.c_str());
        ++found;
    }
    if (!found)
        std::printf("  none\n");
}

}  // namespace

int main(int argc, char **argv)
{
    const std::string dir = argc > 1 && argv[1][0] != '-' ? argv[1] : fhost::defaultPluginDir();
    std::error_code ec;
    std::vector<std::string> files;
    for (const auto &f : std::filesystem::directory_iterator(dir, ec))
        if (fhost::isPluginFile(f.path().string()))  // not the presets beside them
            files.push_back(f.path().string());
    std::sort(files.begin(), files.end());
    for (const std::string &file : files) {
        auto lib = std::make_unique<fhost::Library>();
        std::string error;
        if (!lib->load(file, error)) {
            std::fprintf(stderr, "%s\n", error.c_str());
            continue;
        }
        const bool coloring = fhost::libraryKind(*lib) == fhost::LibraryKind::coloring;
        for (int i = 0; i < lib->total(); ++i) {
            const std::string base = lib->name() + "/entry" + std::to_string(i);
            if (coloring || !fourComponent(lib->name())) {
                cases.push_back({base, lib->name(), i, -1});
                if (coloring)
                    benchmark::RegisterBenchmark(base.c_str(), stepColoring, lib.get(), i);
                else
                    benchmark::RegisterBenchmark(base.c_str(), stepFormula, lib.get(), i, 0);
                continue;
            }
            for (int algebra : {0, 2, 4}) {
                const std::string name = base + "/algebra" + std::to_string(algebra);
                cases.push_back({name, lib->name(), i, algebra});
                benchmark::RegisterBenchmark(name.c_str(), stepFormula, lib.get(), i, algebra);
            }
        }
        libraries.push_back(std::move(lib));
    }
    benchmark::Initialize(&argc, argv);
    CollectingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    printOutliers();
    benchmark::Shutdown();
    return 0;
}
