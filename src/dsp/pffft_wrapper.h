/*
 * Maps each element type to one kernel's functions through PFFFTKernel specialisations, and
 * PFFFTBase owns a single set-up for that kernel and forwards every call to it. The set-up
 * pointer, its size and its kind are the only state. Call new_setup and check has_setup before
 * transforming, because the forwarding methods pass kernel_setup to the kernel as it is, null
 * included.
 */
#pragma once

#include "dsp/S_Sample.h"
#include "dsp/fftf_kernel.h"
#include "dsp/pffft_d.h"
#include "dsp/pffft_s.h"

#include <cstddef>

/** The kernel routines of one element type, so that PFFFTBase is the one place where a
    kernel is chosen. */
template <typename T> struct PFFFTKernel;

/* Binds a kernel's prefixed free functions as static constexpr function pointers, so PFFFTBase
   writes Kernel::transform and the specialisation for T picks the prefix's function at compile
   time. */
#define PFFFT_KERNEL_TRAITS(T, SetupType, prefix)                                                                      \
    template <> struct PFFFTKernel<T>                                                                                  \
    {                                                                                                                  \
        using Setup = SetupType;                                                                                       \
        using TransformKind = prefix##transform_t;                                                                     \
        using DirectionKind = prefix##direction_t;                                                                     \
        static constexpr auto new_setup = prefix##new_setup;                                                           \
        static constexpr auto destroy_setup = prefix##destroy_setup;                                                   \
        static constexpr auto transform = prefix##transform;                                                           \
        static constexpr auto transform_ordered = prefix##transform_ordered;                                           \
        static constexpr auto zreorder = prefix##zreorder;                                                             \
        static constexpr auto zconvolve_accumulate = prefix##zconvolve_accumulate;                                     \
        static constexpr auto aligned_malloc = prefix##aligned_malloc;                                                 \
        static constexpr auto aligned_free = prefix##aligned_free;                                                     \
    };

PFFFT_KERNEL_TRAITS (float, FFTF_Setup, fftf_)
PFFFT_KERNEL_TRAITS (double, PFFFT_D_Setup, pffft_d_)
PFFFT_KERNEL_TRAITS (S_Sample, PFFFT_S_Setup, pffft_s_)

#undef PFFFT_KERNEL_TRAITS

/** Thin owner of one kernel set-up for element type T (float, double or S_Sample); every
    operation forwards to the kernel unchanged. Not copyable: a copy builds its own set-up
    from setup_size and setup_kind. */
template <typename T> class PFFFTBase
{
public:
    /* The values match the ones PFFFT_SCALAR_DECLARE gives its enums (REAL 0, COMPLEX 1, FORWARD
       0, BACKWARD 1). The static_casts to the kernel's enum types below carry them over unchanged. */
    enum Transform
    {
        REAL = 0,
        COMPLEX = 1
    };

    enum Direction
    {
        FORWARD = 0,
        BACKWARD = 1
    };

    using Kernel = PFFFTKernel<T>;

    PFFFTBase() = default;
    /* Copying is deleted because two objects holding the same kernel_setup would each destroy it
       in their destructors. */
    PFFFTBase (const PFFFTBase&) = delete;
    PFFFTBase& operator= (const PFFFTBase&) = delete;
    ~PFFFTBase() { destroy_setup(); }

    /** Replaces the set-up by one for (n, kind); none when n ≤ 0 or the kernel refuses n. */
    void new_setup (int n, Transform kind)
    {
        /* Frees the previous set-up first, so replacing one never leaks it. */
        destroy_setup();
        /* When n ≤ 0 the kernel is never called. A size the kernel refuses also leaves null here;
           for example, n = 7 has the prime factor 7. */
        kernel_setup = n > 0 ? Kernel::new_setup (n, static_cast<typename Kernel::TransformKind> (kind)) : nullptr;
        /* The size and kind are stored even when the set-up is null, so a nonzero setup_size does
           not mean a set-up exists; use has_setup for that. */
        setup_size = n;
        setup_kind = kind;
    }

    /* Can be called any number of times, and it leaves the object as a default-constructed one
       would be. */
    void destroy_setup()
    {
        if (kernel_setup != nullptr)
            Kernel::destroy_setup (kernel_setup);
        kernel_setup = nullptr;
        setup_size = 0;
        setup_kind = 0;
    }

    bool has_setup() const noexcept { return kernel_setup != nullptr; }

    void transform (const T* input, T* output, T* work, Direction direction) const
    {
        /* kernel_setup is passed without a check, so this needs has_setup() to be true. */
        Kernel::transform (kernel_setup, input, output, work, static_cast<typename Kernel::DirectionKind> (direction));
    }

    void transform_ordered (const T* input, T* output, T* work, Direction direction) const
    {
        Kernel::transform_ordered (kernel_setup, input, output, work,
                                   static_cast<typename Kernel::DirectionKind> (direction));
    }

    void zreorder (const T* input, T* output, Direction direction) const
    {
        Kernel::zreorder (kernel_setup, input, output, static_cast<typename Kernel::DirectionKind> (direction));
    }

    void zconvolve_accumulate (const T* a, const T* b, T* ab, T scaling) const
    {
        Kernel::zconvolve_accumulate (kernel_setup, a, b, ab, scaling);
    }

    /* Static, because aligned storage needs no set-up; memory from here goes back through
       aligned_free. */
    static void* aligned_malloc (size_t bytes) { return Kernel::aligned_malloc (bytes); }
    static void aligned_free (void* memory) { Kernel::aligned_free (memory); }

    /* Owned by this object and freed through destroy_setup; replacing it directly would skip that. */
    typename Kernel::Setup* kernel_setup = nullptr;
    int setup_size = 0;
    int setup_kind = 0;
};
