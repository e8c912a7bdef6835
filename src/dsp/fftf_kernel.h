#pragma once

#include <cstddef>

/** The single-precision real and complex FFT behind PFFFTBase<float>, run by FFTW.
    Its internal layout is the ordered one (real: r0, r(N/2), r1, i1, …), so zreorder copies.
    Neither direction scales: backward (forward (x)) = N·x.

    Plans are made with FFTW_ESTIMATE when the set-up is created, under one process-wide lock
    because FFTW's planner is not thread-safe; the transforms allocate nothing and take no lock.
    A set-up holds its own spectrum buffer, so it serves one thread at a time. */

struct FFTF_Setup;

enum fftf_transform_t
{
    FFTF_REAL = 0,
    FFTF_COMPLEX = 1
};

enum fftf_direction_t
{
    FFTF_FORWARD = 0,
    FFTF_BACKWARD = 1
};

/** Returns null when the size cannot be transformed (N < 1, or an odd N for a real transform)
    or memory runs out. */
FFTF_Setup* fftf_new_setup (int N, fftf_transform_t transform);
void fftf_destroy_setup (FFTF_Setup* setup);

/** Input and output hold N floats (real) or 2·N (complex) and may be the same array;
    work is unused. */
void fftf_transform (const FFTF_Setup* setup, const float* input, float* output, float* work,
                     fftf_direction_t direction);
void fftf_transform_ordered (const FFTF_Setup* setup, const float* input, float* output, float* work,
                             fftf_direction_t direction);
/** transform_ordered of a real set-up between two distinct arrays of N + 2 floats each, aligned
    as fftf_aligned_malloc aligns: the plan runs on them directly, without copies through the
    set-up's own buffers. The backward transform overwrites its input; the floats past N are
    scratch. Other arrays or a complex set-up take transform_ordered. */
void fftf_transform_padded (const FFTF_Setup* setup, float* input, float* output, fftf_direction_t direction);
void fftf_zreorder (const FFTF_Setup* setup, const float* input, float* output, fftf_direction_t direction);

/** ab += a·b·scaling, element-wise complex products in the ordered layout. */
void fftf_zconvolve_accumulate (const FFTF_Setup* setup, const float* a, const float* b, float* ab, float scaling);

void* fftf_aligned_malloc (size_t bytes);
void fftf_aligned_free (void* p);
