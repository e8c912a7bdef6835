#pragma once

#include <cstddef>

// Under AddressSanitizer the allocator is the sanitizer's, and the counter counts through its
// allocation hook instead of replacing the allocation functions.
#if defined(__SANITIZE_ADDRESS__)
#define ORVEL_TEST_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ORVEL_TEST_ADDRESS_SANITIZER 1
#endif
#endif
#ifndef ORVEL_TEST_ADDRESS_SANITIZER
#define ORVEL_TEST_ADDRESS_SANITIZER 0
#endif

namespace orvel::test
{

/** Counts heap allocations made on the calling thread while it is alive. The global
    operator new and the C allocation functions (malloc, calloc, realloc, posix_memalign,
    aligned_alloc, memalign) of every test executable are replaced, so that audio-path tests
    can prove they allocate nothing, also inside the libraries they call. They are exported
    (AllocationExports.list), so a module the test loads binds to them as well. Under
    AddressSanitizer nothing is replaced: the sanitizer's allocator counts every block through
    its allocation hook, the module's as well:

        AllocationCounter counter;
        processor.processBlock (buffer, midi);
        EXPECT_EQ (counter.count(), 0u);
*/
class AllocationCounter
{
public:
    AllocationCounter();
    ~AllocationCounter();

    /** Allocations on this thread since construction. */
    std::size_t count() const;

private:
    std::size_t start = 0;
    bool wasArmed = false;
};

/** Lets the compiler assume `p` is read, so an allocation whose result is otherwise unused is
    still made: the language allows removing it, and clang does. */
inline void escape (const void* p)
{
    asm volatile("" : : "g"(p) : "memory");
}

/** Makes one heap allocation (operator new) and releases it: planted where a test asserts that
    nothing allocates, it shows that the counter there sees one. */
void allocateOnPurpose();

} // namespace orvel::test
