/*
 * Expands the shared scalar FFT definitions for plain double elements.
 */
#include "dsp/pffft_d.h"

#include "dsp/pffft_scalar.h"

PFFFT_SCALAR_DEFINE (pffft_d_, double, PFFFT_D_Setup)
