#pragma once

#include "dsp/S_Sample.h"
#include "dsp/pffft_scalar_api.h"

// The stereo-pair FFT kernel: one call transforms the left and the right lane of S_Sample
// elements at once, lane by lane; the convolution scaling has one factor per lane
// (see PFFFT_SCALAR_DECLARE for the contracts).
PFFFT_SCALAR_DECLARE (pffft_s_, PFFFT_S_, S_Sample, PFFFT_S_Setup)
