#include "dsp/pffft_d.h"

#include "dsp/pffft_scalar.h"

PFFFT_D_Setup* pffft_d_new_setup (int N, pffft_d_transform_t transform)
{
    return pffft_scalar::newSetup<double> (N, transform);
}

void pffft_d_destroy_setup (PFFFT_D_Setup* setup)
{
    pffft_scalar::destroySetup (setup);
}

void pffft_d_transform (const PFFFT_D_Setup* setup, const double* input, double* output, double* work,
                        pffft_d_direction_t direction)
{
    pffft_scalar::transformInternal (setup, input, output, work, direction, false);
}

void pffft_d_transform_ordered (const PFFFT_D_Setup* setup, const double* input, double* output, double* work,
                                pffft_d_direction_t direction)
{
    pffft_scalar::transformInternal (setup, input, output, work, direction, true);
}

void pffft_d_zreorder (const PFFFT_D_Setup* setup, const double* input, double* output, pffft_d_direction_t direction)
{
    pffft_scalar::zreorder (setup, input, output, direction);
}

void pffft_d_zconvolve_accumulate (const PFFFT_D_Setup* setup, const double* a, const double* b, double* ab, double scaling)
{
    pffft_scalar::zconvolveAccumulate (setup, a, b, ab, scaling);
}

void* pffft_d_aligned_malloc (size_t bytes)
{
    return pffft_scalar::alignedMalloc (bytes);
}

void pffft_d_aligned_free (void* p)
{
    pffft_scalar::alignedFree (p);
}

int pffft_d_simd_size()
{
    return 1;
}
