#pragma once

#include <cstddef>

namespace orvel::test
{

/** Counts heap allocations made on the calling thread while it is alive. The global
    operator new and the C allocation functions (malloc, calloc, realloc, posix_memalign,
    aligned_alloc, memalign) of every test executable are replaced, so that audio-path tests
    can prove they allocate nothing, also inside the libraries they call. They are exported
    (AllocationExports.list), so a module the test loads binds to them as well:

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

} // namespace orvel::test
