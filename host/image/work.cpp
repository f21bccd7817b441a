#include "host/image/work.h"

#include <algorithm>
#include <atomic>
#include <system_error>
#include <thread>
#include <vector>

namespace fhost {

void forEachPart(size_t parts, int threads, const std::function<void(size_t part)> &work)
{
    size_t count = threads > 0 ? size_t(threads) : std::max(1u, std::thread::hardware_concurrency());
    count = std::min(count, parts);
    // Parts are coarse (tens of kilobytes each), so one shared counter costs nothing.
    std::atomic<size_t> next{0};
    auto run = [&] {
        for (size_t part = next++; part < parts; part = next++)
            work(part);
    };
    std::vector<std::thread> helpers;
    // A thread that cannot start (a process or memory limit) leaves its share to the others.
    try {
        for (size_t t = 1; t < count; ++t)
            helpers.emplace_back(run);
    } catch (const std::system_error &) {
    }
    run();
    for (std::thread &t : helpers)
        t.join();
}

double secondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace fhost
