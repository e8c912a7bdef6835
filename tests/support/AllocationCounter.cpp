#include "AllocationCounter.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <new>

namespace
{
thread_local bool armed = false;
thread_local std::size_t allocations = 0;

void countOne() noexcept
{
    if (armed)
        ++allocations;
}
} // namespace

#if ORVEL_TEST_ADDRESS_SANITIZER

// The sanitizer's allocator stays in place: memory it hands out must go back to it, and it has
// its own operator new and C allocation functions, which call this hook for every block, in
// this program and in a module it loads alike. Declared here: GCC ships no header for it.
extern "C" int __sanitizer_install_malloc_and_free_hooks (void (*onAllocation) (const volatile void*, std::size_t),
                                                          void (*onRelease) (const volatile void*));

namespace
{
void countAllocation (const volatile void*, std::size_t) noexcept
{
    countOne();
}

void ignoreRelease (const volatile void*) noexcept {}

[[maybe_unused]] const bool hooksInstalled = []
{
    if (__sanitizer_install_malloc_and_free_hooks (countAllocation, ignoreRelease) != 0)
        return true;
    // Without the hook nothing would be counted and every allocation test would pass unseen.
    std::fputs ("AllocationCounter: the sanitizer's allocation hooks could not be installed\n", stderr);
    std::abort();
}();
} // namespace

#else

// glibc's own allocator entry points, so the C allocation functions below can count and forward.
extern "C"
{
    void* __libc_malloc (std::size_t size);
    void* __libc_calloc (std::size_t count, std::size_t size);
    void* __libc_realloc (void* p, std::size_t size);
    void* __libc_memalign (std::size_t alignment, std::size_t size);
    void __libc_free (void* p);
}

namespace
{
bool isPowerOfTwo (std::size_t n) noexcept
{
    return n != 0 && (n & (n - 1)) == 0;
}

// operator new goes through malloc and aligned_alloc, which do the counting.
void* allocate (std::size_t size)
{
    if (void* p = std::malloc (std::max<std::size_t> (size, 1)))
        return p;
    throw std::bad_alloc();
}

void* allocateAligned (std::size_t size, std::align_val_t alignment)
{
    const auto a = std::max<std::size_t> (static_cast<std::size_t> (alignment), sizeof (void*));
    const auto rounded = (std::max<std::size_t> (size, 1) + a - 1) / a * a;
    if (void* p = std::aligned_alloc (a, rounded))
        return p;
    throw std::bad_alloc();
}
} // namespace

// The C allocation functions are replaced as well, so that libraries which allocate with
// malloc and its relatives (the matrix library, the FFT library) are counted too.
extern "C"
{
    void* malloc (std::size_t size)
    {
        countOne();
        return __libc_malloc (size);
    }

    void* calloc (std::size_t count, std::size_t size)
    {
        countOne();
        return __libc_calloc (count, size);
    }

    void* realloc (void* p, std::size_t size)
    {
        countOne();
        return __libc_realloc (p, size);
    }

    void* memalign (std::size_t alignment, std::size_t size)
    {
        countOne();
        return __libc_memalign (alignment, size);
    }

    void* aligned_alloc (std::size_t alignment, std::size_t size)
    {
        countOne();
        return __libc_memalign (alignment, size);
    }

    int posix_memalign (void** result, std::size_t alignment, std::size_t size)
    {
        countOne();
        if (! isPowerOfTwo (alignment) || alignment % sizeof (void*) != 0)
            return EINVAL;
        void* p = __libc_memalign (alignment, size);
        if (p == nullptr)
            return ENOMEM;
        *result = p;
        return 0;
    }

    void free (void* p)
    {
        __libc_free (p);
    }
}

void* operator new (std::size_t size)
{
    return allocate (size);
}
void* operator new[] (std::size_t size)
{
    return allocate (size);
}
void* operator new (std::size_t size, const std::nothrow_t&) noexcept
{
    try
    {
        return allocate (size);
    }
    catch (...)
    {
        return nullptr;
    }
}
void* operator new[] (std::size_t size, const std::nothrow_t&) noexcept
{
    try
    {
        return allocate (size);
    }
    catch (...)
    {
        return nullptr;
    }
}
void* operator new (std::size_t size, std::align_val_t al)
{
    return allocateAligned (size, al);
}
void* operator new[] (std::size_t size, std::align_val_t al)
{
    return allocateAligned (size, al);
}
void operator delete (void* p) noexcept
{
    std::free (p);
}
void operator delete[] (void* p) noexcept
{
    std::free (p);
}
void operator delete (void* p, std::size_t) noexcept
{
    std::free (p);
}
void operator delete[] (void* p, std::size_t) noexcept
{
    std::free (p);
}
void operator delete (void* p, std::align_val_t) noexcept
{
    std::free (p);
}
void operator delete[] (void* p, std::align_val_t) noexcept
{
    std::free (p);
}
void operator delete (void* p, std::size_t, std::align_val_t) noexcept
{
    std::free (p);
}
void operator delete[] (void* p, std::size_t, std::align_val_t) noexcept
{
    std::free (p);
}

#endif

namespace orvel::test
{

AllocationCounter::AllocationCounter() : start (allocations), wasArmed (armed)
{
    armed = true;
}

AllocationCounter::~AllocationCounter()
{
    armed = wasArmed;
}

std::size_t AllocationCounter::count() const
{
    return allocations - start;
}

void allocateOnPurpose()
{
    auto planted = std::make_unique<int> (1);
    escape (planted.get());
}

} // namespace orvel::test
