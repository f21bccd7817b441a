// The anchor job (bench/anchor_job.h) through fhost against the same arithmetic inline, at one
// thread and at every thread this process may use: in-process (fhost::render against an inline
// loop) and as whole processes (bench/whole_process.h). Figures are printed beside their goals.
// Usage: anchor_bench PLUGIN_DIR
#include "bench/anchor_job.h"
#include "bench/machine.h"
#include "bench/measure.h"
#include "bench/whole_process.h"
#include "host/engine/loader.h"
#include "host/engine/orbit.h"
#include "host/engine/render.h"

#include <sched.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using bench::Run;

Run inlineLoop(int threads)
{
    std::atomic<int> nextRow{0};
    std::vector<uint64_t> totals(static_cast<size_t>(threads));
    std::vector<uint16_t> counts(size_t(anchor::width) * anchor::height);
    const auto t0 = bench::Clock::now();
    std::vector<std::thread> pool;
    for (int t = 0; t < threads; ++t)
        pool.emplace_back([&, t] {
            for (int y; (y = nextRow.fetch_add(1)) < anchor::height;)
                totals[size_t(t)] += anchor::row(y, counts.data() + size_t(y) * anchor::width);
        });
    for (auto &t : pool)
        t.join();
    Run run{bench::since(t0), 0};
    for (uint64_t n : totals)
        run.iterations += n;
    return run;
}

// The orbits alone, as fhost::render times them.
Run pluginRender(const std::string &dir, int coloringEntry, int threads, int lanes)
{
    fhost::RenderJob job;
    job.formulaPath = fhost::resolveLibrary("newtonforms", dir);
    job.formulaEntry = 0;
    job.coloringPath = fhost::resolveLibrary("stalkset", dir);
    job.coloringEntry = coloringEntry;
    job.params.maxiter = anchor::maxiter;
    job.params.bailout = anchor::bailout;
    job.view.width = anchor::width;
    job.view.height = anchor::height;
    job.view.centerX = anchor::centerX;
    job.view.centerY = anchor::centerY;
    job.view.viewWidth = anchor::viewWidth;
    job.threads = threads;
    job.lanes = lanes;
    std::vector<fhost::OrbitResult> results;
    fhost::RenderStats stats;
    std::string error;
    if (!fhost::render(job, results, stats, error)) {
        std::fprintf(stderr, "anchor_bench: %s\n", error.c_str());
        std::exit(1);
    }
    return {stats.seconds, stats.iterations};
}

// Stalkset's "none " iterate, a bare return: what a call alone costs is timed with it.
PluginEntryFn bareIterate(fhost::Library &stalkset, const std::string &dir)
{
    std::string error;
    if (!stalkset.load(fhost::resolveLibrary("stalkset", dir), error)) {
        std::fprintf(stderr, "anchor_bench: %s\n", error.c_str());
        std::exit(1);
    }
    const PluginEntryFn bare = stalkset.entry(0).iterate;
    if (!fhost::isBareReturn(bare)) {
        std::fprintf(stderr, "anchor_bench: stalkset's \"none \" iterate is not a bare return: no measure of a call alone\n");
        std::exit(1);
    }
    return bare;
}

// Calls of a bare iterate from four call sites in turn, as the lane loop calls its entries,
// until stop is set (checked between rounds); returns the seconds a call took.
double callUntil(PluginEntryFn bare, const std::atomic<bool> &stop)
{
    fhost::Record record;
    uint64_t rounds = 0;
    const auto t0 = bench::Clock::now();
    for (; !stop.load(std::memory_order_relaxed); ++rounds)
        for (int i = 0; i < 256; ++i) {
            bare(record.data());
            bare(record.data());
            bare(record.data());
            bare(record.data());
        }
    return bench::since(t0) / (double(rounds) * 256 * 4);
}

// What one call into a loaded library and its return take, in seconds, on top of what the
// callee does, with the given number of threads calling at once (the mean of theirs): an
// iteration makes one call per iterate it calls, and on a busy machine calls slow down more
// than a dependent chain of arithmetic does.
double callSeconds(const std::string &dir, int threads)
{
    fhost::Library stalkset;
    const PluginEntryFn bare = bareIterate(stalkset, dir);
    double best = 0.0;
    for (int run = 0; run < bench::rounds; ++run) {
        const double mean = bench::mean(bench::onThreadsFor(threads, std::chrono::milliseconds(100),
                                                            [bare](const std::atomic<bool> &stop) { return callUntil(bare, stop); }));
        if (run == 0 || mean < best)
            best = mean;
    }
    return best;
}

std::vector<int> laneCounts()
{
    std::vector<int> lanes;
    for (int k = 1; k <= fhost::maxLanes; k *= 2)
        lanes.push_back(k);
    return lanes;
}

struct Coloring {
    int entry;
    const char *label;
    double goalOne, goalAll;
};
constexpr Coloring colorings[] = {{0, "\"none \"", 1.0, 0.9}, {1, "stalks", 0.75, 0.75}};

// fhost's best lane count, for one coloring at one thread count.
struct Best {
    Run run;
    int lanes = 0;
    std::string all;            // every lane count's figure
    std::vector<double> rates;  // and its rate, in the order of laneCounts
};

// Runs the inline loop and every coloring at every lane count side by side; returns each
// coloring's best with the figures of all its lane counts.
std::vector<Best> inProcess(const std::string &dir, int threads, Run &inlineRun)
{
    const std::vector<int> lanes = laneCounts();
    std::vector<std::function<Run()>> contestants = {[threads] { return inlineLoop(threads); }};
    for (const Coloring &c : colorings)
        for (int k : lanes)
            contestants.push_back([&dir, &c, threads, k] { return pluginRender(dir, c.entry, threads, k); });
    const std::vector<Run> runs = bench::sideBySide(contestants);
    inlineRun = runs[0];
    std::vector<Best> best;
    size_t i = 1;
    for (size_t c = 0; c < std::size(colorings); ++c) {
        Best b;
        for (int k : lanes) {
            const Run &r = runs[i++];
            if (!b.lanes || r.rate() > b.run.rate())
                b.run = r, b.lanes = k;
            b.rates.push_back(r.rate());
            char figure[32];
            std::snprintf(figure, sizeof figure, " %d:%.3f", k, r.rate());
            b.all += figure;
        }
        best.push_back(b);
    }
    return best;
}

// What a call into a library takes on the CPU of the one-thread runs, and that CPU's clock;
// and on every thread calling at once, with what busy cores leave of a thread's speed.
struct CallCost {
    double seconds = 0.0, hz = 0.0, allSeconds = 0.0;
    bench::BusyShare busy;
};

// One figure beside its goal; where it falls short, what the bench can tell of why. On one
// thread: what the coloring's own call adds to an iteration of "none " (plain), against what the
// goal leaves it, and what the calls of an iteration take alone. On many: how fhost and the
// inline loop scale, and fhost with a single lane, whose one dependent chain a core runs the
// way it runs the inline loop's.
void printRatio(const Coloring &c, int threads, const Best &best, const Run &base, const Best &bestOne, const Run &baseOne,
                const Best &plain, const CallCost &call)
{
    const double ratio = best.run.rate() / base.rate();
    const double goal = threads == 1 ? c.goalOne : c.goalAll;
    std::printf("  %-8s %2d thread%s: fhost %.3f G it/s at %d lanes, ratio %.2f   (goal >= %.2f)   [lanes%s]\n", c.label,
                threads, threads > 1 ? "s" : " ", best.run.rate(), best.lanes, bench::roundedDown(ratio, 100), goal, best.all.c_str());
    if (ratio >= goal)
        return;
    const int calls = &plain == &best ? 1 : 2;  // "none "'s own iterate is a bare return, not called
    if (threads > 1)
        std::printf("      speed-up over 1 thread: fhost %.1f (one lane %.1f), inline %.1f\n"
                    "      a call into a library and back takes %.2f ns with %d threads calling at once (%.2f on one); an iteration "
                    "makes %d, %.2f of the %.2f ns a thread's iteration may take\n"
                    "      with every thread busy, a thread keeps %.2f of its speed alone in code that fills a core (fourteen "
                    "multiply-adds side by side; the slowest thread %.2f), %.2f in one dependent chain of them\n",
                    best.run.rate() / bestOne.run.rate(), best.rates.front() / bestOne.rates.front(), base.rate() / baseOne.rate(),
                    call.allSeconds * 1e9, threads, call.seconds * 1e9, calls, calls * call.allSeconds * 1e9,
                    threads / (goal * base.rate()), call.busy.filling, call.busy.fillingSlowest, call.busy.chain);
    else if (&plain != &best)
        std::printf("      the coloring's iterate adds %.2f ns an iteration to the %.2f ns of \"none \"; the goal leaves it %.2f ns\n"
                    "      a call into a library and back takes %.2f ns here (%.1f cycles); an iteration makes two, %.2f of the %.2f ns the "
                    "goal allows\n",
                    1.0 / best.run.rate() - 1.0 / plain.run.rate(), 1.0 / plain.run.rate(),
                    1.0 / (goal * base.rate()) - 1.0 / plain.run.rate(), call.seconds * 1e9, call.seconds * call.hz,
                    2 * call.seconds * 1e9, 1.0 / (goal * base.rate()));
    else
        std::printf("      per iteration fhost %.2f ns, inline %.2f ns: fhost's calls and loop cost %.2f ns more\n",
                    1.0 / best.run.rate(), 1.0 / base.rate(), 1.0 / best.run.rate() - 1.0 / base.rate());
}

int usableThreads()
{
    cpu_set_t set;
    if (sched_getaffinity(0, sizeof set, &set) == 0)
        return CPU_COUNT(&set);
    return int(std::max(1u, std::thread::hardware_concurrency()));
}

std::string cpuModel()
{
    std::ifstream in("/proc/cpuinfo");
    for (std::string line; std::getline(in, line);)
        if (line.rfind("model name", 0) == 0)
            return line.substr(line.find(':') + 2);
    return "unknown CPU";
}

std::string inPath(const std::string &program)
{
    const char *path = std::getenv("PATH");
    std::string dirs = path ? path : "";
    for (size_t start = 0; start <= dirs.size();) {
        size_t end = dirs.find(':', start);
        if (end == std::string::npos)
            end = dirs.size();
        const std::string candidate = dirs.substr(start, end - start) + "/" + program;
        if (end > start && access(candidate.c_str(), X_OK) == 0)
            return candidate;
        start = end + 1;
    }
    return "";
}

}  // namespace

int main(int argc, char **argv)
{
    const std::string dir = argc > 1 ? argv[1] : fhost::defaultPluginDir();
    const int threads = usableThreads();
    std::printf("anchor job: newtonforms 0 with stalkset, 1024x768, centre -0.5+0i, width 3, maxiter 1000, bailout 4\n");
    std::printf("machine: %d threads, %s; each figure the best of %d runs, measured side by side;\n"
                "one-thread runs held on one CPU, the one a core-filling loop ran fastest on just before\n",
                threads, cpuModel().c_str(), bench::rounds);

    std::printf("\nin-process: fhost::render (orbits alone) against the inline scalar loop\n");
    Run inlineOne, inlineAll;
    std::vector<Best> one;
    CallCost call;
    {
        const bench::OnOneCpu pinned(bench::quietestCpu());
        one = inProcess(dir, 1, inlineOne);
        call.seconds = callSeconds(dir, 1);
        call.hz = bench::clockHz();
    }
    call.allSeconds = callSeconds(dir, threads);
    call.busy = bench::busyShare(threads);
    const std::vector<Best> all = inProcess(dir, threads, inlineAll);
    std::printf("  inline loop: %.3f G it/s on 1 thread, %.3f on %d; the one-thread runs' CPU at %.2f GHz (dependent additions)\n",
                inlineOne.rate(), inlineAll.rate(), threads, call.hz * 1e-9);
    for (size_t c = 0; c < std::size(colorings); ++c) {
        printRatio(colorings[c], 1, one[c], inlineOne, one[c], inlineOne, one[0], call);
        printRatio(colorings[c], threads, all[c], inlineAll, one[c], inlineOne, all[0], call);
    }

    const std::filesystem::path bin = std::filesystem::read_symlink("/proc/self/exe").parent_path();
    const char *tmp = std::getenv("TMPDIR");
    std::string scratch = std::string(tmp && *tmp ? tmp : "/tmp") + "/anchor_bench.XXXXXX";
    if (!mkdtemp(scratch.data())) {
        std::perror("anchor_bench: scratch folder");
        return 1;
    }
    const bench::Programs programs{(bin / "fhost").string(), dir, (bin / "anchor_inline").string(), inPath("fractalnow"), scratch};
    bench::wholeProcess(programs, threads);
    bench::pictureCosts(programs, threads);
    std::filesystem::remove_all(scratch);
    return 0;
}
