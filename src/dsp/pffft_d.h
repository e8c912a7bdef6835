#pragma once

#include <cstddef>

/** Real and complex FFT of sizes 2^a·3^b·5^c in double precision.
    Neither direction scales: backward (forward (x)) = N·x. All buffers are the caller's;
    a set-up is read-only after creation and may serve any number of transforms. */

namespace pffft_scalar
{
template <typename T>
struct Setup;
}

using PFFFT_D_Setup = pffft_scalar::Setup<double>;

enum pffft_d_transform_t
{
    PFFFT_D_REAL = 0,
    PFFFT_D_COMPLEX = 1
};

enum pffft_d_direction_t
{
    PFFFT_D_FORWARD = 0,
    PFFFT_D_BACKWARD = 1
};

/** Builds the set-up and its twiddles, or returns null for sizes with a prime factor other
    than 2, 3 and 5. A real transform needs an even N. */
PFFFT_D_Setup* pffft_d_new_setup (int N, pffft_d_transform_t transform);
void pffft_d_destroy_setup (PFFFT_D_Setup* setup);

/** One transform in the internal layout (real: r0, r1, i1, …, r(N/2)). input and output may
    be the same array; work holds 2·Ncvec elements, or is null and then taken from the heap. */
void pffft_d_transform (const PFFFT_D_Setup* setup, const double* input, double* output, double* work,
                        pffft_d_direction_t direction);

/** The same in the ordered layout (real: r0, r(N/2), r1, i1, …). */
void pffft_d_transform_ordered (const PFFFT_D_Setup* setup, const double* input, double* output, double* work,
                                pffft_d_direction_t direction);

/** Converts between the internal (forward: from) and the ordered layout. */
void pffft_d_zreorder (const PFFFT_D_Setup* setup, const double* input, double* output, pffft_d_direction_t direction);

/** ab += a·b·scaling, element-wise complex products in the internal layout. */
void pffft_d_zconvolve_accumulate (const PFFFT_D_Setup* setup, const double* a, const double* b, double* ab, double scaling);

/** Zero-filled storage aligned to 64 bytes; free it with pffft_d_aligned_free (null is fine). */
void* pffft_d_aligned_malloc (size_t bytes);
void pffft_d_aligned_free (void* p);

int pffft_d_simd_size();
