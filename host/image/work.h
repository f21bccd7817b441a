// How the image code spreads its work over threads, and what it reports of its time.
#ifndef HOST_IMAGE_WORK_H
#define HOST_IMAGE_WORK_H

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <vector>

namespace fhost {

// Where the time after the orbits goes, for --stats.
struct ImageTimes {
    double colourSeconds = 0.0;  // results to pixels: statistics, colours, the inside, supersampling, light, sRGB, the flat check
    double encodeSeconds = 0.0;  // filtering, compressing and writing the PNG
};

// Calls work(part) once for every part below parts, on up to threads threads (0: every core).
// Callers split by the size of the work only, never by the thread count, so what a part
// computes, and thus the image, is the same however many threads run.
void forEachPart(size_t parts, int threads, const std::function<void(size_t part)> &work);

// Starts the threads forEachPart shares, from a thread of its own, and returns at once: a render
// calls it once its orbits are under way, so that the picture step finds them running
// (starting them when first needed took about a millisecond on 15 cores). None for one thread.
void startWorkers(int threads);

// The parts of partSize items that count items make, the last one partial.
inline size_t partCount(size_t count, size_t partSize) { return (count + partSize - 1) / partSize; }

// forEachPart over count items in parts of partSize: work(part, begin, end) for each.
template <class Work>
void forEachRange(size_t count, size_t partSize, int threads, const Work &work)
{
    forEachPart(partCount(count, partSize), threads,
                [&](size_t part) { work(part, part * partSize, std::min(count, (part + 1) * partSize)); });
}

// An allocator that leaves elements default-initialised, for large buffers that parallel loops
// fill completely: zero-filling one first would touch every page on one thread, and a new
// page's first touch is what costs (a few milliseconds for ten megabytes).
template <class T> struct FilledLater : std::allocator<T> {
    template <class U> struct rebind {
        using other = FilledLater<U>;
    };
    FilledLater() = default;
    template <class U> FilledLater(const FilledLater<U> &) {}
    template <class U> void construct(U *p) { ::new (static_cast<void *>(p)) U; }
    template <class U, class... Args> void construct(U *p, Args &&...args) { ::new (static_cast<void *>(p)) U(std::forward<Args>(args)...); }
};
template <class T> using FilledLaterVector = std::vector<T, FilledLater<T>>;

double secondsSince(std::chrono::steady_clock::time_point start);

}  // namespace fhost

#endif
