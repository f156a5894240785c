#include "imaging/parallel.h"

#include "imaging/bitmap.h"

#include <atomic>
#include <chrono>
#include <new>
#include <thread>

#include <gtest/gtest.h>

using namespace corvane;

// Running out of memory in a chunk on a worker thread is an exception for the
// caller, not the end of the program, and the pool keeps working.
TEST(Parallel, AnExceptionOnAWorkerThreadReachesTheCaller)
{
    if (parallelThreads() == 1)
        GTEST_SKIP() << "no worker threads here";
    const auto caller = std::this_thread::get_id();
    for (int round = 0; round < 5; ++round) {
        std::atomic<bool> workerRan{false};
        EXPECT_THROW(parallelFor(64, 1,
                                 [&](int, int) {
                                     if (std::this_thread::get_id() != caller) {
                                         workerRan = true;
                                         throw std::bad_alloc();
                                     }
                                     // The caller waits until a worker has taken a chunk
                                     // (however busy the machine), at most ten seconds.
                                     for (int i = 0; i < 10000 && !workerRan; ++i)
                                         std::this_thread::sleep_for(std::chrono::milliseconds(1));
                                 }),
                     std::bad_alloc);
        EXPECT_TRUE(workerRan);
    }
    std::atomic<int> sum{0};
    parallelFor(1000, 1, [&](int begin, int end) {
        for (int i = begin; i < end; ++i)
            sum += i;
    });
    EXPECT_EQ(sum.load(), 999 * 1000 / 2);
}

TEST(Parallel, APictureThatCannotBeAllocatedThrows)
{
    // More bytes per line than a picture can have.
    EXPECT_THROW(Bitmap(1 << 30, 1), std::bad_alloc);
    EXPECT_TRUE(Bitmap(0, 5).isEmpty());
}
