/*
 * Expands the shared scalar FFT definitions for S_Sample stereo elements.
 */
#include "dsp/pffft_s.h"

#include "dsp/pffft_scalar.h"

PFFFT_SCALAR_DEFINE (pffft_s_, S_Sample, PFFFT_S_Setup)
