// The anchor job: the quadratic Mandelbrot map, 1024x768, centre -0.5+0i, view width 3.0,
// maxiter 1000, escape at |z|^2 > 4. An inline loop of the same arithmetic compiled here is
// the yardstick; the plug-in renders are reported as ratios to it at equal threads.
// Usage: anchor_bench PLUGIN_DIR
#include "host/engine/loader.h"
#include "host/engine/render.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

fhost::View anchorView()
{
    fhost::View v;
    v.width = 1024;
    v.height = 768;
    v.centerX = -0.5;
    v.centerY = 0.0;
    v.viewWidth = 3.0;
    return v;
}

// One pixel at a time, z in registers; the same escape test and count as the host.
uint64_t inlineRows(const fhost::View &view, std::atomic<int> &nextRow)
{
    uint64_t total = 0;
    for (int row; (row = nextRow.fetch_add(1)) < view.height;)
        for (int column = 0; column < view.width; ++column) {
            double cx, cy;
            fhost::pixelPoint(view, column, row, cx, cy);
            double x = 0.0, y = 0.0;
            int n = 0;
            while (n < 1000) {
                const double xx = x * x - y * y + cx;
                y = 2.0 * x * y + cy;
                x = xx;
                ++n;
                if (x * x + y * y > 4.0)
                    break;
            }
            total += uint64_t(n);
        }
    return total;
}

struct Measure {
    uint64_t iterations;
    double seconds;
    double rate() const { return double(iterations) / seconds * 1e-9; }
};

// Each measurement is the best of a few runs: the machine's other work only ever slows one down.
constexpr int repeats = 3;

Measure best(const std::function<Measure()> &run)
{
    Measure m = run();
    for (int i = 1; i < repeats; ++i) {
        const Measure again = run();
        if (again.seconds < m.seconds)
            m = again;
    }
    return m;
}

Measure inlineOnce(int threads)
{
    const fhost::View view = anchorView();
    std::atomic<int> nextRow{0};
    std::vector<uint64_t> counts(static_cast<size_t>(threads));
    const auto t0 = Clock::now();
    std::vector<std::thread> pool;
    for (int t = 0; t < threads; ++t)
        pool.emplace_back([&, t] { counts[size_t(t)] = inlineRows(view, nextRow); });
    for (auto &t : pool)
        t.join();
    Measure m{0, std::chrono::duration<double>(Clock::now() - t0).count()};
    for (uint64_t c : counts)
        m.iterations += c;
    return m;
}

Measure inlineLoop(int threads)
{
    return best([&] { return inlineOnce(threads); });
}

Measure pluginOnce(const std::string &dir, int coloringEntry, int threads, int lanes)
{
    fhost::RenderJob job;
    job.formulaPath = fhost::resolveLibrary("newtonforms", dir);
    job.formulaEntry = 0;
    job.coloringPath = fhost::resolveLibrary("stalkset", dir);
    job.coloringEntry = coloringEntry;
    job.params.maxiter = 1000;
    job.params.bailout = 4.0;
    job.view = anchorView();
    job.threads = threads;
    job.lanes = lanes;
    std::vector<fhost::OrbitResult> results;
    fhost::RenderStats stats;
    std::string error;
    if (!fhost::render(job, results, stats, error)) {
        std::fprintf(stderr, "anchor_bench: %s\n", error.c_str());
        std::exit(1);
    }
    return {stats.iterations, stats.seconds};
}

Measure pluginRender(const std::string &dir, int coloringEntry, int threads, int lanes)
{
    return best([&] { return pluginOnce(dir, coloringEntry, threads, lanes); });
}

}  // namespace

int main(int argc, char **argv)
{
    const std::string dir = argc > 1 ? argv[1] : fhost::defaultPluginDir();
    const int cores = int(std::max(1u, std::thread::hardware_concurrency()));
    std::printf("anchor job: 1024x768, maxiter 1000, |z|^2 > 4; ratios are plug-in render / inline loop\n");
    for (int threads : {1, cores}) {
        const Measure base = inlineLoop(threads);
        std::printf("\n%d thread%s: inline loop %.3f G it/s (%llu iterations, %.3f s)\n", threads, threads > 1 ? "s" : "",
                    base.rate(), static_cast<unsigned long long>(base.iterations), base.seconds);
        for (int coloring : {0, 1})
            for (int lanes : {1, 2, 4, 8}) {
                const Measure m = pluginRender(dir, coloring, threads, lanes);
                std::printf("  %-28s lanes %d: %.3f G it/s  ratio %.2f\n", coloring ? "z^2+c + \"stalks counting \"" : "z^2+c + \"none \"", lanes,
                            m.rate(), m.rate() / base.rate());
            }
    }
    const Measure one = inlineLoop(1), all = inlineLoop(cores);
    const Measure p1 = pluginRender(dir, 0, 1, fhost::defaultLanes), pn = pluginRender(dir, 0, cores, fhost::defaultLanes);
    std::printf("\nspeed-up on %d threads: inline loop %.1f, plug-in render (default lanes) %.1f\n", cores, all.rate() / one.rate(),
                pn.rate() / p1.rate());
    return 0;
}
