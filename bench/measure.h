// Timing shared by the anchor benchmarks.
#ifndef BENCH_MEASURE_H
#define BENCH_MEASURE_H

#include <chrono>
#include <cstdint>
#include <functional>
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

constexpr int rounds = 3;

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

}  // namespace bench

#endif
