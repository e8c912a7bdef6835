/*
 * Checks the per-thread allocation counter: that it counts only its own thread, that nested
 * counters each see their own span, that each C allocation function counts exactly one, that
 * freeing adds nothing, and that a bad alignment is refused as the C library refuses it. Each
 * allocation is passed to escape so that the compiler cannot remove it.
 */
#include "AllocationCounter.h"

#include <gtest/gtest.h>

#include <malloc.h>

#include <cerrno>
#include <cstdlib>

#include <memory>
#include <thread>
#include <vector>

using orvel::test::AllocationCounter;
using orvel::test::escape;

TEST (AllocationCounter, CountsAllocationsOnItsOwnThreadOnly)
{
    AllocationCounter counter;
    EXPECT_EQ (counter.count(), 0u);

    auto a = std::make_unique<int> (1);
    std::vector<double> v (16);
    escape (a.get());
    escape (v.data());
    // make_unique makes one allocation and the vector of 16 doubles one more, so the count is 2.
    EXPECT_EQ (counter.count(), 2u);

    std::size_t otherThread = 0;
    std::thread (
        [&]
        {
            AllocationCounter inner;
            auto b = std::make_unique<int> (2);
            escape (b.get());
            otherThread = inner.count();
        })
        .join();
    // The thread's own counter sees only its make_unique.
    EXPECT_EQ (otherThread, 1u);
    // std::thread may allocate its state on this thread; the other thread's allocation is not ours.
    EXPECT_LE (counter.count(), 4u);
}

TEST (AllocationCounter, NestedCountersSeeTheirOwnSpan)
{
    AllocationCounter outer;
    auto a = std::make_unique<int> (1);
    escape (a.get());
    {
        AllocationCounter inner;
        auto b = std::make_unique<int> (2);
        escape (b.get());
        EXPECT_EQ (inner.count(), 1u);
    }
    // The outer counter sees both allocations, its own and the one inside the inner span, so 2.
    EXPECT_EQ (outer.count(), 2u);
}

TEST (AllocationCounter, CountsTheCAllocationFunctions)
{
    struct Case
    {
        const char* name;
        void* (*allocate)();
    };
    // realloc of a null pointer allocates as malloc does, so it too must count one.
    const Case cases[] = {
        {"malloc", [] { return std::malloc (64); }},
        {"calloc", [] { return std::calloc (8, 8); }},
        {"realloc of null", [] { return std::realloc (nullptr, 64); }},
        {"aligned_alloc", [] { return std::aligned_alloc (64, 128); }},
        {"memalign", [] { return memalign (64, 128); }},
        {"posix_memalign",
         []
         {
             void* p = nullptr;
             return posix_memalign (&p, 64, 128) == 0 ? p : nullptr;
         }},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        void* p = nullptr;
        std::size_t counted = 0;
        {
            AllocationCounter counter;
            p = c.allocate();
            escape (p);
            // The count is read inside the scope, before the counter ends and disarms.
            counted = counter.count();
        }
        ASSERT_NE (p, nullptr);
        EXPECT_EQ (counted, 1u);
        std::free (p);
    }
}

TEST (AllocationCounter, CountsGrowingAndNotReleasing)
{
    void* p = std::malloc (16);
    escape (p);
    // The block comes before the counter, so only the growing realloc is counted, and the free
    // after it adds nothing.
    AllocationCounter counter;
    p = std::realloc (p, 4096);
    escape (p);
    EXPECT_EQ (counter.count(), 1u);
    std::free (p);
    EXPECT_EQ (counter.count(), 1u);
}

TEST (AllocationCounter, RefusesAnInvalidAlignmentLikeTheCLibrary)
{
    // Skipped under AddressSanitizer, where posix_memalign is not the replaced one.
    if (ORVEL_TEST_ADDRESS_SANITIZER)
        GTEST_SKIP() << "Under AddressSanitizer posix_memalign is the sanitizer's own, not the counter's; "
                        "it reports an invalid alignment as a fault";
    void* p = nullptr;
    // 3 is not a power of two, so EINVAL comes back and p is left as it was.
    EXPECT_EQ (posix_memalign (&p, 3, 64), EINVAL);
    EXPECT_EQ (p, nullptr);
}
