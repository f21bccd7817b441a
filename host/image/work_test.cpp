// The split over threads: every part once, whatever the counts of parts and threads.
#include "host/image/work.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace {

TEST(Work, EveryPartRunsOnceForAnyPartsAndThreads)
{
    for (size_t parts : {0, 1, 5, 14, 15, 16, 37, 96, 1001})
        for (int threads : {1, 2, 3, 15, 0}) {
            std::vector<std::atomic<int>> calls(parts);
            fhost::forEachPart(parts, threads, [&](size_t part) { ++calls.at(part); });
            for (size_t part = 0; part < parts; ++part)
                ASSERT_EQ(calls[part].load(), 1) << "part " << part << " of " << parts << ", " << threads << " threads";
        }
}

// Callers on threads of their own at once, as the explorer's requests are, one after another
// and while the pool's threads still wait awake for the step after the last: each call's parts
// run once, and every call returns.
TEST(Work, CallersAtOnceEachGetEveryPartOnce)
{
    std::vector<std::thread> callers;
    std::atomic<int> wrong{0};
    for (int c = 0; c < 4; ++c)
        callers.emplace_back([&, c] {
            for (size_t round = 0; round < 200; ++round) {
                const size_t parts = (round * 7 + size_t(c) * 13) % 41;
                std::vector<std::atomic<int>> calls(parts);
                fhost::forEachPart(parts, c + 2, [&](size_t part) { ++calls[part]; });
                for (const std::atomic<int> &n : calls)
                    wrong += n.load() != 1;
                if (round % 50 == 0)
                    std::this_thread::sleep_for(std::chrono::milliseconds(2));  // past the pool's wait awake
            }
        });
    for (std::thread &t : callers)
        t.join();
    EXPECT_EQ(wrong.load(), 0);
}

}  // namespace
