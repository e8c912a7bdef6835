#include "AllocationCounter.h"

#include <gtest/gtest.h>

#include <memory>
#include <thread>
#include <vector>

using orvel::test::AllocationCounter;

TEST (AllocationCounter, CountsAllocationsOnItsOwnThreadOnly)
{
    AllocationCounter counter;
    EXPECT_EQ (counter.count(), 0u);

    auto a = std::make_unique<int> (1);
    std::vector<double> v (16);
    EXPECT_EQ (counter.count(), 2u);

    std::size_t otherThread = 0;
    std::thread ([&] {
        AllocationCounter inner;
        auto b = std::make_unique<int> (2);
        otherThread = inner.count();
    }).join();
    EXPECT_EQ (otherThread, 1u);
    // std::thread may allocate its state on this thread; the other thread's allocation is not ours.
    EXPECT_LE (counter.count(), 4u);
}

TEST (AllocationCounter, NestedCountersSeeTheirOwnSpan)
{
    AllocationCounter outer;
    auto a = std::make_unique<int> (1);
    {
        AllocationCounter inner;
        auto b = std::make_unique<int> (2);
        EXPECT_EQ (inner.count(), 1u);
    }
    EXPECT_EQ (outer.count(), 2u);
}
