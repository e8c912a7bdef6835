#pragma once

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>

/*  What the toolkit's filter library shares: aligned, zero-filled storage and the AVX switch.
    The half-band FIR filters for oversampling are in vfilters_HalfBand.h, the recursive filters,
    running-extreme delay lines and sample blocks in vfilters_IIR.h. Everything there is a
    template over the element type: double for one channel, S_Sample for a stereo pair in one
    vector register. */

namespace vfilters_detail
{
struct AlignedFree
{
    void operator() (void* p) const noexcept { std::free (p); }
};

template <typename T> using AlignedArray = std::unique_ptr<T[], AlignedFree>;

/** Zero-filled storage of at least count values, aligned for whole-vector loads. Called
    only from constructors, never on the audio thread. */
template <typename T> AlignedArray<T> allocateZeroed (std::size_t count)
{
    constexpr std::size_t alignment = 64;
    const std::size_t bytes =
        std::max<std::size_t> (alignment, (count * sizeof (T) + alignment - 1) / alignment * alignment);
    void* p = std::aligned_alloc (alignment, bytes);
    if (p != nullptr)
        std::memset (p, 0, bytes);
    return AlignedArray<T> (static_cast<T*> (p));
}

constexpr unsigned roundUp (unsigned n, unsigned multiple) noexcept
{
    return (n + multiple - 1) / multiple * multiple;
}

/** Marks a function built for AVX alone, called only where cpuHasAvx(); the rest of the build
    stays on the baseline. Without FMA, every product and sum rounds as in the baseline forms.
    A helper that takes or returns a 256-bit vector is built for AVX too and forced inline:
    code built without AVX passes such a vector in memory, AVX code in a register. */
#define ORVEL_AVX __attribute__ ((target ("avx")))

/** Whether this processor and system run AVX. Asked when filters are built, never on the
    audio thread. */
bool cpuHasAvx() noexcept;
} // namespace vfilters_detail
