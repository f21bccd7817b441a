// The split over threads: every part once, whatever the counts of parts and threads.
#include "host/image/work.h"

#include <gtest/gtest.h>

#include <atomic>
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

}  // namespace
