#include "bench/machine.h"

#include "bench/measure.h"

#include <sched.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <tuple>
#include <utility>
#include <vector>

namespace bench {

double clockHz()
{
    constexpr uint64_t additions = uint64_t(1) << 28;
    double best = 0.0;
    for (int run = 0; run < rounds; ++run) {
        uint64_t x = 0;
        const auto t0 = Clock::now();
        for (uint64_t i = 0; i < additions; i += 4) {
            x += 1;
            asm("" : "+r"(x));
            x += 1;
            asm("" : "+r"(x));
            x += 1;
            asm("" : "+r"(x));
            x += 1;
            asm("" : "+r"(x));
        }
        const double hz = double(x) / since(t0);
        best = std::max(best, hz);
    }
    return best;
}

namespace {

using Pair = double __attribute__((vector_size(16)));

// Multiply-adds a second, until stop is set: fourteen chains side by side, or one (the same
// work, each step waiting on the one before). Fourteen pairs and the two constants fill the
// sixteen vector registers, so nothing goes through memory.
template <bool independent> double multiplyAddsUntil(const std::atomic<bool> &stop)
{
    const Pair m = {0.999999, 0.999999}, c = {1e-9, 1e-9};
    Pair a0 = {0, 0}, a1 = {1, 1}, a2 = {2, 2}, a3 = {3, 3}, a4 = {4, 4}, a5 = {5, 5}, a6 = {6, 6}, a7 = {7, 7}, a8 = {8, 8},
         a9 = {9, 9}, a10 = {10, 10}, a11 = {11, 11}, a12 = {12, 12}, a13 = {13, 13};
    auto step = [&](Pair &v) __attribute__((always_inline))
    {
        v = v * m + c;
        asm("" : "+x"(v));
    };
    uint64_t passes = 0;
    const auto t0 = Clock::now();
    for (; !stop.load(std::memory_order_relaxed); ++passes)
        for (int i = 0; i < 256; ++i)
            for (Pair *v : {&a0, &a1, &a2, &a3, &a4, &a5, &a6, &a7, &a8, &a9, &a10, &a11, &a12, &a13})
                step(independent ? *v : a0);
    const double seconds = since(t0);
    const Pair sum = a0 + a1 + a2 + a3 + a4 + a5 + a6 + a7 + a8 + a9 + a10 + a11 + a12 + a13;
    asm("" : : "x"(sum));
    return double(passes) * 256 * 14 * 2 / seconds;
}

// Each thread's rate with the given number at once, over the window; with a cpu given, the one
// thread runs there.
template <bool independent> std::vector<double> rates(int threads, std::chrono::milliseconds window = std::chrono::milliseconds(100),
                                                      int cpu = -1)
{
    return onThreadsFor(threads, window, multiplyAddsUntil<independent>, cpu);
}

// The best of the rounds for one thread alone and for all at once, side by side: all threads'
// mean and the slowest of them, each against one alone.
template <bool independent> std::pair<double, double> share(int threads)
{
    double alone = 0.0, together = 0.0, slowest = 0.0;
    for (int round = 0; round < rounds; ++round) {
        alone = std::max(alone, rates<independent>(1).front());
        const std::vector<double> all = rates<independent>(threads);
        if (mean(all) > together) {
            together = mean(all);
            slowest = *std::min_element(all.begin(), all.end());
        }
    }
    return {together / alone, slowest / alone};
}

}  // namespace

BusyShare busyShare(int threads)
{
    BusyShare s;
    std::tie(s.filling, s.fillingSlowest) = share<true>(threads);
    s.chain = share<false>(threads).first;
    return s;
}

int quietestCpu()
{
    cpu_set_t allowed;
    if (sched_getaffinity(0, sizeof allowed, &allowed) != 0)
        return 0;
    int best = -1;
    double bestRate = 0.0;
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
        if (CPU_ISSET(cpu, &allowed)) {
            // Twice each, the faster counted: a tenant's burst can fall on either look.
            const double rate = std::max(rates<true>(1, std::chrono::milliseconds(20), cpu).front(),
                                         rates<true>(1, std::chrono::milliseconds(20), cpu).front());
            if (best < 0 || rate > bestRate)
                best = cpu, bestRate = rate;
        }
    return best < 0 ? 0 : best;
}

}  // namespace bench
