#pragma once

#include "dsp/pffft_scalar_api.h"

// The double-precision FFT kernel (see PFFFT_SCALAR_DECLARE for the contracts).
PFFFT_SCALAR_DECLARE (pffft_d_, PFFFT_D_, double, PFFFT_D_Setup)
