/*
 * Checks parallel::forEach. For 0, 1, 3 and 1000 items, each index must run exactly once; atomic
 * counters are used because items run concurrently. An exception thrown by items 10, 110 and so on
 * up to 910 must come out of forEach.
 */
#include "platform/Parallel.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <vector>

TEST(Parallel, EveryItemRunsOnceAndTheFirstFailureComesBack)
{
    for (const int count : {0, 1, 3, 1000}) {
        std::vector<std::atomic<int>> runs(static_cast<size_t>(count));
        parallel::forEach(count, [&](int i) { ++runs[size_t(i)]; });
        for (int i = 0; i < count; ++i)
            EXPECT_EQ(runs[size_t(i)], 1) << count << " items, item " << i;
    }
    EXPECT_THROW(parallel::forEach(1000,
                                   [&](int i) {
                                       if (i % 100 == 10)
                                           throw std::runtime_error("no room");
                                   }),
                 std::runtime_error);
}
