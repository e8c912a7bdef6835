#pragma once

#include <cstddef>

namespace pffft_scalar
{
template <typename T> struct Setup;
}

/** Declares one scalar FFT kernel: real and complex FFTs of sizes 2^a·3^b·5^c over element
    type T, named prefix + operation (pffft_d_new_setup, …). Neither direction scales:
    backward (forward (x)) = N·x. All buffers are the caller's; a set-up is read-only after
    creation and may serve any number of transforms.

    - new_setup (N, kind): the set-up with its twiddles, or null for sizes with a prime factor
      other than 2, 3 and 5 (a real transform needs an even N; this is not checked).
    - transform: one transform in the internal layout (real: r0, r1, i1, …, r(N/2)); input
      and output may be the same array; work holds 2·Ncvec elements, or is null and is then
      taken from the heap.
    - transform_ordered: the same in the ordered layout (real: r0, r(N/2), r1, i1, …).
    - zreorder: converts between the internal (forward: from) and the ordered layout.
    - zconvolve_accumulate: ab += a·b·scaling, element-wise complex products, internal layout.
    - aligned_malloc / aligned_free: zero-filled storage aligned to 64 bytes (null is freed
      as nothing). */
#define PFFFT_SCALAR_DECLARE(prefix, PREFIX, T, SetupType)                                                             \
    using SetupType = pffft_scalar::Setup<T>;                                                                          \
    enum prefix##transform_t{PREFIX##REAL = 0, PREFIX##COMPLEX = 1};                                                   \
    enum prefix##direction_t{PREFIX##FORWARD = 0, PREFIX##BACKWARD = 1};                                               \
    SetupType* prefix##new_setup (int N, prefix##transform_t transform);                                               \
    void prefix##destroy_setup (SetupType* setup);                                                                     \
    void prefix##transform (const SetupType* setup, const T* input, T* output, T* work,                                \
                            prefix##direction_t direction);                                                            \
    void prefix##transform_ordered (const SetupType* setup, const T* input, T* output, T* work,                        \
                                    prefix##direction_t direction);                                                    \
    void prefix##zreorder (const SetupType* setup, const T* input, T* output, prefix##direction_t direction);          \
    void prefix##zconvolve_accumulate (const SetupType* setup, const T* a, const T* b, T* ab, T scaling);              \
    void* prefix##aligned_malloc (size_t bytes);                                                                       \
    void prefix##aligned_free (void* p);                                                                               \
    int prefix##simd_size();

/** Defines the operations PFFFT_SCALAR_DECLARE declared, on the templates of pffft_scalar.h. */
#define PFFFT_SCALAR_DEFINE(prefix, T, SetupType)                                                                      \
    SetupType* prefix##new_setup (int N, prefix##transform_t transform)                                                \
    {                                                                                                                  \
        return pffft_scalar::newSetup<T> (N, transform);                                                               \
    }                                                                                                                  \
    void prefix##destroy_setup (SetupType* setup)                                                                      \
    {                                                                                                                  \
        pffft_scalar::destroySetup (setup);                                                                            \
    }                                                                                                                  \
    void prefix##transform (const SetupType* setup, const T* input, T* output, T* work, prefix##direction_t direction) \
    {                                                                                                                  \
        pffft_scalar::transformInternal (setup, input, output, work, direction, false);                                \
    }                                                                                                                  \
    void prefix##transform_ordered (const SetupType* setup, const T* input, T* output, T* work,                        \
                                    prefix##direction_t direction)                                                     \
    {                                                                                                                  \
        pffft_scalar::transformInternal (setup, input, output, work, direction, true);                                 \
    }                                                                                                                  \
    void prefix##zreorder (const SetupType* setup, const T* input, T* output, prefix##direction_t direction)           \
    {                                                                                                                  \
        pffft_scalar::zreorder (setup, input, output, direction);                                                      \
    }                                                                                                                  \
    void prefix##zconvolve_accumulate (const SetupType* setup, const T* a, const T* b, T* ab, T scaling)               \
    {                                                                                                                  \
        pffft_scalar::zconvolveAccumulate (setup, a, b, ab, scaling);                                                  \
    }                                                                                                                  \
    void* prefix##aligned_malloc (size_t bytes)                                                                        \
    {                                                                                                                  \
        return pffft_scalar::alignedMalloc (bytes);                                                                    \
    }                                                                                                                  \
    void prefix##aligned_free (void* p)                                                                                \
    {                                                                                                                  \
        pffft_scalar::alignedFree (p);                                                                                 \
    }                                                                                                                  \
    int prefix##simd_size()                                                                                            \
    {                                                                                                                  \
        return 1;                                                                                                      \
    }
