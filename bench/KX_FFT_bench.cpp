// Forward plus inverse transform of the float back end, the one the equaliser runs on.

#include "dsp/KX_FFT.h"

#include <benchmark/benchmark.h>

// Forward plus inverse transform of one back end.
static void BM_KX_FFT_ForwardBackward (benchmark::State& state, FFT_Precision precision)
{
    const int n = int (state.range (0));
    KX_FFT fft;
    fft.init (n, false, precision);
    arma::vec signal (static_cast<arma::uword> (n), arma::fill::randu), back (static_cast<arma::uword> (n));
    arma::cx_vec spectrum (static_cast<arma::uword> (n / 2 + 1));
    for (auto _ : state)
    {
        fft.rfft_realtime (signal, spectrum);
        fft.irfft_realtime (spectrum, back);
        benchmark::DoNotOptimize (back.memptr());
    }
}
BENCHMARK_CAPTURE (BM_KX_FFT_ForwardBackward, Float, FFT_PRECISION_FLOAT)->RangeMultiplier (2)->Range (256, 32768);
BENCHMARK_CAPTURE (BM_KX_FFT_ForwardBackward, Double, FFT_PRECISION_DOUBLE)->RangeMultiplier (2)->Range (256, 32768);
