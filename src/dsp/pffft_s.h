#pragma once

#include "dsp/S_Sample.h"
#include <cstddef>

/** Real and complex FFT of sizes 2^a·3^b·5^c in stereo pair (S_Sample, both lanes at once) precision.
    Neither direction scales: backward (forward (x)) = N·x. All buffers are the caller's;
    a set-up is read-only after creation and may serve any number of transforms. */

namespace pffft_scalar
{
template <typename T>
struct Setup;
}

using PFFFT_S_Setup = pffft_scalar::Setup<S_Sample>;

enum pffft_s_transform_t
{
    PFFFT_S_REAL = 0,
    PFFFT_S_COMPLEX = 1
};

enum pffft_s_direction_t
{
    PFFFT_S_FORWARD = 0,
    PFFFT_S_BACKWARD = 1
};

/** Builds the set-up and its twiddles, or returns null for sizes with a prime factor other
    than 2, 3 and 5. A real transform needs an even N. */
PFFFT_S_Setup* pffft_s_new_setup (int N, pffft_s_transform_t transform);
void pffft_s_destroy_setup (PFFFT_S_Setup* setup);

/** One transform in the internal layout (real: r0, r1, i1, …, r(N/2)). input and output may
    be the same array; work holds 2·Ncvec elements, or is null and then taken from the heap. */
void pffft_s_transform (const PFFFT_S_Setup* setup, const S_Sample* input, S_Sample* output, S_Sample* work,
                        pffft_s_direction_t direction);

/** The same in the ordered layout (real: r0, r(N/2), r1, i1, …). */
void pffft_s_transform_ordered (const PFFFT_S_Setup* setup, const S_Sample* input, S_Sample* output, S_Sample* work,
                                pffft_s_direction_t direction);

/** Converts between the internal (forward: from) and the ordered layout. */
void pffft_s_zreorder (const PFFFT_S_Setup* setup, const S_Sample* input, S_Sample* output, pffft_s_direction_t direction);

/** ab += a·b·scaling, element-wise complex products in the internal layout. */
void pffft_s_zconvolve_accumulate (const PFFFT_S_Setup* setup, const S_Sample* a, const S_Sample* b, S_Sample* ab, S_Sample scaling);

/** Zero-filled storage aligned to 64 bytes; free it with pffft_s_aligned_free (null is fine). */
void* pffft_s_aligned_malloc (size_t bytes);
void pffft_s_aligned_free (void* p);

int pffft_s_simd_size();
