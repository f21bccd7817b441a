// Timing shared by the anchor benchmarks.
#ifndef BENCH_MEASURE_H
#define BENCH_MEASURE_H

#include <sched.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <functional>
#include <thread>
#include <vector>

namespace bench {

struct Run {
    double seconds = 0.0;
    uint64_t iterations = 0;  // 0 where the run does not report them
    double rate() const { return double(iterations) / seconds * 1e-9; }  // G iterations/s
};

using Clock = std::chrono::steady_clock;

inline double since(Clock::time_point t0)
{
    return std::chrono::duration<double>(Clock::now() - t0).count();
}

// A figure as printed beside its goal, to the places shown (scale 100 for two): rounded down,
// it meets the goal's bound (>= 0.75, < 10 %) exactly when the figure does; rounded to the
// nearest, a ratio of 0.7497 showed as 0.75 beside a goal of 0.75 it missed.
inline double roundedDown(double v, double scale) { return std::floor(v * scale) / scale; }

// Five: on a shared machine a third of one-thread runs came out up to twice as slow.
constexpr int rounds = 5;

// Every contestant runs once per round, in turn, so that the machine's other work weighs on all
// of them alike; each keeps its fastest run, since other work only ever slows one down.
inline std::vector<Run> sideBySide(const std::vector<std::function<Run()>> &contestants)
{
    std::vector<Run> best(contestants.size());
    for (int round = 0; round < rounds; ++round)
        for (size_t i = 0; i < contestants.size(); ++i) {
            const Run run = contestants[i]();
            if (round == 0 || run.seconds < best[i].seconds)
                best[i] = run;
        }
    return best;
}

// Holds the calling thread on one CPU; false where the system refuses.
inline bool holdOn(int cpu)
{
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(cpu, &one);
    return sched_setaffinity(0, sizeof one, &one) == 0;
}

// Runs body on the given number of threads at once for the window, each handed the flag that
// ends it, and returns what each returned; with a cpu given, the threads are held on it.
inline std::vector<double> onThreadsFor(int threads, std::chrono::milliseconds window,
                                        const std::function<double(const std::atomic<bool> &)> &body, int cpu = -1)
{
    std::atomic<bool> stop{false};
    std::vector<double> results(static_cast<size_t>(threads));
    std::vector<std::thread> pool;
    for (int t = 0; t < threads; ++t)
        pool.emplace_back([&, t] {
            if (cpu >= 0)
                holdOn(cpu);
            results[size_t(t)] = body(stop);
        });
    std::this_thread::sleep_for(window);
    stop = true;
    for (auto &t : pool)
        t.join();
    return results;
}

inline double mean(const std::vector<double> &v)
{
    double sum = 0.0;
    for (double x : v)
        sum += x;
    return sum / double(v.size());
}

// Holds the calling thread, and the threads and children it starts, on the given CPU (where
// this process may use it) until it goes: a one-thread run the scheduler moves between CPUs,
// or onto one whose core is busy with other work, ran up to twice as slow on a shared machine.
class OnOneCpu {
public:
    explicit OnOneCpu(int cpu)
    {
        if (sched_getaffinity(0, sizeof all_, &all_) != 0 || cpu < 0 || cpu >= CPU_SETSIZE || !CPU_ISSET(cpu, &all_))
            return;
        held_ = holdOn(cpu);
    }
    ~OnOneCpu()
    {
        if (held_)
            sched_setaffinity(0, sizeof all_, &all_);
    }
    OnOneCpu(const OnOneCpu &) = delete;
    OnOneCpu &operator=(const OnOneCpu &) = delete;

private:
    cpu_set_t all_;
    bool held_ = false;
};

}  // namespace bench

#endif
