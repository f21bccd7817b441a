#include "host/engine/render.h"

#include "host/engine/instances.h"
#include "host/util/one_shot.h"
#include "host/util/spread.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <system_error>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>

#if !defined(_WIN32)
#include <sys/resource.h>
#include <unistd.h>
#endif

namespace fhost {

namespace {

// A view's pixels in the plane, the width of a pixel worked out once: a render's threads ask
// for every pixel's inputs, and a division each time cost a few per cent of a short orbit.
struct Plane {
    explicit Plane(const View &view) : view(view), step(view.viewWidth / view.width) {}

    void point(int column, int row, double &x, double &y) const
    {
        x = view.centerX + (column + 0.5 - view.width * 0.5) * step;
        y = view.centerY - (row + 0.5 - view.height * 0.5) * step;
    }
    OrbitInput input(int column, int row) const
    {
        double x, y;
        point(column, row, x, y);
        return view.julia ? OrbitInput{x, y, view.juliaX, view.juliaY, x, y} : OrbitInput{view.z0x, view.z0y, x, y, x, y};
    }

    const View &view;
    const double step;
};

}  // namespace

void pixelPoint(const View &view, int column, int row, double &x, double &y) { Plane(view).point(column, row, x, y); }

OrbitInput pixelInput(const View &view, int column, int row) { return Plane(view).input(column, row); }

double narrowestResolvedWidth(const View &view)
{
    const double halfWidth = view.viewWidth * 0.5, halfHeight = halfWidth * view.height / view.width;
    const double farthest = std::max(std::fabs(view.centerX) + halfWidth, std::fabs(view.centerY) + halfHeight);
    return 2.0 * (std::nextafter(farthest, HUGE_VAL) - farthest) * view.width;
}

namespace {

// Rows are handed out in pieces of about pieceWidth pixels; a thread's lanes take the pixels of
// its current piece in turn. Pieces, not whole rows: the last pieces handed out bound how long
// the first thread out of work waits for the last, and a row inside the set takes a thread
// milliseconds. The threads that found no more pieces are counted, so that the render learns
// at once that the last one is done rather than at its next look at the progress.
constexpr int pieceWidth = 256;

struct RowSource {
    RowSource(int first, int count, int width, int threads)
        : first(first), width(width), pieces(std::max(1, width / pieceWidth)),
          order(size_t(count) * size_t(pieces), size_t(std::max(threads, 1)))
    {
    }
    // The next piece: the row, and the columns from begin up to end.
    bool claim(int &row, int &begin, int &end)
    {
        for (;;) {
            const size_t c = next.fetch_add(1, std::memory_order_relaxed);
            if (c >= order.claims())
                return false;
            size_t p;
            if (order.item(c, p)) {
                row = first + int(p / size_t(pieces));
                const int piece = int(p % size_t(pieces));
                begin = int(int64_t(width) * piece / pieces);
                end = int(int64_t(width) * (piece + 1) / pieces);
                return true;
            }
        }
    }
    // The threads finish the pieces they hold and find no more.
    void stop() { next.store(order.claims()); }

    void threadDone()
    {
        std::lock_guard<std::mutex> lock(mutex);
        --running;
        finished.notify_all();
    }

    const int first, width, pieces;
    const SpreadOrder order;  // pieces far apart for consecutive claims
    std::atomic<size_t> next{0};
    std::mutex mutex;
    std::condition_variable finished;
    int running = 0;  // under mutex
};

// Per-thread count of finished pixels, on its own cache line.
struct alignas(64) Progress {
    std::atomic<size_t> pixels{0};
    uint64_t iterations = 0;
};

class PixelCursor {
public:
    PixelCursor(RowSource &rows, int width) : rows_(rows), width_(width) {}
    // The next pixel: its index in the image, and where it lies.
    bool next(int &index, int &column, int &row)
    {
        if (column_ >= end_) {
            if (!rows_.claim(row_, column_, end_))
                return false;
        }
        column = column_++;
        row = row_;
        index = row * width_ + column;
        return true;
    }

private:
    RowSource &rows_;
    int width_;
    int row_ = 0, column_ = 0, end_ = 0;
};

// What one thread's lanes share: their drivers, the pixels and where the results go.
struct LaneSet {
    OrbitDriver *const *lanes;
    Plane plane;
    PixelCursor cursor;
    std::vector<OrbitResult> &results;
    size_t base;  // the index of the first rendered pixel: results hold the rows from there
    Progress &progress;
    int pixels[maxLanes] = {};  // the pixel each lane is on

    // Lane k takes the next pixel that has an iteration to make, finishing those that have
    // none; false when none is left. A lane's step is the same from orbit to orbit (its
    // libraries, record and limits), so the loops copy it once, after the lane's first take.
    bool take(int k)
    {
        int column, row;
        while (cursor.next(pixels[k], column, row)) {
            lanes[k]->begin(plane.input(column, row));
            if (lanes[k]->canStep())
                return true;
            store(pixels[k], lanes[k]->finish());
        }
        return false;
    }
    // Lane k's orbit has ended after count iterations: its result is stored.
    void end(int k, int32_t count, bool escaped)
    {
        lanes[k]->ended(count, escaped);
        store(pixels[k], lanes[k]->finish());
    }
    // Both, out of line: the lanes' loop around the library calls keeps nothing of theirs.
    [[gnu::noinline]] bool next(int k, int32_t count, bool escaped)
    {
        end(k, count, escaped);
        return take(k);
    }

    void store(int at, const OrbitResult &r)
    {
        results[size_t(at) - base] = r;
        progress.iterations += uint64_t(r.iterations);
        progress.pixels.store(progress.pixels.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
    }
};

// One lane: each orbit runs whole, its state in registers.
void runSingleLane(LaneSet &set)
{
    int pixel, column, row;
    while (set.cursor.next(pixel, column, row))
        set.store(pixel, set.lanes[0]->run(set.plane.input(column, row)));
}

// K lanes advanced in turn, each lane's step and count on this stack frame at a fixed place, so
// that a step reaches them without going through its driver. The lanes are unrolled so that
// every lane calls its own libraries from call sites of its own: each indirect call then always
// goes to the same target and is predicted, where one shared call site rotating over K targets
// would not be. Every lane runs the same entries in the same record layout, so whether the
// coloring is called and where the host's fields lie are fixed for all of them.
template <int K, bool callColoring, const RecordLayout &layout> void runLanes(LaneSet &set)
{
    OrbitDriver::OrbitStep step[K];
    int32_t count[K] = {};
    bool escaped[K] = {}, busy[K] = {};
    // Every lane is busy until the pixels run out: the first lane that finds none ends the turns,
    // and the orbits still running then finish one after another.
    bool more = true;
    for (int k = 0; k < K && more; ++k) {
        more = busy[k] = set.take(k);
        step[k] = set.lanes[k]->steps();
    }
    // One iteration of lane k; false once its orbit has ended.
    auto iterateLane = [&](int k) __attribute__((always_inline))
    {
        return step[k].template advance<callColoring, layout.iteration, layout.bailOut>(count[k], escaped[k]);
    };
    auto advance = [&](int k) __attribute__((always_inline))
    {
        if (iterateLane(k))
            return;
        busy[k] = set.next(k, count[k], escaped[k]);
        count[k] = 0;
        escaped[k] = false;
        more = more && busy[k];
    };
    while (more)
        [&]<size_t... k>(std::index_sequence<k...>) { (advance(int(k)), ...); }(std::make_index_sequence<K>{});
    for (int k = 0; k < K; ++k)
        if (busy[k]) {
            while (iterateLane(k)) {
            }
            set.end(k, count[k], escaped[k]);
        }
}

// Two lanes, the default on more than four threads and the fastest with a coloring's iterate:
// the same turns, each lane's step and count in locals of their own, which stay in registers
// across the library calls where the K-lane loop reloads them from its stack (the anchor job
// with stalks on one thread 0.70 -> 0.66 s, on 15 threads 0.087 -> 0.080 s).
template <bool callColoring, const RecordLayout &layout> void runTwoLanes(LaneSet &set)
{
    auto iterate = [](const OrbitDriver::OrbitStep &step, int32_t &count, bool &escaped) __attribute__((always_inline))
    {
        return step.template advance<callColoring, layout.iteration, layout.bailOut>(count, escaped);
    };
    // Lane k's orbit runs to its end alone, once the pixels have run out.
    auto finish = [&](int k, const OrbitDriver::OrbitStep &step, int32_t count, bool escaped) {
        while (iterate(step, count, escaped)) {
        }
        set.end(k, count, escaped);
    };
    if (!set.take(0))
        return;
    const OrbitDriver::OrbitStep a = set.lanes[0]->steps();
    int32_t na = 0, nb = 0;
    bool xa = false, xb = false;
    if (!set.take(1))
        return finish(0, a, na, xa);
    const OrbitDriver::OrbitStep b = set.lanes[1]->steps();
    for (;;) {
        if (!iterate(a, na, xa)) {
            const bool more = set.next(0, na, xa);
            na = 0, xa = false;
            if (!more)
                return finish(1, b, nb, xb);
        }
        if (!iterate(b, nb, xb)) {
            const bool more = set.next(1, nb, xb);
            nb = 0, xb = false;
            if (!more)
                return finish(0, a, na, xa);
        }
    }
}

using LaneRunner = void (*)(LaneSet &);
template <bool callColoring, const RecordLayout &layout, size_t... k>
constexpr std::array<LaneRunner, sizeof...(k)> laneRunners(std::index_sequence<k...>)
{
    return {(k == 0 ? &runSingleLane : k == 1 ? &runTwoLanes<callColoring, layout> : &runLanes<int(k) + 1, callColoring, layout>)...};
}
// By whether the coloring is called, then by layout.
template <bool callColoring> constexpr std::array<std::array<LaneRunner, maxLanes>, 2> runnersFor = {
    laneRunners<callColoring, fullLayout>(std::make_index_sequence<maxLanes>{}),
    laneRunners<callColoring, compactLayout>(std::make_index_sequence<maxLanes>{})};

void runThread(OrbitDriver *const *lanes, int laneCount, const View &view, RowSource &rows, std::vector<OrbitResult> &results,
               size_t base, Progress &progress)
{
    LaneSet set{lanes, Plane(view), PixelCursor(rows, view.width), results, base, progress};
    // The coloring's iterate is the same in every lane; a lane that has not begun any orbit has
    // it too, from select.
    const auto &runners = lanes[0]->callsColoringIterate() ? runnersFor<true> : runnersFor<false>;
    runners[&lanes[0]->layout() == &compactLayout][size_t(laneCount - 1)](set);
    rows.threadDone();
}

// What the copies and threads of a render will need, checked before any is made: the mapped
// size of every library copy and every thread's stack against the address-space limit, and
// their mappings against the system's count of mappings per process.
bool fitsResources(const RenderJob &job, int threads, int instances, std::string &error)
{
#if defined(_WIN32)
    (void)job, (void)threads, (void)instances, (void)error;
    return true;
#else
    std::error_code ec;
    const uint64_t libraryBytes = std::filesystem::file_size(job.formulaPath, ec) + std::filesystem::file_size(job.coloringPath, ec);
    // A loaded copy maps about twice its file (bss, alignment) in five or so mappings.
    const uint64_t copies = uint64_t(instances) * 2;
    const uint64_t copyBytes = uint64_t(instances) * (2 * libraryBytes + (uint64_t(64) << 10));
    struct rlimit stack, space;
    const uint64_t stackBytes = getrlimit(RLIMIT_STACK, &stack) == 0 && stack.rlim_cur != RLIM_INFINITY ? stack.rlim_cur : uint64_t(8) << 20;
    const uint64_t need = copyBytes + uint64_t(threads) * stackBytes;
    long pages = 0;
    if (std::FILE *statm = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(statm, "%ld", &pages) != 1)
            pages = 0;
        std::fclose(statm);
    }
    const uint64_t used = uint64_t(pages) * uint64_t(sysconf(_SC_PAGESIZE));
    if (getrlimit(RLIMIT_AS, &space) == 0 && space.rlim_cur != RLIM_INFINITY && used + need > space.rlim_cur) {
        error = std::to_string(threads) + " threads with " + std::to_string(copies) + " private library copies need about " +
                std::to_string(need >> 20) + " MiB of address space, more than the limit leaves (" +
                std::to_string((space.rlim_cur > used ? space.rlim_cur - used : 0) >> 20) + " MiB); try fewer --threads or --lanes";
        return false;
    }
    long maxMaps = 65530;
    if (std::FILE *f = std::fopen("/proc/sys/vm/max_map_count", "r")) {
        if (std::fscanf(f, "%ld", &maxMaps) != 1)
            maxMaps = 65530;
        std::fclose(f);
    }
    if (copies * 6 + uint64_t(threads) * 2 + 1000 > uint64_t(maxMaps)) {
        error = std::to_string(copies) + " private library copies need more memory mappings than this system allows (vm.max_map_count " +
                std::to_string(maxMaps) + "); try fewer --threads or --lanes";
        return false;
    }
    return true;
#endif
}

}  // namespace

bool render(const RenderJob &job, std::vector<OrbitResult> &results, RenderStats &stats, std::string &error,
            const ProgressFn &progress)
{
    const auto started = std::chrono::steady_clock::now();
    const View &view = job.view;
    const int firstRow = job.rowCount > 0 ? job.firstRow : 0;
    const int rowCount = job.rowCount > 0 ? job.rowCount : view.height;
    const size_t pixels = size_t(view.width) * size_t(rowCount);
    int threads = job.threads > 0 ? job.threads : int(std::max(1u, std::thread::hardware_concurrency()));
    threads = int(std::min<size_t>(size_t(threads), size_t(rowCount)));
    const int lanes = std::clamp(job.lanes > 0 ? job.lanes : defaultLanes(threads), 1, maxLanes);
    const int instances = job.sharedCopies ? threads : threads * lanes;

    if (!fitsResources(job, threads, instances, error))
        return false;
    auto formulas = std::make_unique<InstanceSet>(), colorings = std::make_unique<InstanceSet>();
    if (!formulas->load(job.formulaPath, instances, error) || !colorings->load(job.coloringPath, instances, error))
        return false;
    std::vector<std::unique_ptr<OrbitDriver>> drivers;
    std::vector<OrbitDriver *> lanePointers;
    for (int i = 0; i < threads * lanes; ++i) {
        const size_t instance = size_t(job.sharedCopies ? i / lanes : i);
        drivers.push_back(std::make_unique<OrbitDriver>((*formulas)[instance], job.formulaEntry, (*colorings)[instance], job.coloringEntry));
        drivers.back()->params = job.params;
        drivers.back()->params.juliaFlag = view.julia ? 1 : 0;
        drivers.back()->select();
        lanePointers.push_back(drivers.back().get());
    }

    // Loading is the libraries alone; the results' memory is not part of it.
    stats.setupSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    results.clear();
    results.resize(pixels);
    const auto rendering = std::chrono::steady_clock::now();
    RowSource rows(firstRow, rowCount, view.width, threads);
    std::vector<Progress> perThread(static_cast<size_t>(threads));
    std::vector<std::thread> pool;
    for (int t = 0; t < threads; ++t) {
        try {
            {
                std::lock_guard<std::mutex> lock(rows.mutex);
                ++rows.running;
            }
            pool.emplace_back(runThread, lanePointers.data() + t * lanes, lanes, std::cref(view), std::ref(rows), std::ref(results),
                              size_t(firstRow) * size_t(view.width), std::ref(perThread[size_t(t)]));
        } catch (const std::system_error &e) {
            rows.stop();
            for (std::thread &started : pool)
                started.join();
            for (auto &d : drivers)
                d->release();
            error = "cannot start rendering thread " + std::to_string(t + 1) + " of " + std::to_string(threads) + " (" +
                    e.code().message() + "); try fewer --threads";
            return false;
        }
    }
    if (job.running)
        job.running();
    auto elapsed = [&] { return std::chrono::duration<double>(std::chrono::steady_clock::now() - rendering).count(); };
    bool cancelled = false;
    if (progress || job.cancel) {
        double reported = -1.0;
        for (;;) {
            size_t done = 0;
            for (const Progress &p : perThread)
                done += p.pixels.load(std::memory_order_relaxed);
            if (done >= pixels)
                break;
            if (job.cancel && job.cancel->load()) {
                cancelled = true;
                rows.stop();
                break;
            }
            if (progress && elapsed() - reported >= 0.1) {
                reported = elapsed();
                progress(double(done) / double(pixels), reported);
            }
            std::unique_lock<std::mutex> lock(rows.mutex);
            rows.finished.wait_for(lock, std::chrono::milliseconds(10), [&rows] { return rows.running == 0; });
        }
    }
    for (std::thread &t : pool)
        t.join();
    bool allocated = true;
    for (auto &d : drivers) {
        allocated = allocated && !d->allocationFailed();
        d->release();
    }
    if (!allocated) {
        error = job.coloringPath + ": the coloring could not allocate its history buffers (out of memory)";
        return false;
    }
    if (cancelled) {
        error = "the render was cancelled";
        return false;
    }

#if !defined(_WIN32)
    // Natively the copies are memory files, which leave nothing behind; on Windows they are
    // files in TMPDIR, removed as they are unloaded.
    if (job.lastInProcess) {
        leaveToExit(std::move(formulas));
        leaveToExit(std::move(colorings));
    }
#endif
    stats.pixels = pixels;
    stats.iterations = 0;
    for (const Progress &p : perThread)
        stats.iterations += p.iterations;
    stats.seconds = elapsed();
    stats.threads = threads;
    stats.lanes = lanes;
    return true;
}

}  // namespace fhost
