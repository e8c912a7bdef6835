#include "dsp/pffft_s.h"

#include "dsp/pffft_scalar.h"
#include "dsp/S_Sample.h"

PFFFT_S_Setup* pffft_s_new_setup (int N, pffft_s_transform_t transform)
{
    return pffft_scalar::newSetup<S_Sample> (N, transform);
}

void pffft_s_destroy_setup (PFFFT_S_Setup* setup)
{
    pffft_scalar::destroySetup (setup);
}

void pffft_s_transform (const PFFFT_S_Setup* setup, const S_Sample* input, S_Sample* output, S_Sample* work,
                        pffft_s_direction_t direction)
{
    pffft_scalar::transformInternal (setup, input, output, work, direction, false);
}

void pffft_s_transform_ordered (const PFFFT_S_Setup* setup, const S_Sample* input, S_Sample* output, S_Sample* work,
                                pffft_s_direction_t direction)
{
    pffft_scalar::transformInternal (setup, input, output, work, direction, true);
}

void pffft_s_zreorder (const PFFFT_S_Setup* setup, const S_Sample* input, S_Sample* output, pffft_s_direction_t direction)
{
    pffft_scalar::zreorder (setup, input, output, direction);
}

void pffft_s_zconvolve_accumulate (const PFFFT_S_Setup* setup, const S_Sample* a, const S_Sample* b, S_Sample* ab, S_Sample scaling)
{
    pffft_scalar::zconvolveAccumulate (setup, a, b, ab, scaling);
}

void* pffft_s_aligned_malloc (size_t bytes)
{
    return pffft_scalar::alignedMalloc (bytes);
}

void pffft_s_aligned_free (void* p)
{
    pffft_scalar::alignedFree (p);
}

int pffft_s_simd_size()
{
    return 1;
}
